// The backlog screen: its lines and voice buttons as a table, and the screen headless:
// the thumb, the arrows with the input's auto-repeat, the drag and the wheel, the faces
// with the assertion for a voice without one, a face replaying its voice and a click
// beside stopping it.
#include "game/screens/backlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/input.h"
#include "tests/game/extras_fixture.h"

namespace {

using extras_fixture::Children;
using extras_fixture::PosOf;

std::u16string Repeat(char16_t unit, size_t count) { return std::u16string(count, unit); }

TEST(BacklogLayoutTest, LinesAndVoices) {
    struct Case {
        const char* what;
        std::deque<BacklogEntry> entries;
        std::vector<size_t> lengths;  // of every line
        std::vector<int> voiceLines;
    };
    const std::u16string hundred = Repeat(u'あ', 100);
    const Case cases[] = {
        {"empty backlog", {}, {}, {}},
        {"100 units: 46, 46, 8 and the empty line", {{hundred, u"A01"}}, {46, 46, 8, 0}, {0}},
        {"exactly 46 units: one line", {{Repeat(u'x', 46), u""}}, {46, 0}, {}},
        {"a line feed ends a line and is not kept", {{u"ab\ncde", u""}}, {2, 3, 0}, {}},
        {"an empty text still has its empty line", {{u"", u"A01"}}, {0}, {0}},
        {"voices stand at their entry's first line",
         {{hundred, u"A01"}, {u"x", u""}, {u"y", u"B02"}},
         {46, 46, 8, 0, 1, 0, 1, 0},
         {0, 6}},
    };
    for (const Case& c : cases) {
        const BacklogLayout layout = LayoutBacklog(c.entries);
        std::vector<size_t> lengths;
        for (const auto& line : layout.lines) lengths.push_back(line.size());
        EXPECT_EQ(lengths, c.lengths) << c.what;
        std::vector<int> voiceLines;
        for (const auto& v : layout.voices) voiceLines.push_back(v.line);
        EXPECT_EQ(voiceLines, c.voiceLines) << c.what;
    }
    // The table compares lengths only, so this checks the text itself: the second line starts
    // after the line feed, not on it.
    EXPECT_EQ(LayoutBacklog({{u"ab\ncd", u"A01"}}).lines[1], u"cd");
    // Twenty-five lines fit on the screen, so the greatest first line is the line count less 25
    // and never below 0: 25 lines give 0, 26 give 1.
    EXPECT_EQ(BacklogMaxFirstLine(0), 0);
    EXPECT_EQ(BacklogMaxFirstLine(25), 0);
    EXPECT_EQ(BacklogMaxFirstLine(26), 1);
}

// The colour SetUp paints title/backlogface.png with, so a pixel of this value on the shade shows
// that a face was drawn there.
constexpr uint32_t kFaceGreen = 0x00C000;

class BacklogScreenTest : public extras_fixture::ExtrasStage {
protected:
    void SetUp() override {
        ExtrasStage::SetUp();
        // The tone runs for seconds, far longer than the frames a test waits, so a voice that
        // falls silent was stopped and did not simply end.
        const std::vector<uint8_t> tone = ogg_fixture::Encode(ogg_fixture::Tone(2, 22050, 4 * 22050), 2, 22050);
        // Only 'A' is given a face. B01 has a sound in the archive but no face, which is the mix
        // the assertion test needs.
        const std::string config = "<config><system><backlog><face chr='A' number='1'/></backlog></system></config>";
        UseArchive({{"config.xml", std::vector<uint8_t>(config.begin(), config.end())},
                    {"title/backlogface.png", game_test::SolidPng(48, 96, 0, 0xC0, 0)},
                    {"voice/A01.ogg", tone},
                    {"voice/B01.ogg", tone}});
    }
    // n one-line entries: 2n lines.
    void OneLineEntries(int n) {
        for (int i = 0; i < n; ++i) Game().Run.BacklogList.push_back({u"x", u""});
    }
    // The thumb's top on this frame, -1 while the screen has none.
    int ThumbTop() {
        // The thumb is the fourth child, after shade, text and track. With three children there is
        // nothing to scroll, and before opening or after closing there are none, so both read as
        // -1.
        const std::vector<ssView*> views = Children(Game().Session.ScreenView);
        return views.size() == 4 ? PosOf(views[3]).y : -1;
    }
};

TEST_F(BacklogScreenTest, EmptyBacklogShowsNoThumbAndClosesOnEscape) {
    Script("5: key=Escape\n6: key=\n");
    size_t views = 0;
    // The largest count is kept because the views are gone again once the screen closes.
    Probe([&] { views = std::max(views, Children(Game().Session.ScreenView).size()); });
    ShowBacklog();
    EXPECT_EQ(views, 3u);  // shade, text, track
    EXPECT_TRUE(Children(Game().Session.ScreenView).empty());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(BacklogScreenTest, ThumbOnlyPastTwentyFiveLinesStartingAtTheBottom) {
    struct Case {
        int lines;
        int thumbAtOpen, thumbAfterUp;
    };
    for (const Case c : {Case{25, -1, -1}, Case{26, 532, 36}}) {
        Game().Run.BacklogList.clear();
        // One entry of lines - 1 text lines and its empty line.
        std::u16string text = u"a";
        // The loop adds lines - 2 pieces to the first "a", giving lines - 1 text lines. The
        // closing empty line makes up the count.
        for (int i = 1; i < c.lines - 1; ++i) text += u"\na";
        Game().Run.BacklogList.push_back({text, u""});
        ASSERT_EQ(LayoutBacklog(Game().Run.BacklogList).lines.size(), static_cast<size_t>(c.lines));
        Script(At(0, "key=") + At(4, "key=Up") + At(8, "key=") + At(12, "key=Escape") + At(13, "key="));
        std::vector<int> tops;
        Probe([&] { tops.push_back(ThumbTop()); });
        ShowBacklog();
        // The probe holds a reference to tops, which ends with this pass of the loop, so it is
        // removed first.
        Probe(nullptr);
        ASSERT_GE(tops.size(), 11u);
        // Sample 1 lies before the Up key of frame 4, sample 10 after its release and before
        // Escape.
        EXPECT_EQ(tops[1], c.thumbAtOpen) << c.lines;
        EXPECT_EQ(tops[10], c.thumbAfterUp) << c.lines;
    }
}

TEST_F(BacklogScreenTest, VoiceWithoutFaceAssertsYetItsFacePlaysAndAClickBesideStops) {
    Game().Run.BacklogList.push_back({u"none", u"B01"});  // lines 0, 1: no face for B
    Game().Run.BacklogList.push_back({u"face", u"A01"});  // lines 2, 3: cell 1
    // Answers the assertion's box, so that the screen carries on after it.
    boxes.SetAnswers("ignore");
    Script(
        "0: mouse=40,20\n3: buttons=L\n4: buttons=\n"
        "10: mouse=400,300\n11: buttons=L\n12: buttons=\n16: key=Escape\n17: key=\n");
    std::vector<bool> playing;
    uint32_t facePixel = 0, noFacePixel = 0;
    Probe([&] {
        // Recorded before the early return, so every frame adds one entry and the indexes below
        // keep matching the script's frames.
        playing.push_back(VoicePlaying());
        const std::vector<ssView*> views = Children(Game().Session.ScreenView);
        if (views.empty()) return;
        auto* shade = dynamic_cast<DxDraw::DxSurface*>(views[0]);
        facePixel = mess_fixture::PixelAt(shade, 40, 2 * 24 + 10);
        noFacePixel = mess_fixture::PixelAt(shade, 40, 10);
    });
    ShowBacklog();
    ASSERT_EQ(boxes.Shown().size(), 1u);  // one redraw: one box
    EXPECT_NE(boxes.Shown()[0].text.find(u"Assert(BackLog);"), std::u16string::npos);
    EXPECT_NE(boxes.Shown()[0].text.find(u"line 3573.  ボイス番号が規定外です"), std::u16string::npos);
    EXPECT_EQ(mess_fixture::Rgb(facePixel), kFaceGreen);
    EXPECT_EQ(mess_fixture::Rgb(noFacePixel), 0u);
    // The channel still names B01 after the stop, which shows that the click replayed the first
    // entry's voice and not A01.
    EXPECT_EQ(std::u16string(Game().Run.ChannelTrack[kVoiceChannel]), u"B01");
    ASSERT_GE(playing.size(), 14u);
    EXPECT_FALSE(playing[2]);
    EXPECT_TRUE(playing[6]) << "the face without a picture still plays its voice";
    EXPECT_TRUE(playing[10]);
    EXPECT_FALSE(playing[13]) << "a click beside the faces stops it";
    EXPECT_FALSE(VoicePlaying());
    EXPECT_TRUE(Children(Game().Session.ScreenView).empty());
}

TEST_F(BacklogScreenTest, HeldUpArrowScrollsAtTheInputsRepeatRate) {
    OneLineEntries(20);  // 40 lines: F from 15 down
    Script("0: mouse=700,25\n2: buttons=L\n60: buttons=\n64: key=Escape\n65: key=\n");
    int repeats = 0, moves = 0, last = 532;
    // A step is 496 / 15, about 33 pixels, so each scrolled line shows as a new thumb position.
    // The two counts can agree only while there are lines left: from F = 15, at most 15 moves.
    Probe([&] {
        if (InputState.m_uRepeat & IN_MOUSE_L) ++repeats;
        const int top = ThumbTop();
        if (top >= 0 && top != last) ++moves;
        last = top;
    });
    ShowBacklog();
    EXPECT_GE(repeats, 4);
    EXPECT_LT(repeats, 58 / 2) << "a held button repeats after a delay, then every few ticks";
    EXPECT_EQ(moves, repeats) << "one line per repeat tick";
}

TEST_F(BacklogScreenTest, DraggedThumbAndWheelMoveTheFirstLine) {
    OneLineEntries(20);  // M = 15
    // The press at y = 540 takes hold of the thumb, whose top is 532. The drag goes to y = 0,
    // above the track, and the thumb must stop at 36.
    Script(
        "0: mouse=700,540\n2: buttons=L\n6: mouse=700,0\n10: buttons=\n"
        "14: wheel=-120\n20: wheel=-120\n26: wheel=120\n30: key=Escape\n31: key=\n");
    std::vector<int> tops;
    Probe([&] { tops.push_back(ThumbTop()); });
    ShowBacklog();
    ASSERT_GE(tops.size(), 30u);
    EXPECT_EQ(tops[1], 532);
    EXPECT_EQ(tops[12], 36) << "dragged to the top: F = 0";
    EXPECT_EQ(tops[18], 69) << "F = 1: trunc(1 / 15 x 496 + 36)";
    // A wheel step of -120 goes one line down: F = 2 gives 2 / 15 x 496 + 36 = 102.1, cut to 102.
    // The step of +120 then returns to 69.
    EXPECT_EQ(tops[24], 102);
    EXPECT_EQ(tops[29], 69);
}

}  // namespace
