// The process-wide state of a script run that the game shares with the interpreter, and
// what a run returns.
#pragma once

#include <cstdint>

// The page being played: 0 at the start of a run, the page a run resumes after, and
// what the game's page node sets; save files store it as the resume page.
extern int CurrentPage;
// Not 0 while the scene-replay screen runs a scene: PST and PJP then do nothing.
extern int SceneReplayActive;

// Results of ScriptStateGroup::Run.
enum : int {
    RUN_ENDED = 0,   // the end node, an error record that ended the run, or SX_ABORT
    RUN_TITLE = 1,   // SX_TITLE: the variables were snapshotted
    RUN_LOAD = 2,    // SX_LOAD: the variables were snapshotted
    RUN_GOBACK = 3,  // SX_GOBACK: the game decides where to go back to
};

// Nodes a run executes while no frame passes before it is taken for a loop that never
// waits and ended with a script error (ScriptStateGroup::m_nNodeLimit).
constexpr int32_t kRunNodeLimit = 5000000;

// Held input that asks the pending task to finish at once: left Shift or left Ctrl
// (the input flags IN_SHIFT_L | IN_CTRL_L); the task is then sent ACTM_SKIP.
constexpr uint32_t kRunSkipHeldInput = 0x50000;
