// Termination signals: SIGTERM (logout, shutdown), SIGINT and SIGHUP become the player's
// confirmed quit, so the game ends through its normal tear-down and writes its settings
// and system data, instead of dying in a close question nobody answers. The handler only
// notes the signal; the frame step turns the note into the quit error.
#pragma once

namespace platform {

// Installs the handlers (again: each call arms them anew) and unblocks the signals for the
// calling thread; call it on the main thread before any other starts. A second signal of
// the same kind finds the system's own handling again and ends the process at once.
void InstallTerminationHandlers();
// True once a termination signal arrived (and until ClearTerminationRequest).
bool TerminationRequested();
// Forgets a request (tests).
void ClearTerminationRequest();

}  // namespace platform
