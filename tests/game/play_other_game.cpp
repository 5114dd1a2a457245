// A game other than the demo, made by the test's own fixture, played through one route.
#include "tests/game/play_rows.h"
#include "tests/game/play_scenario.h"

namespace play {
namespace {

std::vector<Row> OtherGameRows() {
    return {
        Row("StartsOnItsOwnData", DataForm::None,
            {{Session().Capture({1}).Frames(60), {ExitsWith(0), Captured(1)}}},
            [](Machine& m) { InstallHarbour(m); }),
    };
}

class OtherGame : public ::testing::TestWithParam<Row> {};

TEST_P(OtherGame, Plays) { PlayRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Harbour, OtherGame, ::testing::ValuesIn(OtherGameRows()), RowName());

}  // namespace
}  // namespace play
