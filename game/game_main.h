// The program's flow: one instance only, the settings and options read from the command
// line and the ini file, the game's commands installed, the shell started and run, the
// settings written back. game/main.cpp is its entry.
#pragma once

// The whole program; returns the exit code.
int RunVelm(int argc, const char* const* argv);
