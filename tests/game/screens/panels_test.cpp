// The endings and the panels headless: END1 without the roll and END with it (three
// pictures, a click cutting holds but never fades, the music faded out after them), the
// manual's pages and buttons, the settings menu's way back, and the notice that waits for
// the button's release.
#include "game/screens/ending_roll.h"
#include "game/screens/manual.h"
#include "game/screens/notice.h"
#include "game/screens/settings_menu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dxdraw/sprite.h"
#include "game/media/game_sound.h"
#include "game/story/script_app.h"
#include "platform/text.h"
#include "tests/game/frame_probe.h"
#include "tests/game/game_fixture.h"
#include "tests/game/mess_fixture.h"
#include "tests/sound/sound_fixture.h"

namespace {

// The green byte of a picture's first pixel tells the pictures apart.
int PictureMark(const DxDraw::DxSurface* s) {
    return s ? static_cast<int>(mess_fixture::Byte(mess_fixture::PixelAt(s, 0, 0), 1)) : -1;
}

class PanelStage : public mess_fixture::HeadlessStage {
protected:
    void SetUp() override {
        HeadlessStage::SetUp();
        Game().Session.ScreenView = screen;
        Game().Session.PartsPicture = parts.Get();
        Game().Config.EndingPictureCount = 3;
        game_test::Members m;
        for (int i = 1; i <= 3; ++i)
            m.push_back({"ed0" + std::to_string(i) + ".png", game_test::SolidPng(16, 16, 0, 10 * i, 0)});
        for (int i = 1; i <= 4; ++i)
            m.push_back({"title/rm_base" + std::to_string(i) + ".png", game_test::SolidPng(16, 16, 0, 100 + i, 0)});
        m.push_back({"title/rm_parts.png", game_test::SolidPng(112, 168, 0, 50, 0)});
        archive = game_test::MakeArchive("panels.dpk", m);
        Game().Session.ScriptArchive = archive.Get();
    }
    void TearDown() override {
        archive = ComPtr<IArchive>();
        HeadlessStage::TearDown();
    }
    int Run(const std::u16string& script) {
        ScriptStateGroup_App group;
        std::string text = platform::Utf16ToSjis(script);
        group.CompileScript(text.data(), text.size(), u"test.txt");
        return group.Run(-1);
    }
    // The sprite a panel added over the scene, or null.
    DxDraw::DxSprite* TopSprite() {
        ssView* last = screen->GetLastChild();
        return last && last != Game().Scene.SceneRoot ? dynamic_cast<DxDraw::DxSprite*>(last) : nullptr;
    }

    ComPtr<IArchive> archive;
};

// Per picture the levels it was shown at, in order.
using RollLevels = std::map<int, std::vector<int>>;

TEST_F(PanelStage, End1FadesToBlackAndGoesToTheTitleWithoutTheRoll) {
    bool rollSeen = false;
    game_test::ProbeInstalled probe(&root, [&](uint64_t) {
        if (TopSprite()) rollSeen = true;
    });
    Script("0: buttons=L\n1: buttons=\n100: buttons=L\n101: buttons=\n");
    EXPECT_EQ(Run(u".END1\n"), 1);
    EXPECT_FALSE(rollSeen);
    // 52 fade frames, one frame, three seconds that a click does not shorten (16 ms frames).
    EXPECT_GE(FrameCount(), 52u + 1 + 3000 / 16);
    EXPECT_LT(FrameCount(), 52u + 1 + 3000 / 16 + 10);
}

TEST_F(PanelStage, EndPlaysTheRollAClickCutsHoldsButNotFades) {
    RollLevels levels;
    std::vector<int> order;
    game_test::ProbeInstalled probe(&root, [&](uint64_t) {
        DxDraw::DxSprite* s = TopSprite();
        if (!s) return;
        int mark = PictureMark(s->GetSurface());
        if (order.empty() || order.back() != mark) order.push_back(mark);
        levels[mark].push_back(s->m_Blend.level);
    });
    // A click every 20 frames once the quiet seconds are over.
    std::string input;
    for (int f = 260; f < 700; f += 20)
        input += std::to_string(f) + ": buttons=L\n" + std::to_string(f + 1) + ": buttons=\n";
    Script(input);
    EXPECT_EQ(Run(u".END\n"), 1);
    EXPECT_EQ(order, (std::vector<int>{10, 20, 30}));
    std::vector<int> fade;
    for (int l = 0; l < 255; l += 16) fade.push_back(l);
    fade.push_back(255);
    for (int l = 239; l > 0; l -= 16) fade.push_back(l);
    fade.push_back(0);
    for (int mark : {10, 20, 30}) {
        std::vector<int> seen;  // the distinct levels in order: every fade step is there
        for (int l : levels[mark])
            if (seen.empty() || seen.back() != l) seen.push_back(l);
        EXPECT_EQ(seen, fade) << mark;
    }
    // The holds (5, 5 and 20 seconds) were cut short by the clicks.
    EXPECT_LT(FrameCount(), 700u);
}

TEST_F(PanelStage, AfterTheLastPictureTheMusicFadesOutAndStops) {
    platform::UseHeadlessSound(true);
    SoundConfig config = {1, 22050, 2, 16, 2, 0, 0};
    ASSERT_EQ(SoundInit(nullptr, config), 0u);
    ComPtr<IArchive> sound = game_test::MakeArchive(
        "panels_sound.dpk", {{"bgm/b01.ogg", ogg_fixture::Encode(ogg_fixture::Tone(2, 22050, 44100), 2, 22050)}});
    Game().Session.SoundArchive = sound.Get();
    GameSettings.m_bBgmOn = 1;
    GameSettings.m_byBgmVolume = 100;
    Game().Config.EndingPictureCount = 1;
    for (bool music : {true, false}) {
        SCOPED_TRACE(music);
        if (music) PlayBgmOrVoice(kBgmChannel, u"b01", 0);
        const int key = GetChannelKey(kBgmChannel);
        ASSERT_EQ(key != -1, music);
        std::vector<int> volumes;
        game_test::ProbeInstalled probe(&root, [&](uint64_t) {
            int v = ChannelVolume(kBgmChannel);
            if (volumes.empty() || volumes.back() != v) volumes.push_back(v);
        });
        const uint64_t start = FrameCount();
        Script(std::to_string(start + 40) + ": buttons=L\n" + std::to_string(start + 41) + ": buttons=\n");
        PlayEndingRoll();
        const uint64_t frames = FrameCount() - start;
        if (music) {
            // Forty steps a tenth of a second apart (16 ms frames), level 25 down to 0.
            EXPECT_GE(frames, 34u + 4000 / 16);
            EXPECT_EQ(GetStreamState(key), 0);
            EXPECT_EQ(GetChannelKey(kBgmChannel), -1);
            ASSERT_GE(volumes.size(), 10u);
            EXPECT_EQ(volumes.front(), VolumeToAttenuation(25));
            EXPECT_EQ(volumes.back(), VolumeToAttenuation(0));
        } else {
            EXPECT_LT(frames, 34u + 60);
        }
    }
    StopAllSounds();
    SoundShutdown();
    Game().Session.SoundArchive = nullptr;
}

TEST_F(PanelStage, ManualPagesWrapAndRightClickCloses) {
    std::vector<int> pages;
    game_test::ProbeInstalled probe(&root, [&](uint64_t) {
        ssView* last = screen->GetLastChild();
        if (!last) return;
        // The page sprite is the first of the four, below the three buttons.
        ssView* page = last->GetPrevSibling() ? last->GetPrevSibling()->GetPrevSibling() : nullptr;
        page = page ? page->GetPrevSibling() : nullptr;
        auto* s = page ? dynamic_cast<DxDraw::DxSprite*>(page) : nullptr;
        if (!s) return;
        int mark = PictureMark(s->GetSurface());
        if (pages.empty() || pages.back() != mark) pages.push_back(mark);
    });
    // Previous on page 0, next twice (page 3 -> 0 -> 1), a left click beside the buttons,
    // then a right click.
    Script(
        "0: mouse=580,550\n5: buttons=L\n6: buttons=\n8: mouse=650,550\n10: buttons=L\n11: buttons=\n"
        "14: buttons=L\n15: buttons=\n18: mouse=100,100\n20: buttons=L\n21: buttons=\n25: buttons=R\n26: buttons=\n");
    ShowManual();
    EXPECT_EQ(pages, (std::vector<int>{101, 104, 101, 102}));
    EXPECT_EQ(screen->GetLastChild(), nullptr);
    EXPECT_LT(FrameCount(), 30u);
}

TEST_F(PanelStage, ManualCloseButtonAndSettingsMenuRightClick) {
    Script("0: mouse=720,550\n3: buttons=L\n4: buttons=\n");
    ShowManual();
    EXPECT_EQ(screen->GetLastChild(), nullptr);
    const uint64_t afterManual = FrameCount();
    EXPECT_LT(afterManual, 10u);
    ComPtr<DxDraw::DxSurface> title(DxDraw::CreateSurface(32));
    title->Create(512, 1184);
    title->Fill(nullptr, 0x123456, 255);
    Script(std::to_string(afterManual + 8) + ": buttons=R\n" + std::to_string(afterManual + 9) + ": buttons=\n");
    ShowSettingsMenu(title.Get());
    EXPECT_GE(FrameCount(), afterManual + 8);
    EXPECT_EQ(screen->GetLastChild(), nullptr);
}

TEST_F(PanelStage, NoticeWaitsForTheReleaseBeforeItsTime) {
    bool inked = false;
    game_test::ProbeInstalled probe(&root, [&](uint64_t) {
        auto* view = dynamic_cast<DxDraw::DxSurface*>(screen->GetLastChild());
        if (view && mess_fixture::Inked(view, RECT{0, 0, 720, 42})) inked = true;
    });
    // The button that asked for the save is held for 40 frames.
    Script("0: buttons=L\n40: buttons=\n");
    WaitFrame();
    const uint64_t start = FrameCount();
    ShowNotice(u"セーブしました", 2000);
    const uint64_t frames = FrameCount() - start;
    EXPECT_GE(frames, 39u + 2000 / 16);
    EXPECT_LT(frames, 39u + 2000 / 16 + 5);
    EXPECT_TRUE(inked);
    EXPECT_EQ(screen->GetLastChild(), nullptr);
    // A click ends it early.
    const uint64_t again = FrameCount();
    Script(std::to_string(again + 5) + ": buttons=L\n" + std::to_string(again + 6) + ": buttons=\n");
    ShowNotice(u"セーブしました", 2000);
    EXPECT_LT(FrameCount() - again, 10u);
}

}  // namespace
