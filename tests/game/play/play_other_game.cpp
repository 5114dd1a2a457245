// A game other than the demo, made by the test's own fixture, played through one route.
#include "tests/dxdraw/picture_fixtures.h"
#include "tests/game/play/play_rows.h"
#include "tests/game/play/play_scenario.h"

namespace play {
namespace {

// Its title menu's items, from its own "config.xml".
int ItemX() { return kHarbourMenuX + 124; }
int ItemY(int item) { return kHarbourMenuY + 48 * item + 20; }
constexpr int kStart = 1, kQuit = 5;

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
Observation ShowsTitleSheet(int frame, int x, int y, int sheetX, int sheetY, int w, int h) {
    return Custom("frame " + std::to_string(frame) + " at " + std::to_string(x) + "," + std::to_string(y) +
                      " shows the title sheet at " + std::to_string(sheetX) + "," + std::to_string(sheetY),
                  [=](Machine& m, const Outcome& out) {
                      const Frame& f = out.At(frame);
                      ASSERT_EQ(f.width, 800) << "frame not captured";
                      const std::string png = ReadText(m.Out("harbour") + "/title.png");
                      int width = 0, height = 0;
                      const std::vector<uint8_t> sheet =
                          velm_test::DecodePngWithLibrary(std::vector<uint8_t>(png.begin(), png.end()), &width, &height);
                      ASSERT_GE(height, sheetY + h) << "the demo's title sheet";
                      const std::vector<double> want = MeanColour(w, h, [&](int xx, int yy) {
                          const uint8_t* p = &sheet[(static_cast<size_t>(sheetY + yy) * width + sheetX + xx) * 4];
                          return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
                      });
                      const std::vector<double> got = MeanColour(w, h, [&](int xx, int yy) { return f.At(x + xx, y + yy); });
                      for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 6.0) << "channel " << c;
                  });
}

// A new game: the first page waits for a click, the second brings the quay and the
// choice, whose first option (the sea) is clicked; the sea's page is clicked on.
Input ReadToTheSea() {
    Input in = PastTheLogo();
    in.Click(80, ItemX(), ItemY(kStart)).Line(100, "key=\"Left Ctrl\"");
    for (int f = 300; f < 900; f += 100) in.Click(f, 400, 168);
    return in.Line(900, "key=");
}
constexpr int kHarbourFrame = 290, kQuayFrame = 390, kSeaFrame = 590, kEndFrame = 1000;

// One page of two messages with a voice line between them; no music in the story.
const char* kVoiceBetweenMessages =
    ".GRP BGX0000\n"
    "港に朝が来た。カモメの声が遠くに聞こえる。\n"
    "@N001\n"
    "【ナオ】\n"
    "「おはよう、#2。」\n"
    "\n"
    ".END1\n";
// The title's music ends at about 1.55 s; the first message begins at about 3.6 s (after
// the picture's fade) and is typed until about 4.3 s, when the second begins.
constexpr double kTitleOver = 1.6, kFirstMessageTyping = 4.0;

std::vector<Row> OtherGameRows() {
    return {
        // Its own logo (a BMP), then its title (a JPEG, in its colours) whose menu lies
        // where its configuration puts it: the quit item there lights up under the pointer
        // and ends the game; the same place of the demo's menu is only the picture.
        Row("LogoAndTitleMenuAtItsPlace", DataForm::None,
            {{Session(Input().Move(0, 400, 300)).Capture({64}).Frames(70), {ExitsWith(0), Brightness(64, 200, 255)}},
             {Session(PastTheLogo().Click(80, 644, 552).Move(85, ItemX(), ItemY(kQuit)).Click(100, ItemX(), ItemY(kQuit)))
                  .Capture({90, 400})
                  .Frames(600),
              {ExitsWith(0), ShowsTitleSheet(90, 40, 110, 40, 110, 310, 100),
               ShowsTitleSheet(90, 500, 40, 500, 40, 300, 200),
               ShowsTitleSheet(90, kHarbourMenuX, kHarbourMenuY, 0, 608, 248, 40),
               ShowsTitleSheet(90, kHarbourMenuX, kHarbourMenuY + 48 * kQuit, 0, 1136, 248, 40), EndedBefore(400)}}},
            Install),
        // One way through: the harbour (JPEG), the quay (TIFF) with its question, the sea
        // (BMP) chosen, the quiet ending and the title again.
        Row("ToTheSea", DataForm::None,
            {{Session(ReadToTheSea()).Capture({kHarbourFrame, kQuayFrame, kSeaFrame, kEndFrame}).Frames(kEndFrame + 10),
              {ExitsWith(0), Colour(kHarbourFrame, 100, 100, 0x2050a0), Colour(kQuayFrame, 100, 100, 0xc08020),
               Colour(kSeaFrame, 100, 100, 0x10a060), Differ(kSeaFrame, kEndFrame, 0.3), Keeps("save00.dat")}}},
            Install),
        // A voice line between two messages of a page is heard once, with the second
        // message: not at both (started again) and not at neither.
        Row("AVoiceBetweenTwoMessagesIsHeardOnce", DataForm::None,
            {{Session(PastTheLogo().Click(80, ItemX(), ItemY(kStart))).Frames(500).WithSound(),
              {ExitsWith(0), HeardOnceFor(kTitleOver, kFirstMessageTyping, kHarbourVoiceSeconds)}}},
            [](Machine& m) { InstallHarbour(m, kVoiceBetweenMessages); }),
    };
}

class OtherGame : public ::testing::TestWithParam<Row> {};

TEST_P(OtherGame, Plays) { PlayRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Harbour, OtherGame, ::testing::ValuesIn(OtherGameRows()), RowName());

}  // namespace
}  // namespace play
