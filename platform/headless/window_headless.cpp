// The headless window (see window_headless.h).
#include "platform/headless/window_headless.h"

#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/wait_state.h"

namespace platform {

// A script that does not load fails the whole creation, so no window runs with only part of its
// scripts.
std::unique_ptr<IWindow> CreateHeadlessWindow(int width, int height, std::string* error) {
    std::unique_ptr<IInputSource> input = OpenInputSource(error);
    if (!input) return nullptr;
    auto window = std::make_unique<HeadlessWindow>(width, height, std::move(input));
    if (!window->DialogScript().LoadFromEnvironment(error)) return nullptr;
    return window;
}

HeadlessWindow::HeadlessWindow(int width, int height, std::unique_ptr<IInputSource> input)
    : m_pInput(std::move(input)), m_picture(width, height) {
    // What desktop full screen offers at the game's size: it scales any picture.
    m_vModes = {{width, height, 16, 60}, {width, height, 32, 60}};
    if (const char* ms = std::getenv("VELM_FRAME_MS")) {
        char* end = nullptr;
        unsigned long value = std::strtoul(ms, &end, 10);
        // Only a whole number from 0 to 60000 replaces the default; "20ms" and an empty value
        // leave it.
        if (end != ms && *end == 0 && value <= 60000) m_nFrameMs = static_cast<uint32_t>(value);
    }
    UseVirtualClock(true);
}

HeadlessWindow::~HeadlessWindow() { ReleaseOwner(); }

// Posts a command for each accelerator whose key went down since the last call; a key held on
// posts nothing more.
void HeadlessWindow::TranslateKeys() {
    uint8_t keys[kKeyboardCodes];
    // An unreadable keyboard counts as all keys released, so a key still held when the input
    // becomes readable again is a new press.
    if (!m_pInput || !m_pInput->ReadKeyboard(keys)) std::memset(keys, 0, sizeof(keys));
    auto held = [&](int a, int b) { return (keys[a] & 0x80) || (keys[b] & 0x80); };
    bool alt = held(kKeyLeftAlt, kKeyRightAlt);
    bool ctrl = held(kKeyLeftCtrl, kKeyRightCtrl);
    bool shift = held(kKeyLeftShift, kKeyRightShift);
    for (const Accelerator& a : m_vAccelerators) {
        // The code indexes both key arrays below, so it must be in range.
        if (a.key < 0 || a.key >= kKeyboardCodes) continue;
        bool down = (keys[a.key] & 0x80) && !(m_lastKeys[a.key] & 0x80);
        if (down && a.Matches(a.key, alt, ctrl, shift)) PostMessage(WM_COMMAND, static_cast<uintptr_t>(a.command), 0);
    }
    // Only after the loop, since several accelerators may share a key and each compares it with
    // the old state.
    std::memcpy(m_lastKeys, keys, sizeof(keys));
}

void HeadlessWindow::TranslateMenuChoices() {
    auto* scripted = dynamic_cast<HeadlessInputSource*>(m_pInput.get());
    if (!scripted) return;
    // The choices are taken from the source whether or not they are posted: one the menu does not
    // allow now is dropped, not kept for later.
    for (int id : scripted->TakeMenuChoices())
        if (m_pMenu && m_pMenu->CanChoose(id)) PostMessage(WM_COMMAND, static_cast<uintptr_t>(id), 0);
}

bool HeadlessWindow::DispatchNext() {
    // Input is translated only once the queue has run dry, so messages already posted go first;
    // what is posted here can be dispatched by this same call.
    if (QueueEmpty()) {
        TranslateKeys();
        TranslateMenuChoices();
    }
    return DispatchQueued();
}

void HeadlessWindow::WaitMessage(uint32_t) {
    if (m_idleHook) m_idleHook();
}

bool HeadlessWindow::SetFullScreen(bool fullScreen) {
    // The failure is used up by one attempt to enter full screen; leaving it neither fails nor
    // uses it up.
    if (fullScreen && m_bFailFullScreen) {
        m_bFailFullScreen = false;
        return false;
    }
    m_bFullScreen = fullScreen;
    return true;
}

bool HeadlessWindow::TakeLost() {
    bool lost = m_bLost;
    m_bLost = false;
    return lost;
}

void HeadlessWindow::EndFrame() {
    auto* scripted = dynamic_cast<HeadlessInputSource*>(m_pInput.get());
    // Saved under the number before the increment, so the first frame is 0. The request is taken
    // even when nothing gets saved, and so cannot spill into a later frame.
    m_picture.CaptureFrame(m_nFrames, scripted && scripted->TakeCaptureRequest());
    ++m_nFrames;
    AdvanceVirtualClock(m_nFrameMs);
}

std::vector<DisplayInfo> HeadlessWindow::Displays() { return {{u"Headless display", u"headless"}}; }

int HeadlessWindow::RunDialog(DialogModel& model) {
    // Named so that it lives until Run returns: the dialog's state covers the whole run.
    WaitStateScope wait(WaitState::Dialog(model.Template().id));
    return m_dialogScript.Run(model);
}

void HeadlessWindow::SetActive(bool active) {
    // The input switches before the messages are queued, so whoever handles them already finds it
    // in the new state.
    if (auto* scripted = dynamic_cast<HeadlessInputSource*>(m_pInput.get())) scripted->SetActive(active);
    PostMessage(WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
    PostMessage(WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

}  // namespace platform
