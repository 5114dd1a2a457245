// What both forms of the window share: the owner binding, the queue of messages posted
// for it, the menu, the accelerator table and the full-screen flag. Internal to the
// platform layer.
#pragma once

#include <deque>
#include <vector>

#include "platform/window.h"

namespace platform {

class WindowBase : public IWindow {
public:
    // The owner hears WM_CREATE when bound and WM_DESTROY, WM_NCDESTROY when let go.
    void SetOwner(WindowProcFn proc, void* owner) override;
    void* GetOwner() const override { return m_pOwner; }
    WindowProcFn GetProc() const override { return m_pProc; }
    void PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        m_queue.push_back({msg, wParam, lParam});
    }
    void SetMenu(Menu* menu) override { m_pMenu = menu; }
    Menu* GetMenu() const override { return m_pMenu; }
    void SetAccelerators(const std::vector<Accelerator>& table) override { m_vAccelerators = table; }
    bool IsFullScreen() const override { return m_bFullScreen; }

protected:
    // The derived destructor lets the owner go while the window still works.
    void ReleaseOwner() { SetOwner(nullptr, nullptr); }
    // Sends the first queued message to the owner; false when the queue is empty.
    bool DispatchQueued();
    bool QueueEmpty() const { return m_queue.empty(); }

    Menu* m_pMenu = nullptr;
    std::vector<Accelerator> m_vAccelerators;
    bool m_bFullScreen = false;

private:
    struct Message {
        uint32_t msg;
        uintptr_t wParam;
        intptr_t lParam;
    };
    WindowProcFn m_pProc = nullptr;
    void* m_pOwner = nullptr;
    std::deque<Message> m_queue;
};

}  // namespace platform
