// The player of the demo scenario, as the demo tests play it headless: at every page end
// that waits it clicks (away from the side buttons unless told otherwise), at the drawn
// yes/no box it answers, and when a choice or the route screen is up it clicks the option
// its plan names, in the rectangle the game published for it. It knows what is up from the
// states the game publishes (platform/wait_state.h); while a page end, a choice or a route
// screen runs it looks once a frame from inside the frame step, and it clicks through the
// headless input source the game reads.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/frame.h"
#include "game/screens/yes_no_box.h"
#include "game/story/choices.h"
#include "game/story/commands_story.h"
#include "game/title/title.h"
#include "game/window/mess_window.h"
#include "platform/headless/input_headless.h"
#include "script/script_exception.h"
#include "script/script_node.h"
#include "tests/demo_places.h"
#include "tests/game/frame_probe.h"
#include "tests/game/page_wait.h"

namespace demo_player {

using TextScript::ScriptStateNode;

// One planned click: an option of a SEL choice (its index), or a route card (its judge key).
struct Click {
    enum Kind { Choice, Route } kind;
    int value;
};
// The route cards by their judge keys (choices.h).
enum : int { kCardA = 1, kCardB, kCardC, kCardD, kCardAB, kCardCD };

using velm_test::Centre;

// A side button of the message window, and a place away from them.
inline POINT ButtonPoint(int index) { return Centre(MessageWindow::ButtonScreenRect(index)); }
constexpr POINT kAwayPoint{100, 100};
// "はい" (yes) or "いいえ" of the drawn yes/no box: half a cell into the answer.
inline POINT AnswerPoint(bool yes) {
    const YesNoAnswer& a = kYesNoAnswers[yes ? 0 : 1];
    return POINT{a.screenX + 8, (a.screenTop + a.screenBottom) / 2};
}

// An input script's start through the screens before the story: the brand logo cut short
// by three clicks, the title's start item when the title is up, and once the prologue has
// been read "いいえ" to its question (a new game, the prologue not skipped); then first, the
// items of the line that follows.
inline std::string ToTheStory(bool prologueSeen, const std::string& first) {
    std::string input;
    for (int frame : {2, 7, 12})
        input += std::to_string(frame) + ": mouse=400,300 buttons=L\n" + std::to_string(frame + 1) + ": buttons=\n";
    auto click = [&](const char* state, POINT p) {
        input += std::string("when ") + state + " +2: mouse=" + std::to_string(p.x) + "," + std::to_string(p.y) +
                 " buttons=L\n+1: buttons=\n";
    };
    click("title", velm_test::MenuItem(velm_test::DemoMenuPlace(), kItemPitch * TI_START));
    if (prologueSeen) click("box", AnswerPoint(false));
    return input + "+1: " + first;
}

class DemoPlayer {
public:
    // input: the source the game reads now (each start of the game makes a window of its own).
    explicit DemoPlayer(std::function<platform::HeadlessInputSource*()> input)
        : m_input(std::move(input)), m_nWaitsSeen(game_test::TheWaitWatch().PageWaits()) {
        s_player = this;
        for (int type : kWrapped) m_real[type] = SetStoryCommand(type, Wrapper);
    }
    ~DemoPlayer() {
        for (int type : kWrapped) SetStoryCommand(type, m_real[type]);
        s_player = nullptr;
    }
    DemoPlayer(const DemoPlayer&) = delete;
    DemoPlayer& operator=(const DemoPlayer&) = delete;

    std::deque<Click> plan;
    // Where press n of wait w goes (null: away from the buttons).
    std::function<POINT(int wait, int press)> pagePress;
    // Where the press at the nth box over a page end goes, the drawn yes/no box's or a
    // notice's (null: "はい").
    std::function<POINT(int box)> boxPress;
    // Called at each page node before its page end.
    std::function<void(ScriptStateNode*)> atPage;
    // Keys held all through, as the input script names them ("" none).
    std::string heldKeys;
    // F12 after the ending and its roll: the game quits at the next start's first frame.
    bool quitAfterEnding = false;

    int waits = 0;                 // page ends that waited
    std::vector<int> waitedPages;  // the page node's number of each
    int unplanned = 0;             // choice and route screens the plan did not foresee
    int ending = -1;               // the ending command that ran last
    uint64_t endingFrame = 0;      // the frame it began at

    // The held keys changed from the next frame on (called between frames).
    void Hold(const std::string& keys) {
        heldKeys = keys;
        Load(FrameCount(), "");
    }

private:
    enum Screen { None, PageEnd, Choice, Route };
    static constexpr int kWrapped[] = {SN_PAGE, SN_SEL, SN_SSL, SN_END, SN_END1, SN_END2};

    static ScriptStateNode* Wrapper(ScriptStateNode* node) { return s_player->Around(node); }

    ScriptStateNode* Around(ScriptStateNode* node) {
        const int type = node->m_nType;
        if (type == SN_PAGE && atPage) atPage(node);
        if (type == SN_END || type == SN_END1 || type == SN_END2) {
            ending = type;
            endingFrame = FrameCount();
        }
        m_screen = type == SN_PAGE ? PageEnd : type == SN_SEL ? Choice : type == SN_SSL ? Route : None;
        m_nSeen = game_test::TheWaitWatch().Serial();
        if (m_nextFrame > FrameCount() + 4) m_nextFrame = 0;  // a new start of the game counts from 0
        std::optional<game_test::ProbeInstalled> probe;
        if (auto* root = dynamic_cast<ssGroup*>(FrameRootGroup); root && m_screen != None)
            probe.emplace(root, [this](uint64_t frame) { Look(frame); });
        try {
            ScriptStateNode* next = m_real[type](node);
            m_screen = None;
            return next;
        } catch (...) {
            m_screen = None;
            if (ending == type && quitAfterEnding) Hold("F12");
            throw;
        }
    }

    // Once a frame while a screen of the story runs: the next press, when one is due.
    void Look(uint64_t frame) {
        if (frame < m_nextFrame) return;  // a press still going on
        const game_test::WaitWatch& watch = game_test::TheWaitWatch();
        const platform::WaitState& state = watch.Last();
        if (m_screen == PageEnd) {
            if (!watch.AtPageEnd()) return;
            if (watch.PageWaits() != m_nWaitsSeen) {
                m_nWaitsSeen = watch.PageWaits();
                ++waits;
                waitedPages.push_back(watch.Page());
                m_presses = 0;
            }
            if (state.kind == platform::WaitKind::Box) {
                Press(frame, boxPress ? boxPress(m_boxes) : AnswerPoint(true));
                ++m_boxes;
                return;
            }
            if (state.kind != platform::WaitKind::Page) return;
            Press(frame, pagePress ? pagePress(waits - 1, m_presses) : kAwayPoint);
            ++m_presses;
            return;
        }
        // A choice or the route screen: once, when its options are published.
        if (state.kind != platform::WaitKind::Choice || watch.Serial() == m_nSeen) return;
        m_nSeen = watch.Serial();
        const bool choice = m_screen == Choice;
        if (plan.empty() || (plan.front().kind == Click::Choice) != choice) {
            ++unplanned;
            return;
        }
        const int value = plan.front().value;
        plan.pop_front();
        const RECT* target = choice ? (value < static_cast<int>(state.rects.size()) ? &state.rects[value] : nullptr)
                                    : Offered(state, kRouteOptions[value - 1].hit);
        if (!target) {
            ++unplanned;
            return;
        }
        Press(frame, Centre(*target));
    }

    // The published rectangle that is the card's, or null when the screen does not offer it.
    static const RECT* Offered(const platform::WaitState& state, const RECT& card) {
        for (const RECT& r : state.rects)
            if (r.left == card.left && r.top == card.top && r.right == card.right && r.bottom == card.bottom) return &r;
        return nullptr;
    }

    // The pointer to p on the next frame, the left button down and up on the two after it,
    // the pointer back away.
    void Press(uint64_t frame, POINT p) {
        const uint64_t f = frame + 1;
        Load(f, std::to_string(f) + ": mouse=" + std::to_string(p.x) + "," + std::to_string(p.y) + "\n" +
                    std::to_string(f + 1) + ": buttons=L\n" + std::to_string(f + 2) + ": buttons=\n" +
                    std::to_string(f + 3) + ": mouse=100,100\n");
        m_nextFrame = f + 3;
    }
    // A new script from frame on: the held keys first (a new script starts with nothing held).
    void Load(uint64_t frame, const std::string& lines) {
        platform::HeadlessInputSource* source = m_input();
        ASSERT_NE(source, nullptr);
        std::string error;
        ASSERT_TRUE(source->LoadScript(std::to_string(frame) + ": key=" + heldKeys + "\n" + lines, &error)) << error;
    }

    static inline DemoPlayer* s_player = nullptr;
    std::function<platform::HeadlessInputSource*()> m_input;
    StoryCommand m_real[256] = {};
    Screen m_screen = None;
    uint64_t m_nSeen = 0;  // the watch's serial when the choice was last looked at
    int m_nWaitsSeen = 0;  // the watch's page waits counted so far
    int m_presses = 0;
    int m_boxes = 0;
    uint64_t m_nextFrame = 0;
};

}  // namespace demo_player
