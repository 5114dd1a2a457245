// The demo played through, one flow a row: what the player does (input script, dialog
// script, answers) and what the player then sees and keeps.
#include "tests/game/play_rows.h"

namespace play {
namespace {

std::vector<Row> FlowRows() {
    return {
        {"StartAndLeaveAtTheFrameLimit", DataForm::Archives,
         {{Session().Capture({1, 60}).Frames(120),
           {ExitsWith(0), Captured(1), Captured(60), Keeps("velm.ini"), Ini("velm", "FullScreen", "0")}}}},
    };
}

class Flow : public ::testing::TestWithParam<Row> {};

TEST_P(Flow, Plays) { PlayRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Demo, Flow, ::testing::ValuesIn(FlowRows()),
                         RowName());

}  // namespace
}  // namespace play
