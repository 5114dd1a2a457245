// The game's shell: the window, the display, the sound, the input and the screen view
// brought up in the order of the start-up, then everything torn down and the screen mode
// remembered for the ini file. The program's flow (settings, the one-instance lock, the
// data and the runs between start-up and tear-down) belongs to the game, which drives it.
#pragma once

#include <memory>
#include <string>

#include "app/winapp.h"
#include "dxdraw/display.h"
#include "dxdraw/drawview.h"
#include "dxdraw/screen.h"
#include "dxdraw/view.h"
#include "lib/error.h"

// Why a start-up stage failed: the box to show (captioned "エラー"), or none when the
// stage showed its own.
struct StartFailure {
    std::u16string text;
    uint32_t boxStyle = 0;
};

class GameShell {
public:
    GameShell();
    ~GameShell();

    // Every stage below in order; the first that fails shows its box and ends the
    // start-up. 0 on success; 1 after a device failed (Shutdown then tidies up).
    int Start();

    // The stages of the start-up, in their order. Each returns false with *failure.
    // The window: class "VELM", menu 110 without the Debug popup unless debug.
    bool OpenWindow(StartFailure* failure);
    // The task tree, the DirectX check and the display (800 x 600, 24 bits asked, full
    // screen from the settings); the menu bar taken off in full screen, the back buffer
    // cleared, the blend tables made (and the MMX kernels turned off after "-M").
    bool StartDisplay(StartFailure* failure);
    // The sound device from the settings (SoundInit shows its own "DirectSound" box).
    bool StartSound(StartFailure* failure);
    // The input over the window (InputInit shows its own box).
    bool StartInput(StartFailure* failure);
    // The message-speed and auto-speed items checked and applied from the settings.
    bool ApplySpeedSettings(StartFailure* failure);
    // The root group and the 800 x 600 screen view under it, the drawing-speed item
    // checked from SkipFrame, the window and the frame step given both.
    bool StartScreenView(StartFailure* failure);
    // The commands of a run grayed: nothing runs yet.
    bool GrayRunCommands(StartFailure* failure);

    // The screen view closed, the tasks released, the display's mode stored in
    // EndedWindowed and restored, the sound and the input closed. Safe to call twice.
    void Shutdown();

    WinApp m_app;
    std::unique_ptr<Display> m_pDisplay;
    ViewHolder<DrawGroup> m_pRoot;
    ViewHolder<DxDraw::DxScreenSurface32> m_pScreen;
    DrawContext m_context;

private:
    bool m_bSoundUp = false;
    bool m_bInputUp = false;
};

// Every value of the shell that a start-up or play changes, back as a fresh process has it:
// the settings and their separate values (ResetSettings), the folders and the options,
// the quit and menu requests, the active flag, the input record, the frame count (with
// VELM_MAX_FRAMES read again) and the script threads. What is installed (the window, the
// view tree and its drawing context, the game's commands) stays with whoever installed it.
void ResetShellState();

// The output rate of a "SoundFreq" setting: 0 44100, 1 22050, 2 11025, others 44100.
int SampleRateFor(int soundFreq);

// The debug output's report of an error that ended the game ("Exception Error:" and the
// record's fields), unless it is the quiet quit.
void ReportExceptionToDebugOutput(const ExceptionHandle& e);
// The player's box of such an error ("Lumivale　体験版 Exception Error": type, source,
// line, pointer, message), the entry's and the scene replay's; nothing for the quiet quit.
void ShowExceptionBox(const ExceptionHandle& e);
