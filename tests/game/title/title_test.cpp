// The screens before the story on a headless screen: the brand logo's fades and hold
// under clicks, the title menu's hover and choices (the prologue question, the extras
// menu and back, menu requests), and the drawn yes/no box.
#include "game/title/title.h"
#include "game/title/logo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/options.h"
#include "dxdraw/view.h"
#include "game/data/save_slots.h"
#include "game/screens/yes_no_box.h"
#include "game/state/game_state.h"
#include "lib/act.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "tests/game/game_fixture.h"
#include "tests/game/mess_fixture.h"
#include "tests/test_files.h"

namespace {

using mess_fixture::Rgb;

// SetUp passes these to the game as the menu's place, and ItemAt and ItemPixel are computed from
// them, so input and checks move together.
constexpr int kMenuX = 500, kMenuY = 200;
constexpr uint32_t kBackground = 0x204060;
// Pure green: the box tests read the green channel for the box and the blue one for white text on
// it.
constexpr uint32_t kBoxColour = 0x00FF00;
// The sheet's colour for a title item (0..5) or an extras item (6..8), normal or lit.
uint32_t ItemColour(int item, bool lit) { return 0x100000u * static_cast<uint32_t>(item + 1) + (lit ? 0xC0 : 0x30); }

// The title sheet: the background, the title items' frames in column 0 and the extras
// items' frames in column 512, each frame one colour.
std::vector<uint8_t> TitleSheet() {
    // The height is that of the lowest frames: 896 + 48 * 5 + 40 = 1176, where the extras' 1136 +
    // 40 ends as well.
    const int width = 800, height = 1176;
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0);
    // There is no clipping, so each rectangle has to lie inside the sheet.
    auto fill = [&](int x, int y, int w, int h, uint32_t c) {
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) pixels[static_cast<size_t>(yy * width + xx)] = c;
    };
    fill(0, 0, 800, 600, kBackground);
    // Frames are 40 high and 48 apart, with the lit ones 288 below the normal ones: item 2 is at
    // 704 and lit at 992.
    for (int i = 0; i < 6; ++i) {
        fill(0, 608 + 48 * i, 248, 40, ItemColour(i, false));
        fill(0, 896 + 48 * i, 248, 40, ItemColour(i, true));
    }
    // Rows 0, 1 and 5 of the same spacing: 848 is 608 + 240 and 1136 is 896 + 240. The third
    // extras item thus has the offset of the title's quit item.
    const int extrasNormal[3] = {608, 656, 848}, extrasLit[3] = {896, 944, 1136};
    for (int i = 0; i < 3; ++i) {
        fill(512, extrasNormal[i], 248, 40, ItemColour(6 + i, false));
        fill(512, extrasLit[i], 248, 40, ItemColour(6 + i, true));
    }
    velm_test::PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colorType = PNG_COLOR_TYPE_RGBA;
    // One row of bytes per line, four to a pixel to match the RGBA type. Alpha is 255 throughout,
    // so parts left unpainted are opaque black.
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixels[static_cast<size_t>(y * width + x)];
            rows[static_cast<size_t>(y)].insert(rows[static_cast<size_t>(y)].end(),
                                                {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
        }
    return velm_test::EncodePng(picture, rows);
}

// A task run after every frame's drawing that hands the frame's number to a function.
class FrameProbe {
public:
    // The task keeps a pointer to this object, which is why a probe can't be copied.
    explicit FrameProbe(std::function<void(int)> each) : m_fnEach(std::move(each)) {
        m_pTask = MakeACT(&FrameProbe::Callback, this);
        AttachACT(15, m_pTask);
    }
    // Frees the task before the function it calls goes. Declare the variables a probe's function
    // refers to before the probe, so that they are destroyed after it.
    ~FrameProbe() { FreeACT(m_pTask); }
    FrameProbe(const FrameProbe&) = delete;
    FrameProbe& operator=(const FrameProbe&) = delete;

private:
    static int Callback(ACT* node, unsigned message, ACT*, void*) {
        // Other messages to the task are passed over, so the count rises with the end of a run
        // alone.
        if (message != ACTM_RUN_END) return 0;
        auto* probe = static_cast<FrameProbe*>(node->m_pData);
        // A screen that never ends fails its test instead of hanging it.
        if (probe->m_nFrame > 3000) QuitRequested = 1;
        // The first call gets 0, which lets tests compare the number with the frames in their
        // input scripts.
        probe->m_fnEach(probe->m_nFrame++);
        return 0;
    }
    std::function<void(int)> m_fnEach;
    ACT* m_pTask;
    int m_nFrame = 0;
};

// Each test writes its input by frame, starts a FrameProbe to read pixels and then calls the
// screen, which returns when it ends. Checks on the picture therefore work on values the probe
// saved.
class TitleTest : public mess_fixture::HeadlessStage {
protected:
    void SetUp() override {
        HeadlessStage::SetUp();
        // The logo is plain white, so any colour byte read from the screen over black is its fade
        // level.
        archive = game_test::MakeArchive("title.dpk", {{"brand.png", game_test::SolidPng(800, 600, 255, 255, 255)},
                                                       {"title/title.png", TitleSheet()}});
        ASSERT_TRUE(archive);
        // The part of the parts picture that the yes/no box is drawn from; the tests look for its
        // colour on the screen.
        RECT box{72, 240, 656, 322};
        parts->Fill(&box, kBoxColour, 255);
        // The session gets plain pointers here; the ComPtr member keeps the archive alive for the
        // test.
        Game().Session.ScriptArchive = archive.Get();
        Game().Session.ScreenView = screen;
        Game().Session.PartsPicture = parts.Get();
        Game().Config.TitleMenuPos[0] = kMenuX;
        Game().Config.TitleMenuPos[1] = kMenuY;
        // Message boxes are recorded here instead of shown, so a test can also prove that none was
        // asked for.
        platform::SetMessageBoxHost(&boxes);
    }
    void TearDown() override {
        // The host is a member of this fixture, so it is taken off before it goes.
        platform::SetMessageBoxHost(nullptr);
        HeadlessStage::TearDown();
    }
    // The middle of title item i on the screen (extras items: offsets 0, 48, 240).
    static std::string ItemAt(int offsetY) {
        // An item is 248x40, so 100 across and 20 down is inside it: offset 96 gives (600,316).
        return "mouse=" + std::to_string(kMenuX + 100) + "," + std::to_string(kMenuY + offsetY + 20);
    }
    uint32_t Pixel(int x, int y) const { return Rgb(ScreenPixel(x, y)); }
    // Reads the point ItemAt aims at, so the pixel tells which item is there and whether it is
    // lit.
    uint32_t ItemPixel(int offsetY) const { return Pixel(kMenuX + 100, kMenuY + offsetY + 20); }
    // Whether any child is still on the screen view.
    bool ScreenEmpty() const { return screen->GetFirstChild() == nullptr; }

    ComPtr<IArchive> archive;
    platform::HeadlessMessageBoxHost boxes;
};

// --- The brand logo. ---

TEST_F(TitleTest, BrandLogoFadesHoldsAndFadesUnderClicks) {
    // The holding time of 5000 ms is 312.5 frames of 16 ms, hence a range. A click in the fade in
    // jumps to full level on the next frame, one in the hold starts the fade out, and one in the
    // fade out ends the screen at once: the press at frame 400 leaves 401 frames, 0 to 400.
    struct Case {
        const char* name;
        std::string input;
        // Untouched, the levels 0 to 252 in steps of 4 take frames 0 to 63, so 255 comes at frame
        // 64.
        int fullFrame;  // the first frame at full level
        int minFrames, maxFrames;
    };
    // Untouched: 65 frames in (0, 4, ..., 252, 255), 5000 ms at 16 ms a frame, 65 out.
    const Case cases[] = {
        {"click while fading in", "10: buttons=L\n11: buttons=\n", 11, 11 + 312 + 65, 11 + 314 + 65},
        {"click while holding", "100: buttons=L\n101: buttons=\n", 64, 101 + 65, 101 + 66},
        {"click while fading out", "400: buttons=L\n401: buttons=\n", 64, 401, 401},
        {"untouched", "", 64, 65 + 312 + 65, 65 + 314 + 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a fresh stage.
        TearDown();
        SetUp();
        Script("0: mouse=400,300\n" + c.input);
        std::vector<uint32_t> levels;
        {
            // One entry a frame, so the size of the list is also the length of the screen in
            // frames. The block ends the probe before the list is judged.
            FrameProbe probe([&](int) { levels.push_back(Pixel(400, 300) & 0xFF); });
            ShowBrandLogo();
        }
        // The least length is above fullFrame in each case, so the lookups below stay in the list.
        ASSERT_GE(static_cast<int>(levels.size()), c.minFrames);
        EXPECT_LE(static_cast<int>(levels.size()), c.maxFrames);
        EXPECT_EQ(levels[0], 0u);
        EXPECT_LT(levels[static_cast<size_t>(c.fullFrame) - 1], 252u);
        // 254 is accepted as full level, which leaves room for rounding in the blend.
        EXPECT_GE(levels[static_cast<size_t>(c.fullFrame)], 254u);
        EXPECT_TRUE(ScreenEmpty());
    }
}

// --- The title menu. ---

TEST_F(TitleTest, HoverLightsTheItemUnderThePointerAndQuitEndsWithZero) {
    // An offset divided by 48 is the item's number: 96 is item 2, 144 item 3 and 240 item 5, quit.
    Script("0: " + ItemAt(96) + "\n30: " + ItemAt(144) + "\n40: buttons=R\n41: buttons=\n50: " + ItemAt(240) +
           "\n52: buttons=L\n53: buttons=\n");
    std::vector<uint32_t> at20(3), at35(3), afterRight;
    FrameProbe probe([&](int frame) {
        if (frame == 20) at20 = {ItemPixel(96), ItemPixel(144), Pixel(10, 10)};
        if (frame == 35) at35 = {ItemPixel(96), ItemPixel(144), Pixel(10, 10)};
        if (frame == 45) afterRight = {ItemPixel(144)};
    });
    EXPECT_EQ(ShowTitleScreen(), 0);
    // The third pixel lies away from the menu and shows that hovering leaves the background alone.
    EXPECT_EQ(at20, (std::vector<uint32_t>{ItemColour(2, true), ItemColour(3, false), kBackground}));
    EXPECT_EQ(at35, (std::vector<uint32_t>{ItemColour(2, false), ItemColour(3, true), kBackground}));
    EXPECT_EQ(afterRight, std::vector<uint32_t>{ItemColour(3, true)}) << "a right click does nothing";
    EXPECT_TRUE(ScreenEmpty());
}

TEST_F(TitleTest, TheTitleFadesInAndOutInSixteenFrames) {
    Script("0: " + ItemAt(240) + "\n30: buttons=L\n31: buttons=\n");
    std::vector<uint32_t> background;
    // (10,10) is clear of the items, so its blue byte follows the fade of the background, up to
    // 0x60.
    FrameProbe probe([&](int) { background.push_back(Pixel(10, 10) & 0xFF); });
    EXPECT_EQ(ShowTitleScreen(), 0);
    // The press comes at frame 30, so frames 0 to 30 make 31, and 16 frames of fading bring the
    // total to 47.
    ASSERT_GE(background.size(), 31u + 16u);
    EXPECT_EQ(background[0], 0u);
    // The full value is 96: frame 14 must still be under 92, frame 15 at least 95 and frame 16
    // exact.
    EXPECT_LT(background[14], (kBackground & 0xFF) - 4);
    EXPECT_GE(background[15], (kBackground & 0xFF) - 1);
    EXPECT_EQ(background[16], kBackground & 0xFF);
    EXPECT_EQ(background.back(), 0u);
    EXPECT_EQ(background.size(), 31u + 16u) << "16 frames out after the click's frame";
}

TEST_F(TitleTest, ANewGameAsksAboutThePrologueOnlyOnceItWasSeen) {
    struct Case {
        const char* name;
        bool seen;
        // Empty when no question is expected; otherwise a point on yes (x 310) or on no (x 410).
        std::string answerAt;  // where the box is clicked
        int skip;
        size_t questions;
    };
    const Case cases[] = {
        {"never seen", false, "", 0, 0},
        {"seen, yes", true, "mouse=310,200", 1, 1},
        {"seen, no", true, "mouse=410,200", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stage keeps the page marked as read and the earlier answer out of the next case,
        // and starts the frames again.
        TearDown();
        SetUp();
        if (c.seen) SetPageRead(kPrologueSeenPage);
        std::vector<std::string> log;
        std::string script = "0: " + ItemAt(48) + "\n20: buttons=L\n21: buttons=\n";
        // The second click is scripted just for the cases with a question, at frame 40, after the
        // probe has looked for the box at 35.
        if (!c.answerAt.empty()) script += "30: " + c.answerAt + "\n40: buttons=L\n41: buttons=\n";
        Script(script);
        int boxesSeen = 0;
        FrameProbe probe([&](int frame) {
            // The background's green there is 0x40, under the limit of 0x80, so passing it takes
            // the green of the box.
            if (frame == 35 && (Pixel(110, 150) >> 8 & 0xFF) > 0x80) ++boxesSeen;
        });
        // A new game starts whichever answer is given; the answer shows in PrologueSkip alone.
        EXPECT_EQ(ShowTitleScreen(), 1);
        EXPECT_EQ(Game().Modes.PrologueSkip, c.skip);
        EXPECT_EQ(static_cast<size_t>(boxesSeen), c.questions);
        EXPECT_TRUE(ScreenEmpty());
    }
}

TEST_F(TitleTest, TheExtrasMenuGoesBackOnARightClick) {
    // Extras (item 4), then a right click back, then quit.
    Script("0: " + ItemAt(192) + "\n20: buttons=L\n21: buttons=\n30: " + ItemAt(48) +
           "\n40: buttons=R\n41: buttons=\n" + "50: " + ItemAt(240) + "\n60: buttons=L\n61: buttons=\n");
    // Items of both menus share places, so the tests tell the menus apart by colour: at offset 240
    // lies extras item 8 or title item 5.
    std::vector<uint32_t> inExtras, afterBack;
    FrameProbe probe([&](int frame) {
        if (frame == 35) inExtras = {ItemPixel(0), ItemPixel(48), ItemPixel(240), ItemPixel(96)};
        if (frame == 55) afterBack = {ItemPixel(0), ItemPixel(240)};
    });
    EXPECT_EQ(ShowTitleScreen(), 0);
    // The album item normal, the replay item under the pointer, back where quit lies, the
    // title's load item hidden over the background.
    EXPECT_EQ(inExtras,
              (std::vector<uint32_t>{ItemColour(6, false), ItemColour(7, true), ItemColour(8, false), kBackground}));
    EXPECT_EQ(afterBack, (std::vector<uint32_t>{ItemColour(0, false), ItemColour(5, true)}));
}

// No input is scripted. The request is raised from the probe at frame 25, after the fade in, and
// has to end the screen by itself.
TEST_F(TitleTest, MenuRequestsEndTheTitle) {
    struct Case {
        const char* name;
        int request;
        int pendingSlot;
        int result;
    };
    const Case cases[] = {
        {"back to the title", MR_TITLE, -1, -1},
        {"load slot index 4", MR_LOAD, 4, 6},
        {"load with no slot", MR_LOAD, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // A slot index comes back as the index plus 2, so 4 gives 6. With -1 there is nothing to
        // load and the result is that of going back to the title.
        Game().Modes.PendingLoadSlot = c.pendingSlot;
        FrameProbe probe([&](int frame) {
            if (frame == 25) PendingMenuRequest = c.request;
        });
        EXPECT_EQ(ShowTitleScreen(), c.result);
        EXPECT_TRUE(ScreenEmpty());
    }
}

// No dialog answers are loaded, and the test expects the title to go on as after a cancelled load,
// until quit is clicked at frame 40.
TEST_F(TitleTest, LoadCancelledGoesBackToTheMenu) {
    Script("0: " + ItemAt(96) + "\n20: buttons=L\n21: buttons=\n30: " + ItemAt(240) +
           "\n40: buttons=L\n41: buttons=\n");
    uint32_t loadItem = 0;
    FrameProbe probe([&](int frame) {
        if (frame == 25) loadItem = ItemPixel(96);
    });
    EXPECT_EQ(ShowTitleScreen(), 0);
    EXPECT_EQ(loadItem, ItemColour(2, true)) << "the items are shown again, the load item under the pointer";
}

TEST_F(TitleTest, LoadingASlotFromTheTitle) {
    TempFolder dir("title_load");
    // GetSaveSlotPath is used below to place the slot file, so the folder is set before it is
    // called.
    SettingsFolder = platform::Utf8ToUtf16(dir.Path());
    platform::CreateDirectories(dir / "save");
    SlotFileContents slot;
    slot.comment = platform::Utf16ToSjis(u"はじめての夜");
    slot.time = LocalSlotTime();
    const std::vector<uint8_t> bytes = BuildSlotFile(slot);
    // Slot 5 here is index 4 in the dialog and in the result, so the screen returns 4 + 2.
    WriteText(platform::Utf16ToUtf8(GetSaveSlotPath(5)), std::string(bytes.begin(), bytes.end()));
    // The load item, then in the dialog slot 5 (an empty slot 6 first cannot be loaded).
    std::string error;
    // Value 5 picks the empty slot 6, and pressing there must leave the dialog open for the second
    // choice, value 4.
    ASSERT_TRUE(window->DialogScript().Load("110: set 1021=5; press 1; set 1021=4; press 1\n", &error)) << error;
    Script("0: " + ItemAt(96) + "\n20: buttons=L\n21: buttons=\n");
    // Does nothing with the frames; it is there for the probe's limit, which ends a title that
    // would wait for good.
    FrameProbe guard([](int) {});
    EXPECT_EQ(ShowTitleScreen(), 4 + 2);
    EXPECT_EQ(Game().SystemData.LastSaveSlot, -1) << "loading leaves the last saved slot";
    // The setting is global and would otherwise still name this test's folder afterwards.
    SettingsFolder.clear();
}

// --- The yes/no box. ---

TEST_F(TitleTest, TheBoxAnswersOnlyAClickOnAnAnswer) {
    // A click outside both answers, then the pointer over "いいえ" and a click.
    Script("0: mouse=200,200\n5: buttons=L\n6: buttons=\n10: mouse=420,210\n20: buttons=L\n21: buttons=\n");
    std::vector<uint32_t> box;
    FrameProbe probe([&](int frame) {
        // Frame 8 follows the click outside the answers, so a box still drawn here shows that the
        // click didn't close it. The two points lie far apart to check that the box is even.
        if (frame == 8) box = {Pixel(110, 150), Pixel(680, 200)};
    });
    // Set before the call so that the check at the end can tell whether the box used up the flag.
    Game().Modes.RedrawFlags = RF_RELAYOUT;
    TempFolder dir("title_box");
    boxes.SetLogPath(dir / "boxes.log");
    EXPECT_EQ(ConfirmYesNo(u"よろしいですか？"), 0);
    const std::string log = ReadText(dir / "boxes.log");
    EXPECT_NE(log.find("\t(game)\tよろしいですか？\tno\n"), std::string::npos) << log;
    EXPECT_TRUE(boxes.Shown().empty()) << "the drawn box is no message box";
    // The box's part at level 128 over black.
    ASSERT_EQ(box.size(), 2u);
    // 255 at level 128 is about half, 127 to 128; the tolerance covers the rounding.
    EXPECT_NEAR(static_cast<double>(box[0] >> 8 & 0xFF), 127.0, 2.0);
    EXPECT_EQ(box[1] >> 8 & 0xFF, box[0] >> 8 & 0xFF);
    EXPECT_EQ(Game().Modes.RedrawFlags, RF_RELAYOUT) << "the relayout is asked again for the message window";
    EXPECT_TRUE(ScreenEmpty());
}

TEST_F(TitleTest, TheHoveredAnswerIsRed) {
    Script("0: mouse=320,210\n10: buttons=L\n11: buttons=\n");
    bool red = false, whiteElsewhere = false;
    FrameProbe probe([&](int frame) {
        // Looks at one frame, after the pointer was placed at 0 and before the click at 10 closes
        // the box.
        if (frame != 8) return;
        for (int y = 190; y < 230; ++y)
            for (int x = 304; x < 368; ++x)
                if ((Pixel(x, y) >> 16) > 0xE0 && (Pixel(x, y) & 0xFFFF) < 0x1010) red = true;
        // The other answer's area. The box's green has no blue in it, so a high blue byte means
        // white text.
        for (int y = 190; y < 230; ++y)
            for (int x = 400; x < 496; ++x)
                if ((Pixel(x, y) & 0xFF) > 0xE0) whiteElsewhere = true;
    });
    EXPECT_EQ(ConfirmYesNo(u"はい？"), 1);
    EXPECT_TRUE(red);
    EXPECT_TRUE(whiteElsewhere);
}

}  // namespace
