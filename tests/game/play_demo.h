// The demo as a player meets it: where its title menu, side buttons and yes/no answers
// lie on the screen, and the inputs that the rows share (a new game, reading on).
#pragma once

#include "tests/game/play_rows.h"

namespace play {
namespace demo {

// The demo's title menu: items 248 x 40, 48 apart, from its place in "config.xml".
constexpr int kMenuX = 520, kMenuY = 292;
enum TitleItem { kManual, kStart, kLoad, kSettings, kExtras, kQuit };
inline int ItemX() { return kMenuX + 124; }
inline int ItemY(int item) { return kMenuY + 48 * item + 20; }

// The menu bar's commands.
constexpr int kMenuExit = 40000, kMenuTitle = 40003, kMenuSave = 40010, kMenuLoad = 40011, kMenuMessageFastest = 40020;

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

}  // namespace demo
}  // namespace play
