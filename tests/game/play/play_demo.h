// The demo as a player meets it: where its menus, buttons, options and answers lie on the
// screen (from the game's headers and the demo's "config.xml"), the page ends that wait on
// its ways through the story, and the inputs that the rows share (a new game, reading on).
#pragma once

#include <string>
#include <vector>

#include "app/winapp.h"
#include "game/screens/manual.h"
#include "game/screens/save_dialog.h"
#include "game/screens/settings_dialogs.h"
#include "game/screens/settings_menu.h"
#include "game/screens/yes_no_box.h"
#include "game/story/choices.h"
#include "game/story/debug_window.h"
#include "game/title/extras.h"
#include "game/title/item_menu.h"
#include "game/title/title.h"
#include "game/window/mess_window.h"
#include "tests/demo_places.h"
#include "tests/game/play/play_rows.h"

namespace play {

using velm_test::Centre;
using velm_test::MenuItem;

// A side button of the story's message window.
inline POINT SideButton(int button) { return Centre(MessageWindow::ButtonScreenRect(button)); }
// An option of a choice (one narrower than the band, as every option of the rows is).
inline POINT ChoiceOption(int index) { return Centre(ChoiceBandRect(index)); }
// A card of the route screen by its letters: "A" to "D", "AB", "CD" (judge keys 1 to 6).
inline RECT RouteCardRect(const std::string& card) {
    const char* const cards[] = {"A", "B", "C", "D", "AB", "CD"};
    for (int key = 0; key < 6; ++key)
        if (card == cards[key]) return kRouteOptions[key].hit;
    ADD_FAILURE() << "no route card " << card;
    return RECT{0, 0, 0, 0};
}
inline POINT RouteCard(const std::string& card) { return Centre(RouteCardRect(card)); }
// "はい" (yes) or "いいえ" of the drawn yes/no box: half a cell into the answer.
inline POINT Answer(bool yes) {
    const YesNoAnswer& a = kYesNoAnswers[yes ? 0 : 1];
    return POINT{a.screenX + 8, (a.screenTop + a.screenBottom) / 2};
}
inline POINT ManualButton(int button) {
    const ButtonSpec& b = kManualButtons[button];
    return Centre(RECT{b.x, b.y, b.x + kManualButtonHit, b.y + kManualButtonHit});
}

// The dialog script line for a template: its number, then the actions.
inline std::string DialogLine(int dialog, const std::string& actions) {
    return std::to_string(dialog) + ": " + actions + "\n";
}

// The page ends that wait, and the choices, on a way through the story: at each state in
// turn a click at its place (at page ends, anywhere but the side buttons).
struct Step {
    std::string state;
    POINT at;
};
constexpr POINT kAway{400, 300};
inline std::vector<Step> Pages(std::initializer_list<int> pages) {
    std::vector<Step> steps;
    for (int page : pages) steps.push_back({"page " + std::to_string(page), kAway});
    return steps;
}
inline std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Each step's click, as soon after the game shows it as a new press can be.
inline Input Follow(Input in, const std::vector<Step>& steps) {
    for (const Step& step : steps) in.When(step.state).Click(step.at);
    return in;
}

namespace demo {

using velm_test::DemoConfigNumbers;

// The title menu's top left, and its items, the extras menu's and the settings menu's.
inline POINT MenuPlace() { return velm_test::DemoMenuPlace(); }
inline POINT TitleItem(int item) { return MenuItem(MenuPlace(), kItemPitch * item); }
inline POINT ExtrasItem(int item) { return MenuItem(MenuPlace(), kExtrasSheet[item].offsetY); }
inline POINT SettingsItem(int item) { return MenuItem(MenuPlace(), kSettingsMenuItemY[item]); }

// A place of the album ("cgalbum") or the replay ("sceneplay"): an entry of its first page,
// and its buttons (prev, next, exit: x, y, width, height first).
inline POINT Cell(const std::string& screen, int entry) {
    const std::vector<int> pos = DemoConfigNumbers(screen, "pos", entry + 1);
    const std::vector<int> w = DemoConfigNumbers(screen, "width"), h = DemoConfigNumbers(screen, "height");
    if (pos.size() < 2 || w.empty() || h.empty()) return POINT{0, 0};
    return Centre(RECT{pos[0], pos[1], pos[0] + w[0], pos[1] + h[0]});
}
inline RECT CellRect(const std::string& screen, int entry) {
    const POINT c = Cell(screen, entry);
    const int w = DemoConfigNumbers(screen, "width")[0], h = DemoConfigNumbers(screen, "height")[0];
    return RECT{c.x - w / 2, c.y - h / 2, c.x - w / 2 + w, c.y - h / 2 + h};
}
inline POINT AlbumButton(const std::string& screen, const std::string& button) {
    const std::vector<int> b = DemoConfigNumbers(screen, button);
    return b.size() >= 4 ? Centre(RECT{b[0], b[1], b[0] + b[2], b[1] + b[3]}) : POINT{0, 0};
}

// The picture above the message window.
constexpr int kSceneH = 400;

// The page ends that wait from a new game to the first choice (the hero meets 灯 at page 7,
// "the fourth page" of the rows), and the choice's three options.
inline std::vector<Step> ToTheChoice() { return Pages({3, 4, 5, 6, 7, 8, 9, 10, 11, 13}); }
constexpr int kFourthPage = 7;

// Past the logo, the title's start item (with the prologue read, the question follows).
inline Input NewGame(Input in = PastTheLogo()) { return in.When("title").Click(TitleItem(TI_START)); }

// Ctrl held from the story on (no typing waits) and a click at each page end before page:
// a reader who reads fast and moves on at once. The keys go up when page waits.
inline Input ReadOnTo(Input in, int page) {
    std::vector<Step> steps;
    for (const Step& step : ToTheChoice()) {
        if (step.state == "page " + std::to_string(page)) break;
        steps.push_back(step);
    }
    return Follow(in.Hold("\"Left Ctrl\""), steps).When("page " + std::to_string(page), 0).Release();
}

// A new game read on fast to its fourth page, captured as "fourth" in its wait.
inline Input ToTheFourthPage(Input in = PastTheLogo()) {
    return ReadOnTo(NewGame(std::move(in)), kFourthPage).After(5).Capture("fourth");
}

// The ways through the story from the first choice on, to 灯's, 詩織's and the quiet
// ending: the choice, the two route screens (choice 4 and choice 3, or 2 with AB and CD),
// 詩織's question, and the three pictures of the ending roll (clicked through).
inline std::vector<Step> EndingRoll() { return {{"ending", kAway}, {"ending", kAway}, {"ending", kAway}}; }
inline std::vector<Step> Take(const std::string& choice, POINT at) { return {{choice, at}}; }
inline std::vector<Step> ToAkarisEnding() {
    return ToTheChoice() + Take("choice 3", ChoiceOption(0)) + Pages({14, 16, 17, 18, 19, 20, 33, 34, 37, 38}) +
           Take("choice 4", RouteCard("A")) + Pages({40, 46, 47}) + Take("choice 3", RouteCard("AB")) +
           Pages({50, 51, 52, 61, 62}) + EndingRoll();
}
inline std::vector<Step> ToShiorisEnding() {
    return ToTheChoice() + Take("choice 3", ChoiceOption(1)) + Pages({21, 23, 24, 25, 26, 27, 33, 34, 37, 38}) +
           Take("choice 4", RouteCard("B")) + Pages({42, 46, 47}) + Take("choice 3", RouteCard("AB")) +
           Pages({54, 55}) + Take("choice 2", ChoiceOption(0)) + Pages({56, 63, 64}) + EndingRoll();
}
inline std::vector<Step> ToTheQuietEnding() {
    return ToTheChoice() + Take("choice 3", ChoiceOption(2)) + Pages({28, 29}) + Take("choice 1", ChoiceOption(0)) +
           Pages({30, 33, 34, 37, 38}) + Take("choice 4", RouteCard("C")) + Pages({44, 46, 47}) +
           Take("choice 3", RouteCard("CD")) + Pages({59, 60});
}

// A new game read through one way with Ctrl held; the title comes back after the ending.
inline Input ReadThrough(const std::vector<Step>& way) {
    return Follow(NewGame().Hold("\"Left Ctrl\""), way).When("title", 0).Release();
}

// The title's extras item, then an item of the extras menu.
inline Input ToTheExtras(int item, Input in = PastTheLogo()) {
    return in.When("title").Click(TitleItem(TI_EXTRAS)).When("title").Click(ExtrasItem(item));
}

// The extras menu's CG album, its first page captured as "album"; left with a right click,
// then its scene replay, its first page captured as "replay".
inline Input AlbumThenReplay() {
    return ToTheExtras(EI_ALBUM)
        .When("album", 10)
        .Capture("album")
        .After(5)
        .Click(kAway, "R")
        .When("title")
        .Click(ExtrasItem(EI_REPLAY))
        .When("replay", 10)
        .Capture("replay");
}

}  // namespace demo
}  // namespace play
