// The spine of the process: the entry (one process per user), the application's run
// (settings in, the game, settings out), the set-up and tear-down of the devices, and the
// data set-up with the loop over script runs (each one run_script.h's RunScript). Also two
// small process helpers. game/program/main.cpp is the entry.
#pragma once

#include <string>

#include "platform/types.h"

class GameShell;

// Exit codes of the process.
enum : int {
    kExitNormal = 0,     // a normal end, a quit, a second instance, a failed device
    kExitException = 1,  // an error ended the game, or left the application's run (after its box)
    kExitNoWindow = 1,   // the window could not be made at all: nothing ran
    kExitNoData = 2,     // an archive of the data is missing (after a debug line)
};

// The whole program (wWinMain): one instance only, the matrix stack, the application's
// run, the exception box for whatever escapes that run (exit code 1; nothing leaves
// uncaught). Returns the exit code.
int RunVelm(int argc, const char* const* argv);

// The application's run (WinApp::Run): settings and options read, the instance lock,
// InitAndRunGame, every setting written back. Returns an exit code (kExitNormal,
// kExitNoWindow, kExitException after an error ended the game, kExitNoData); error
// records of the settings pass.
int RunApplication(const std::u16string& commandLine);

// The devices brought up (the shell's stages), GameMain, then the tear-down in order. 0
// after a normal run, 1 when a device failed. Whatever ends GameMain is caught: an error
// (any exception but the quiet quit and end of the data) is written to the debug output
// and shown in the exception box, the tear-down runs, and the application's exit code
// becomes kExitException.
int InitAndRunGame();

// The data set-up, the run loop and the data's release. Throws what ends it (the quit
// request, the end of the data, an error) after releasing everything.
void GameMain(GameShell& shell);

// 1 when the file opens for reading, else 0.
int FileExists(const char16_t* path);

// Moves rect so that its left-top corner is (x, y), keeping its size; returns rect.
RECT* MoveRect(RECT* rect, int x, int y);
