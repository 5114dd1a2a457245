// The parts of the window service both forms share: the menu model, SendMessage, the
// single-instance lock and the choice of form.
#include "platform/window.h"

#include "platform/window_base.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/text.h"

namespace platform {

std::unique_ptr<IWindow> CreateHeadlessWindow(int width, int height, std::string* error);
std::unique_ptr<IWindow> CreateSdlWindow(const std::u16string& caption, const std::u16string& className, int width,
                                         int height, std::string* error);

namespace {

// Searches depth first and returns the first match, an item before its own children. Identifier 0
// never matches, because popups and separators share it. The pointer leads into the vectors, so it
// lasts only until they change.
MenuItem* FindIn(std::vector<MenuItem>& items, int id) {
    for (MenuItem& item : items) {
        if (id != 0 && item.id == id) return &item;
        if (MenuItem* found = FindIn(item.items, id)) return found;
    }
    return nullptr;
}

// The item with the identifier when a click can reach it, or null.
const MenuItem* FindChoosable(const std::vector<MenuItem>& items, int id) {
    for (const MenuItem& item : items) {
        // Skipping a grayed popup also puts everything below it out of reach.
        if (item.grayed) continue;
        if (item.items.empty()) {
            if (item.id == id) return &item;
        } else if (const MenuItem* found = FindChoosable(item.items, id)) {
            return found;
        }
    }
    return nullptr;
}

// Both ends of the range are included, at every depth of the tree.
void UncheckRange(std::vector<MenuItem>& items, int first, int last) {
    for (MenuItem& item : items) {
        if (item.id >= first && item.id <= last) item.checked = false;
        UncheckRange(item.items, first, last);
    }
}

}  // namespace

MenuItem* Menu::Find(int id) { return FindIn(popups, id); }

bool Menu::Gray(int id, bool grayed) {
    MenuItem* item = Find(id);
    if (!item) return false;
    item->grayed = grayed;
    return true;
}

bool Menu::IsGrayed(int id) {
    MenuItem* item = Find(id);
    return item && item->grayed;
}

// Zero is refused here because FindChoosable would otherwise match a separator, which has
// identifier 0 and no items.
bool Menu::CanChoose(int id) { return id != 0 && FindChoosable(popups, id) != nullptr; }

bool Menu::CheckRadio(int first, int last, int id) {
    MenuItem* item = Find(id);
    if (!item) return false;
    // The range is cleared only once id is known to exist, so an unknown id leaves the old check
    // in place. The new check is set afterwards, as id usually lies in the range: with 10, 12 and
    // 11, all three are cleared and then 11 is checked.
    UncheckRange(popups, first, last);
    item->checked = true;
    return true;
}

bool Menu::IsChecked(int id) {
    MenuItem* item = Find(id);
    return item && item->checked;
}

bool Menu::DeletePopup(size_t position) {
    if (position >= popups.size()) return false;
    // Later popups move down one position, so a caller that deletes several should start from the
    // highest.
    popups.erase(popups.begin() + static_cast<ptrdiff_t>(position));
    return true;
}

// Goes straight to the procedure, ahead of anything still queued; without an owner the answer is
// 0.
intptr_t IWindow::SendMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    WindowProcFn proc = GetProc();
    return proc ? proc(this, msg, wParam, lParam) : 0;
}

void WindowBase::SetOwner(WindowProcFn proc, void* owner) {
    // The old owner hears its two farewell messages while m_pOwner still points to it, so its
    // procedure can still use GetOwner.
    if (m_pProc) {
        m_pProc(this, WM_DESTROY, 0, 0);
        m_pProc(this, WM_NCDESTROY, 0, 0);
    }
    m_pProc = proc;
    m_pOwner = owner;
    // Cleared after the farewell and before WM_CREATE: messages left for the old owner never reach
    // the new one, while those the new owner posts during WM_CREATE are kept.
    m_queue.clear();
    if (m_pProc) m_pProc(this, WM_CREATE, 0, reinterpret_cast<intptr_t>(owner));
}

bool WindowBase::DispatchQueued() {
    if (m_queue.empty()) return false;
    // Copied and removed before the call, since the procedure may post messages, dispatch further
    // ones or change the owner, which empties the queue. Without an owner the message is dropped,
    // yet the result is still true.
    Message m = m_queue.front();
    m_queue.pop_front();
    if (m_pProc) m_pProc(this, m.msg, m.wParam, m.lParam);
    return true;
}

std::unique_ptr<IWindow> CreateGameWindow(const std::u16string& caption, const std::u16string& className, int width,
                                          int height, std::string* error) {
    const char* headless = std::getenv("VELM_HEADLESS");
    // Only the exact value "1" selects the headless form, which takes neither caption nor class.
    if (headless && std::strcmp(headless, "1") == 0) return CreateHeadlessWindow(width, height, error);
    return CreateSdlWindow(caption, className, width, height, error);
}

bool AcquireInstanceLock(const std::u16string& className, const std::string& settingsFolder) {
    // An empty folder means the current directory, so class "Foo" locks "./Foo.lock".
    std::string folder = settingsFolder.empty() ? "." : settingsFolder;
    std::string path = folder + "/" + Utf16ToUtf8(className) + ".lock";
    // The descriptor stays open for the life of the process; the lock goes with it.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;  // no place for a lock: do not stop the game over it
    // LOCK_NB makes a second process fail at once instead of waiting for the first to end. The
    // lock counts, not the file, so a file left from an earlier run blocks nobody.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true;
}

}  // namespace platform
