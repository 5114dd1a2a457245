// The demo as a player meets it: where its title menu, side buttons and yes/no answers
// lie on the screen, and the inputs that the rows share (a new game, reading on).
#pragma once

#include "tests/game/play/play_rows.h"

namespace play {
namespace demo {

// The demo's title menu: items 248 x 40, 48 apart, from its place in "config.xml".
constexpr int kMenuX = 520, kMenuY = 292;
enum TitleItem { kManual, kStart, kLoad, kSettings, kExtras, kQuit };
inline int ItemX() { return kMenuX + 124; }
inline int ItemY(int item) { return kMenuY + 48 * item + 20; }

// The menu bar's commands.
constexpr int kMenuExit = 40000, kMenuTitle = 40003, kMenuSave = 40010, kMenuLoad = 40011, kMenuMessageFastest = 40020;
constexpr int kMenuDebug = 40013;
constexpr int kMenuSoundSettings = 40027, kMenuSystemSettings = 40028, kMenuHeroName = 40029;

constexpr int kTitleShown = 60;  // the title has faded in after PastTheLogo

// Holds Ctrl (no character waits) and presses Return every 8 frames from `from` to `to`:
// a reader who reads fast and moves on at every page end.
inline Input ReadOn(Input in, int from, int to) {
    for (int f = from; f < to; f += 8) in.Line(f, "key=\"Left Ctrl\",Return").Line(f + 2, "key=\"Left Ctrl\"");
    return in.Line(to, "key=");
}

// The message window's side buttons (window at y 400; buttons at x 752, from y 40, 24 high).
enum SideButton { kBacklog, kSkip, kAuto, kQuickSave, kQuickLoad };
constexpr int kButtonX = 776;
inline int ButtonY(int button) { return 452 + 24 * button; }

// Past the logo, the title's start item at frame 80.
inline Input NewGame() { return PastTheLogo().Click(80, ItemX(), ItemY(kStart)); }

// A new game read on fast to its fourth page (the hero meets 灯), which waits from
// about frame 420 on.
inline Input ToTheFourthPage() { return ReadOn(NewGame(), 100, 400); }
constexpr int kFourthPage = 500;
// The picture above the message window.
constexpr int kSceneH = 400;

// The drawn yes/no box's answers on screen.
constexpr int kYesX = 330, kNoX = 440, kAnswerY = 210;

// The places a reader clicks to take a way through the story: a choice's option i lies
// at (400, 168 + 42 i); the route cards A, B, C, D at x 121, 307, 493, 679 (y 347),
// and the two-route cards AB and CD cover A and B, C and D.
struct Place {
    int x, y;
};
inline Place ChoiceOption(int i) { return {400, 168 + 42 * i}; }
inline Place RouteCard(char route) { return {121 + 186 * (route - 'A'), 347}; }

// A stretch of reading: up to frame `until`, clicks go to these places in turn.
struct Reading {
    int until;
    std::vector<Place> places;
};

// A new game read through with Ctrl held, clicking every 4 frames at the places of each
// stretch in turn: each page goes on at any click, and each choice takes the option that
// one of the places lies on. After the ending the title comes back, where the places hit
// no item.
inline Input ReadThrough(const std::vector<Reading>& stretches) {
    Input in = NewGame();
    in.Line(100, "key=\"Left Ctrl\"");
    int f = 104;
    for (const Reading& r : stretches) {
        for (size_t k = 0; f < r.until; f += 4, ++k) in.Click(f, r.places[k % r.places.size()].x, r.places[k % r.places.size()].y);
    }
    return in.Line(f, "key=");
}

// The extras menu's CG album (page 1 captured at frame 140) and, after leaving it with a
// right click, its scene replay (captured at frame 210).
inline Input AlbumThenReplay() {
    return PastTheLogo()
        .Click(80, ItemX(), ItemY(kExtras))
        .Click(110, ItemX(), kMenuY + 20)
        .Click(150, 400, 300, "R")
        .Click(180, ItemX(), kMenuY + 48 + 20);
}
constexpr int kAlbumShown = 140, kReplayShown = 210;
// The cells of the first page of each, left to right: EV1, EV2, EV3; SCENE01..SCENE03.
inline int CellX(int i) { return 95 + 235 * i; }
constexpr int kCellY = 170, kCellW = 140, kCellH = 105;

}  // namespace demo
}  // namespace play
