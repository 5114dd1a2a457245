// The game's frame step as the script engine reaches it: the interpreter drives a pending
// task with WaitFrame and asks it to finish while Shift or Ctrl is held in InputState, and
// between nodes reads the frame count and lets a termination signal end the run.
#pragma once

#include "script/frame_hook.h"

class AppScriptFrameHook : public IScriptFrameHook {
public:
    int WaitFrame() override;
    uint32_t HeldInput() override;
    // The frame step's count.
    uint64_t FrameCount() override;
    // A termination signal, as the next frame step would take it (TakeTerminationRequest).
    void CheckQuit() override;
};

// Installs the game's frame step for every script run of the process.
void InstallScriptFrameHook();
