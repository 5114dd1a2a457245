// The interpreter's frame hook over the frame step and the input record.
#include "app/script_frame.h"

#include "app/frame.h"
#include "app/input.h"
#include "script/script_run.h"

// Forwards the interpreter's frame requests to the game's frame step and input record; held keys
// pass through unconverted, so their bits must agree.
static_assert(kRunSkipHeldInput == (IN_SHIFT_L | IN_CTRL_L),
              "the interpreter's skip keys are left Shift and left Ctrl");

// The leading :: picks the global function; without it this method would call itself endlessly.
int AppScriptFrameHook::WaitFrame() { return ::WaitFrame(); }

uint32_t AppScriptFrameHook::HeldInput() { return InputState.m_uHeld; }

uint64_t AppScriptFrameHook::FrameCount() { return ::FrameCount(); }

void AppScriptFrameHook::CheckQuit() { TakeTerminationRequest(); }

void InstallScriptFrameHook() {
    static AppScriptFrameHook hook;
    SetScriptFrameHook(&hook);
}
