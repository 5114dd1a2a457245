// The headless window: a message queue that tests post to, the picture kept in memory
// (captured after the frames VELM_CAPTURE_FRAMES names and those the input script's
// "capture" items fall on), the input script of VELM_INPUT with its menu choices, the
// dialog script of VELM_DIALOGS (each dialog published as the state "dialog ID"),
// accelerators found in the scripted keys, and the virtual clock moved VELM_FRAME_MS
// (default 16) per frame. Accelerator keys pressed at script frame n are translated in
// the pump of frame n + 1, as the window sees a key only after the frame it went down.
#pragma once

#include <functional>

#include "platform/headless/dialog_script.h"
#include "platform/headless/input_headless.h"
#include "platform/window_base.h"

namespace platform {

class HeadlessWindow : public WindowBase {
public:
    HeadlessWindow(int width, int height, std::unique_ptr<IInputSource> input);
    ~HeadlessWindow() override;

    bool DispatchNext() override;
    void WaitMessage(uint32_t ms) override;
    bool SetFullScreen(bool fullScreen) override;
    bool TakeLost() override;
    void EndFrame() override;
    void ShowCursor(bool show) override { m_bCursorShown = show; }
    RECT PictureRect() const override { return RECT{0, 0, m_picture.GetWidth(), m_picture.GetHeight()}; }
    bool ReadWindowPixels(std::vector<uint32_t>* pixels, int* width, int* height) override {
        *pixels = m_picture.GetPicture();
        *width = m_picture.GetWidth();
        *height = m_picture.GetHeight();
        return true;
    }
    IInputSource* Input() override { return m_pInput.get(); }
    std::vector<DisplayInfo> Displays() override;
    std::vector<DisplayMode> Modes() override { return m_vModes; }
    int RunDialog(DialogModel& model) override;
    void CopyRect(const uint8_t* pixels, ptrdiff_t pitch, int width, int height, const RECT& rect) override {
        m_picture.CopyRect(pixels, pitch, width, height, rect);
    }

    // Test controls.
    // Activation as the system gives it: WM_ACTIVATEAPP and WM_ACTIVATE are queued and
    // the input can be read only while active.
    void SetActive(bool active);
    // Called whenever the pump waits for a message (the inactive pump), so a test can
    // bring the window back; without it a wait returns at once.
    void SetIdleHook(std::function<void()> hook) { m_idleHook = std::move(hook); }
    void SetModes(const std::vector<DisplayMode>& modes) { m_vModes = modes; }
    // Makes the next switch to full screen fail.
    void FailNextFullScreen() { m_bFailFullScreen = true; }
    void MarkLost() { m_bLost = true; }
    bool CursorShown() const { return m_bCursorShown; }
    uint64_t FramesEnded() const { return m_nFrames; }
    HeadlessPresentTarget& Picture() { return m_picture; }
    // The script that drives the dialogs (VELM_DIALOGS when the window was made by
    // CreateGameWindow); a test may load its own.
    HeadlessDialogScript& DialogScript() { return m_dialogScript; }

private:
    void TranslateKeys();
    // The menu items the input script chose, posted as a click on them would post them.
    void TranslateMenuChoices();

    uint8_t m_lastKeys[kKeyboardCodes] = {};
    bool m_bFailFullScreen = false;
    bool m_bLost = false;
    bool m_bCursorShown = true;
    uint64_t m_nFrames = 0;
    uint32_t m_nFrameMs = 16;
    std::vector<DisplayMode> m_vModes;
    std::unique_ptr<IInputSource> m_pInput;
    HeadlessPresentTarget m_picture;
    std::function<void()> m_idleHook;
    HeadlessDialogScript m_dialogScript;
};

}  // namespace platform
