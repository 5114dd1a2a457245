// The frame step: every place that lets time pass calls WaitFrame, which empties the
// window's message queue, turns menu requests into ScriptException, samples the input,
// runs the task levels, updates and draws the view tree and shows the picture. Menu
// commands and the quit request reach the running script, screen or wait as exceptions
// thrown out of the frame step; so does the end of a headless run (VELM_MAX_FRAMES).
#pragma once

#include <cstdint>

#include "lib/error.h"
#include "script/script_exception.h"  // ScriptException and the SX_* codes

namespace platform {
class IWindow;
}
class ssView;
struct DrawContext;

// The quit error: type 1, Source "main", Message "Quit"; Line 295 from the message pump
// (the close was confirmed), 329 from the quit key.
constexpr int kQuitLinePump = 295;
constexpr int kQuitLineKey = 329;
ExceptionHandle MakeQuitError(int line);
// True for a record of type 1 (quit, or the end of the data): catchers end quietly.
inline bool IsQuietError(const ExceptionHandle& e) { return e.Type == kErrorTypeQuit; }

// Set by the window procedure when closing is confirmed; never cleared.
extern int QuitRequested;
// A menu command left for the frame step (MR_*), which consumes it and throws it as the
// ScriptException of the same meaning.
extern int PendingMenuRequest;
enum : int {
    MR_NONE = 0,
    MR_TITLE = 1,   // back to the title: SX_TITLE
    MR_LOAD = 2,    // load the pending load slot: SX_LOAD
    MR_GOBACK = 3,  // go back a little: SX_GOBACK
};
// 1 while the application is active.
extern int AppActive;

// What the frame step works on, set by the start-up: the window (null: nothing is
// pumped or shown), the root of the view tree, and the context the tree draws with.
extern platform::IWindow* FrameWindow;
extern ssView* FrameRootGroup;
extern DrawContext* FrameDrawContext;
// The screen view's frame-skip words (reload value and counter), when a screen exists.
extern int* ScreenSkipReload;
extern int* ScreenSkipCounter;

// One frame: ScheduleScriptThreads, then StepFrame.
int WaitFrame();
// The frame step; the result is that of the last task level run.
int StepFrame();
// Empties the window's queue; while the application is inactive it waits for messages
// and does not return. Throws the quit error as soon as a close is confirmed, and once
// when a termination signal arrived (platform/terminate.h), a close already confirmed.
void PumpMessages();
// Throws the quit error once when a termination signal arrived (platform/terminate.h), as a
// confirmed close: the pump takes it, and so does the interpreter between two nodes.
void TakeTerminationRequest();

// Frames stepped since the start of the process (the headless logs count these).
uint64_t FrameCount();
// Starts the count again and reads VELM_MAX_FRAMES (0 or absent: no limit).
void ResetFrameCount();

// Waits. Mode 1: a press of IN_DECIDE_MASK ends the wait; mode 2: holding any of
// IN_SKIP_MASK ends it. On every way out InputState's pressed word holds every flag
// pressed during the wait.
// frames > 0: at most that many frames, 0 when they run out, else the flags that ended
// it. frames = 0: until input (mode 0 counts as 1); with mode 1 it returns only after
// the decide keys are released.
uint32_t WaitFramesOrInput(int frames, int mode);
// As WaitFramesOrInput with a limit of ms milliseconds; ms = 0 waits until input.
uint32_t WaitTimeOrInput(uint32_t ms, int mode);
// Until a decide key is pressed (its frame's pressed flags are the result) and
// released, then until nothing at all is held.
uint32_t WaitClickAndRelease();

// A millisecond timer: start keeps now; elapsed is 1 once ms have passed (mod 2^32).
void TimerStart(uint32_t* timer);
int TimerElapsed(const uint32_t* timer, uint32_t ms);

// The script-thread table the frame step consults first: nothing registers a thread,
// so every frame runs on the main thread.
void ScheduleScriptThreads();
void ResetScriptThreads();
