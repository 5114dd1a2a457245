// The spine of the process: the entry (one process per user), the application's run
// (settings in, the game, settings out), the set-up and tear-down of the devices, the
// data set-up with the loop over script runs, and one run of the scenario. Also the
// small process helpers the screens use. game/program/main.cpp is the entry.
#pragma once

#include <string>

#include "lib/error.h"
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

// Results of RunScript, and the mode of the next run.
enum : int {
    RS_QUIT = 0,   // end the program
    RS_TITLE = 1,  // run again from the title screen
    // n >= 2: load slot n - 1 and play from it
};

// One run of the scenario: the judge tables and the script compiled, the title screen
// (mode 0 or 1) or the save slot mode - 1 (mode 2 or more), the run, the system data
// written. Returns RS_QUIT, RS_TITLE or a slot number + 1. Error records of reading and
// compiling leave at once; others leave after the system data is written.
int RunScript(const char16_t* scriptName, int mode);

// The part of a run the title screen decides: its answer gives the run's mode (true), or
// ends the run with *result (false): -1 (and any other negative) gives RS_TITLE, 0 RS_QUIT,
// 1 a new game (mode 0), n >= 2 the slot n - 1.
bool TakeTitleAnswer(int answer, int* mode, int* result);

// The exception box of the entry ("Lumivale　体験版 Exception Error": type, source,
// line, pointer, message); nothing for the quiet quit.
void ShowExceptionBox(const ExceptionHandle& e);

// 1 when the file opens for reading, else 0.
int FileExists(const char16_t* path);

// Moves rect so that its left-top corner is (x, y), keeping its size; returns rect.
RECT* MoveRect(RECT* rect, int x, int y);
