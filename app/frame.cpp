// The frame step and the waits built on it (see frame.h).
#include "app/frame.h"

#include "app/input.h"
#include "app/settings.h"
#include "dxdraw/view.h"
#include "lib/act.h"
#include "platform/clock.h"
#include "platform/frames.h"
#include "platform/terminate.h"
#include "platform/window.h"
#include "sound/sound.h"

int QuitRequested = 0;
int PendingMenuRequest = MR_NONE;
static_assert(MR_TITLE - MR_TITLE == SX_TITLE && MR_LOAD - MR_TITLE == SX_LOAD && MR_GOBACK - MR_TITLE == SX_GOBACK,
              "a menu request is thrown as the exception of the same meaning");
int AppActive = 1;
platform::IWindow* FrameWindow = nullptr;
ssView* FrameRootGroup = nullptr;
DrawContext* FrameDrawContext = nullptr;
int* ScreenSkipReload = nullptr;
int* ScreenSkipCounter = nullptr;

namespace {

uint64_t g_frames = 0;
uint64_t g_maxFrames = 0;
uint64_t g_soundMicros = 0;  // headless output time owed, in output frames x 1000

// In a headless run nothing plays until it is rendered: the output is mixed here for the
// time the frame moved the virtual clock, so streams play on and end, a waiting voice
// finishes, and VELM_SOUND_OUT holds what a player would have heard.
void RenderHeadlessSound(uint32_t milliseconds) {
    platform::SoundDevice* device = GetSoundDevice();
    platform::HeadlessSoundDevice* headless = device ? device->AsHeadless() : nullptr;
    if (!headless || milliseconds == 0) return;
    g_soundMicros += static_cast<uint64_t>(milliseconds) * headless->Mixer().Rate();
    size_t frames = static_cast<size_t>(g_soundMicros / 1000);
    g_soundMicros %= 1000;
    if (frames) headless->Render(frames, nullptr);
}
bool g_maxFramesRead = false;

struct ScriptThread {
    void* handle;
    int command;
    int running;
};
ScriptThread g_threads[16];
int g_currentThread = 0;

void ReadMaxFrames() {
    g_maxFramesRead = true;
    g_maxFrames = platform::ReadFrameLimit();
}

// On every way out of a wait, the pressed word becomes every flag pressed during it.
class PressedAccumulator {
public:
    ~PressedAccumulator() { InputState.m_uPressed = m_uAll; }
    uint32_t Step() {
        WaitFrame();
        m_uAll |= InputState.m_uPressed;
        return InputState.m_uPressed;
    }

private:
    uint32_t m_uAll = 0;
};

}  // namespace

ExceptionHandle MakeQuitError(int line) {
    return ExceptionHandle().SetSource(u"main", line).Format(kErrorTypeQuit, nullptr, u"Quit");
}

uint64_t FrameCount() { return g_frames; }

void ResetFrameCount() {
    g_frames = 0;
    ReadMaxFrames();
}

void ScheduleScriptThreads() {
    // The table is never filled: the main thread runs every frame.
    if (g_currentThread == 0) return;
}

void ResetScriptThreads() {
    for (ScriptThread& t : g_threads) t = ScriptThread{nullptr, 0, 0};
    g_currentThread = 0;
}

// A termination signal is a close the player has already confirmed: it ends the game
// once, as the confirmed close does.
void TakeTerminationRequest() {
    if (!platform::TerminationRequested() || QuitRequested) return;
    QuitRequested = 1;
    throw MakeQuitError(kQuitLinePump);
}

void PumpMessages() {
    platform::IWindow* window = FrameWindow;
    if (!window) return;
    for (;;) {
        TakeTerminationRequest();
        while (window->DispatchNext())
            if (QuitRequested) throw MakeQuitError(kQuitLinePump);
        if (AppActive == 1) return;
        window->WaitMessage(10);
    }
}

int WaitFrame() {
    ScheduleScriptThreads();
    return StepFrame();
}

int StepFrame() {
    if (!g_maxFramesRead) ReadMaxFrames();
    platform::BeginFrame(g_frames);
    PumpMessages();
    if (PendingMenuRequest >= MR_TITLE && PendingMenuRequest <= MR_GOBACK) {
        int request = PendingMenuRequest;
        PendingMenuRequest = MR_NONE;
        throw ScriptException{request - MR_TITLE};
    }
    ReadInput(&InputState);
    if ((InputState.m_uHeld & IN_QUIT) || (g_maxFrames != 0 && g_frames >= g_maxFrames))
        throw MakeQuitError(kQuitLineKey);

    int result = RunACTLevels(0, 0);
    result = RunACTLevels(1, 1);
    if (FrameRootGroup) FrameRootGroup->Update();
    result = RunACTLevels(2, 2);

    uint32_t t0 = platform::TimeGetTime();
    if (FrameRootGroup) FrameRootGroup->Draw(FrameDrawContext);
    if (SkipFrame == 0 && ScreenSkipReload && ScreenSkipCounter && *ScreenSkipCounter == *ScreenSkipReload) {
        // A slow draw skips the drawing of the next (draw time / 16 ms) frames.
        int skip = static_cast<int>((platform::TimeGetTime() - t0) >> 4);
        *ScreenSkipReload = skip;
        *ScreenSkipCounter = skip;
    }
    result = RunACTLevels(3, 3);
    result = RunACTLevels(4, 4);
    result = RunACTLevels(5, 14);
    result = RunACTLevels(15, 15);

    uint32_t before = platform::TimeGetTime();
    if (FrameWindow) FrameWindow->EndFrame();
    RenderHeadlessSound(platform::TimeGetTime() - before);
    ++g_frames;
    return result;
}

uint32_t WaitFramesOrInput(int frames, int mode) {
    PressedAccumulator acc;
    if (frames > 0) {
        for (int i = 0; i < frames; ++i) {
            uint32_t pressed = acc.Step();
            if ((mode & 1) && (pressed & IN_DECIDE_MASK)) return pressed;
            if ((mode & 2) && (InputState.m_uHeld & IN_SKIP_MASK)) return InputState.m_uHeld;
        }
        return 0;
    }
    uint32_t result;
    for (;;) {
        uint32_t pressed = acc.Step();
        if ((mode == 0 || (mode & 1)) && (pressed & IN_DECIDE_MASK)) {
            result = pressed;
            break;
        }
        if ((mode & 2) && (InputState.m_uHeld & IN_SKIP_MASK)) {
            result = InputState.m_uHeld;
            break;
        }
    }
    if (mode & 1)
        while (InputState.m_uHeld & IN_DECIDE_MASK) acc.Step();
    return result;
}

uint32_t WaitTimeOrInput(uint32_t ms, int mode) {
    if (ms == 0) return WaitFramesOrInput(0, mode);
    PressedAccumulator acc;
    uint32_t start = platform::TimeGetTime();
    while (platform::TimeGetTime() - start < ms) {
        uint32_t pressed = acc.Step();
        if ((mode & 1) && (pressed & IN_DECIDE_MASK)) return pressed;
        if ((mode & 2) && (InputState.m_uHeld & IN_SKIP_MASK)) return InputState.m_uHeld;
    }
    return 0;
}

uint32_t WaitClickAndRelease() {
    uint32_t result;
    {
        PressedAccumulator acc;
        while (!((result = acc.Step()) & IN_DECIDE_MASK)) {}
        while (InputState.m_uHeld & IN_DECIDE_MASK) acc.Step();
    }
    while (InputState.m_uHeld) WaitFrame();
    return result;
}

void TimerStart(uint32_t* timer) { *timer = platform::TimeGetTime(); }

int TimerElapsed(const uint32_t* timer, uint32_t ms) { return platform::TimeGetTime() - *timer >= ms ? 1 : 0; }
