// A game other than the demo, made by the test's own fixture, played through one route.
#include "tests/dxdraw/picture_fixtures.h"
#include "tests/game/play/play_demo.h"
#include "tests/game/play/play_scenario.h"

namespace play {
namespace {

// Its title menu's items, at the place of its own "config.xml".
POINT Item(int item) { return MenuItem(POINT{kHarbourMenuX, kHarbourMenuY}, kItemPitch * item); }

void Install(Machine& m) { InstallHarbour(m); }

// The mean red, green and blue of w x h pixels, pixel(x, y) giving each as 0xRRGGBB.
template <typename Pixel>
std::vector<double> MeanColour(int w, int h, Pixel pixel) {
    std::vector<double> sum(3, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) sum[c] += pixel(x, y) >> (16 - 8 * c) & 255;
    for (double& v : sum) v /= static_cast<double>(w) * h;
    return sum;
}

// The rectangle of a captured frame at x, y shows the title sheet's rectangle at sheetX,
// sheetY (its colours on the average: the game's sheet is a JPEG of it).
Observation ShowsTitleSheet(Shot frame, int x, int y, int sheetX, int sheetY, int w, int h) {
    return Custom(frame.Text() + " at " + std::to_string(x) + "," + std::to_string(y) + " shows the title sheet at " +
                      std::to_string(sheetX) + "," + std::to_string(sheetY),
                  [=](Machine& m, const Outcome& out) {
                      const Frame& f = out.At(frame);
                      ASSERT_EQ(f.width, 800) << "frame not captured";
                      const std::string png = ReadText(m.Out("harbour") + "/title.png");
                      int width = 0, height = 0;
                      const std::vector<uint8_t> sheet = velm_test::DecodePngWithLibrary(
                          std::vector<uint8_t>(png.begin(), png.end()), &width, &height);
                      ASSERT_GE(height, sheetY + h) << "the demo's title sheet";
                      const std::vector<double> want = MeanColour(w, h, [&](int xx, int yy) {
                          const uint8_t* p = &sheet[(static_cast<size_t>(sheetY + yy) * width + sheetX + xx) * 4];
                          return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
                      });
                      const std::vector<double> got =
                          MeanColour(w, h, [&](int xx, int yy) { return f.At(x + xx, y + yy); });
                      for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 6.0) << "channel " << c;
                  });
}

// A new game: the first page waits for a click, the second brings the quay and the
// choice, whose first option (the sea) is clicked; the quay's page ends, the sea's page is
// clicked on, and the quiet ending leads back to the title. Each is captured where it waits.
Input ReadToTheSea() {
    return PastTheLogo()
        .When("title")
        .Click(Item(TI_START))
        .Hold("\"Left Ctrl\"")
        .When("page 2", 10)
        .Capture("harbour")
        .Click(kAway)
        .When("choice 2", 10)
        .Capture("quay")
        .Click(ChoiceOption(0))
        .When("page 3")
        .Click(kAway)
        .When("page 4", 10)
        .Capture("sea")
        .Click(kAway)
        .When("title", 10)
        .Capture("end")
        .Release()
        .Quit();
}

// One page of two messages with a voice line between them; no music in the story.
const char* kVoiceBetweenMessages =
    ".GRP BGX0000\n"
    "港に朝が来た。カモメの声が遠くに聞こえる。\n"
    "@N001\n"
    "【ナオ】\n"
    "「おはよう、#2。」\n"
    "\n"
    ".END1\n";
// From the click on the title's start item: the title's music ends within 0.3 s; the first
// message begins about 2.3 s later (after the picture's fade) and is typed for 0.7 s,
// when the second begins.
const Moment kStartClicked{"title", 2};
constexpr double kTitleOver = 0.32, kFirstMessageTyping = 2.72;

std::vector<Row> OtherGameRows() {
    return {
        // Its own logo (a BMP), then its title (a JPEG, in its colours) whose menu lies
        // where its configuration puts it: the quit item there lights up under the pointer
        // and ends the game; the same place of the demo's menu is only the picture.
        Row("LogoAndTitleMenuAtItsPlace", DataForm::None,
            {{Session(Input().Move(0, 400, 300)).Capture({64}).Frames(70), {ExitsWith(0), Brightness(64, 200, 255)}},
             {Session(PastTheLogo()
                          .When("title")
                          .Click(demo::TitleItem(TI_QUIT))
                          .After(3)
                          .Move(Item(TI_QUIT))
                          .After(5)
                          .Capture("title")
                          .After(10)
                          .Click(Item(TI_QUIT))
                          .After(300)
                          .Capture("late")),
              {ExitsWith(0), ShowsTitleSheet("title", 40, 110, 40, 110, 310, 100),
               ShowsTitleSheet("title", 500, 40, 500, 40, 300, 200),
               ShowsTitleSheet("title", kHarbourMenuX, kHarbourMenuY, 0, 608, kItemWidth, kItemHeight),
               ShowsTitleSheet("title", kHarbourMenuX, kHarbourMenuY + kItemPitch * TI_QUIT, 0, 1136, kItemWidth,
                               kItemHeight),
               EndedBefore("late")}}},
            Install),
        // One way through: the harbour (JPEG), the quay (TIFF) with its question, the sea
        // (BMP) chosen, the quiet ending and the title again.
        Row("ToTheSea", DataForm::None,
            {{Session(ReadToTheSea()),
              {ExitsWith(0), Colour("harbour", 100, 100, 0x2050a0), Colour("quay", 100, 100, 0xc08020),
               Colour("sea", 100, 100, 0x10a060), Differ("sea", "end", 0.3), Keeps("save00.dat")}}},
            Install),
        // A voice line between two messages of a page is heard once, with the second
        // message: not at both (started again) and not at neither.
        Row("AVoiceBetweenTwoMessagesIsHeardOnce", DataForm::None,
            {{Session(PastTheLogo().When("title").Click(Item(TI_START)).After(420).Quit()).WithSound(),
              {ExitsWith(0), HeardOnceFor(kTitleOver, kFirstMessageTyping, kHarbourVoiceSeconds, kStartClicked)}}},
            [](Machine& m) { InstallHarbour(m, kVoiceBetweenMessages); }),
    };
}

class OtherGame : public ::testing::TestWithParam<Row> {};

TEST_P(OtherGame, Plays) { PlayRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Harbour, OtherGame, ::testing::ValuesIn(OtherGameRows()), RowName());

}  // namespace
}  // namespace play
