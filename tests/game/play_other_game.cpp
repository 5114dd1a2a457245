// A game other than the demo, made by the test's own fixture, played through one route.
#include "tests/game/play_rows.h"
#include "tests/game/play_scenario.h"

namespace play {
namespace {

// Its title menu's items, from its own "config.xml".
int ItemX() { return kHarbourMenuX + 124; }
int ItemY(int item) { return kHarbourMenuY + 48 * item + 20; }
constexpr int kStart = 1, kQuit = 5;

void Install(Machine& m) { InstallHarbour(m); }

std::vector<Row> OtherGameRows() {
    return {
        // Its own logo (a BMP), then its title (a JPEG) whose menu lies where its
        // configuration puts it: the quit item there ends the game; the same place of the
        // demo's menu is only the picture.
        Row("LogoAndTitleMenuAtItsPlace", DataForm::None,
            {{Session(Input().Move(0, 400, 300)).Capture({64}).Frames(70), {ExitsWith(0), Brightness(64, 200, 255)}},
             {Session(PastTheLogo().Click(80, 644, 552).Click(100, ItemX(), ItemY(kQuit))).Capture({90, 400}).Frames(600),
              {ExitsWith(0), Captured(90), EndedBefore(400)}}},
            Install),
    };
}

class OtherGame : public ::testing::TestWithParam<Row> {};

TEST_P(OtherGame, Plays) { PlayRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Harbour, OtherGame, ::testing::ValuesIn(OtherGameRows()), RowName());

}  // namespace
}  // namespace play
