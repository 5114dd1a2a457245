// What the game waits for: the game publishes it at each of its waits (the title, a page
// end, a choice, a screen, a box), so that a headless run can log it (VELM_STATE_LOG) and
// an input script can wait for it instead of counting frames. Outside a headless run, and
// in one with neither the log nor a script that waits, publishing costs one check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

enum class WaitKind { None, Title, Page, Choice, Dialog, Box, Backlog, Album, Replay, Ending };

// One state. number is the page number (Page), the count of options (Choice) or the
// dialog's template number (Dialog), and means nothing for the other kinds; rects are the
// title's items or the choice's options, in client pixels, right and bottom exclusive.
struct WaitState {
    WaitKind kind = WaitKind::None;
    int number = 0;
    std::vector<RECT> rects;

    static WaitState Of(WaitKind kind) { return WaitState{kind, 0, {}}; }
    static WaitState Page(int page) { return WaitState{WaitKind::Page, page, {}}; }
    static WaitState Dialog(int id) { return WaitState{WaitKind::Dialog, id, {}}; }
    static WaitState Title(std::vector<RECT> items) { return WaitState{WaitKind::Title, 0, std::move(items)}; }
    static WaitState Choice(std::vector<RECT> options) {
        int count = static_cast<int>(options.size());
        return WaitState{WaitKind::Choice, count, std::move(options)};
    }
};

// True when a published state goes anywhere; a wait may skip building its state otherwise.
bool WaitStateWanted();
// Makes state what the game waits for now. Nothing happens when it equals the current one;
// otherwise the log gets its line and the listeners hear it.
void PublishWaitState(const WaitState& state);
// The state published last (None at start, and whenever nothing is wanted).
WaitState CurrentWaitState();

// A wait that lasts as long as the holder: publishes state, and on every way out (a
// return, an exception) publishes again what held before it, so a backlog opened from a
// page wait gives the page back and the outermost wait leaves None.
class WaitStateScope {
public:
    explicit WaitStateScope(const WaitState& state);
    ~WaitStateScope();
    WaitStateScope(const WaitStateScope&) = delete;
    WaitStateScope& operator=(const WaitStateScope&) = delete;

private:
    bool m_bPublished = false;
    WaitState m_before;
};

// The state as the log and the input script write it: the kind's name ("none", "title",
// "page", "choice", "dialog", "box", "backlog", "album", "replay", "ending"), the number
// for page, choice and dialog, then each rectangle as LEFT,TOP,RIGHT,BOTTOM, blank-separated.
std::string FormatWaitState(const WaitState& state);
// The kind with that name (any case); false for an unknown name.
bool WaitKindFromName(const std::string& name, WaitKind* kind);
// True when the kind carries a number (page, choice, dialog).
bool WaitKindHasNumber(WaitKind kind);

// Hears every change of state with the frame it was published in (the frame the log names).
class IWaitStateListener {
public:
    virtual ~IWaitStateListener() = default;
    virtual void OnWaitState(const WaitState& state, uint64_t frame) = 0;
};
// The listener is not owned and must be removed before it goes; adding it twice is harmless.
void AddWaitStateListener(IWaitStateListener* listener);
void RemoveWaitStateListener(IWaitStateListener* listener);

// The file each change is appended to as "frame<TAB>STATE"; empty for none. A headless run
// (VELM_HEADLESS=1) starts with VELM_STATE_LOG; any other run with none.
void SetWaitStateLog(const std::string& path);

}  // namespace platform
