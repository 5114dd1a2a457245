// The screens of the extras and of the backlog button on the demo data, headless: the CG
// album opens an event picture and pages through both of its pictures, the scene replay
// plays SCENE01 from its label and comes back to its page at the scene's SED, and the
// backlog draws a face for A's voice and plays it again. Nothing is reported on the way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/input.h"
#include "game/data/config.h"
#include "game/media/game_sound.h"
#include "game/media/picture.h"
#include "game/screens/backlog.h"
#include "game/state/game_state.h"
#include "game/story/commands_story.h"
#include "game/story/script_app.h"
#include "game/title/cg_album.h"
#include "lib/act.h"
#include "lib/archive.h"
#include "platform/audio.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "script/script_run.h"
#include "sound/sound.h"
#include "tests/game/mess_fixture.h"

namespace {

std::u16string U(const std::string& s) { return platform::Utf8ToUtf16(s); }

size_t ChildCount(ssGroup* group) {
    size_t n = 0;
    for (ssView* v = group ? group->GetFirstChild() : nullptr; v; v = v->GetNextSibling()) ++n;
    return n;
}

int g_seds = 0;

// The screen's view count of every frame, taken inside the frame step.
std::vector<size_t> g_views;
int CountViews(ACT* node, unsigned message, ACT*, void*) {
    if (message == ACTM_RUN_END) g_views.push_back(ChildCount(static_cast<ssGroup*>(node->m_pData)));
    return 0;
}
// SED as a replay takes it: the scene ends there.
TextScript::ScriptStateNode* ReplaySed(TextScript::ScriptStateNode* node) {
    if (!SceneReplayActive) return node->GetNext();
    ++g_seds;
    return nullptr;
}

class DemoExtras : public mess_fixture::HeadlessStage {
protected:
    void SetUp() override {
        HeadlessStage::SetUp();
        const std::string folder = std::string(VELM_DEMO_DATA) + "/";
        system.Reset(OpenArchiveFile(U(folder + "system.dpk").c_str()));
        script.Reset(OpenArchiveFile(U(folder + "script.dpk").c_str()));
        sound.Reset(OpenArchiveFile(U(folder + "sound.dpk").c_str()));
        ASSERT_TRUE(system && script && sound) << "the demo data in " << folder;
        platform::UseHeadlessSound(true);
        SoundConfig config = {1, 22050, 2, 16, 2, 0, 0};
        ASSERT_EQ(SoundInit(nullptr, config), 0u);
        boxes.SetAnswers("");
        platform::SetMessageBoxHost(&boxes);
        GameState& game = Game();
        game.Session.ScriptArchive = script.Get();
        game.Session.SoundArchive = sound.Get();
        game.Session.ScreenView = screen;
        systemParts.Reset(LoadScriptImage(system.Get(), u"SYSTEM", 0));
        game.Session.PartsPicture = systemParts.Get();
        LoadSystemConfig(script.Get());
        uint64_t length = 0;
        std::unique_ptr<char, void (*)(void*)> text(LoadScriptFile(u"_start.txt", &length), std::free);
        group.CompileScript(text.get(), static_cast<size_t>(length), u"_start.txt");
        game.Run.RunningScript = &group;
        oldSed = SetStoryCommand(SN_SED, ReplaySed);
        AttachACT(5, MakeACT(CountViews, static_cast<ssGroup*>(screen)));
    }
    void TearDown() override {
        SetStoryCommand(SN_SED, oldSed);
        Game().Run.RunningScript = nullptr;
        platform::SetMessageBoxHost(nullptr);
        SoundShutdown();
        HeadlessStage::TearDown();
    }
    static std::string At(int frame, const std::string& items) {
        return std::to_string(FrameCount() + static_cast<uint64_t>(frame)) + ": " + items + "\n";
    }
    static std::string Click(int frame, int x, int y, const char* button = "L") {
        return At(frame, "mouse=" + std::to_string(x) + "," + std::to_string(y)) +
               At(frame + 1, std::string("buttons=") + button) + At(frame + 2, "buttons=");
    }

    ComPtr<IArchive> system, script, sound;
    ComPtr<DxDraw::DxSurface> systemParts;
    platform::HeadlessMessageBoxHost boxes;
    ScriptStateGroup_App group;
    StoryCommand oldSed = nullptr;
};

TEST_F(DemoExtras, AlbumReplayAndBacklogRunOnTheDemoData) {
    GameState& game = Game();

    // The album: EV1 seen; its entry opens EV10000, a left click EV11000, a right click
    // ends the view, a right click leaves.
    game.SystemData.SeenCgList = {u"EV1"};
    Script(Click(3, 120, 200) + Click(8, 400, 300) + Click(13, 400, 300, "R") + Click(18, 400, 300, "R"));
    g_views.clear();
    ShowCgAlbum();
    ASSERT_GE(g_views.size(), 20u);
    EXPECT_EQ(g_views[7], g_views[2] + 1) << "the event picture over the page";
    EXPECT_EQ(g_views[12], g_views[2] + 1) << "its second picture";
    EXPECT_EQ(g_views[17], g_views[2]) << "the page again";
    EXPECT_EQ(std::u16string(game.Run.ChannelTrack[kBgmChannel]), game.Config.CgModeBgmName);
    EXPECT_EQ(ChildCount(screen), 0u);

    // The replay: SCENE01 unlocked; its scene runs to its SED and the page comes back.
    game.SystemData.SceneFlagNames = {u"SCENE01"};
    g_seds = 0;
    // The scene's pages wait for the player: a click every fourth frame reads them.
    std::string reading = Click(3, 120, 200);
    for (int frame = 40; frame < 4000; frame += 4) reading += Click(frame, 400, 300);
    Script(reading + Click(4010, 400, 300, "R"));
    ShowScenePlay();
    EXPECT_EQ(g_seds, 1);
    EXPECT_EQ(SceneReplayActive, 0);
    EXPECT_EQ(ChildCount(screen), 0u);

    // The backlog: A's face drawn (no assertion), a click on it plays A001 again.
    game.Run.BacklogList.clear();  // the replayed scene's messages
    game.Run.BacklogList.push_back({u"【灯】「おかえり」", u"A001"});
    Script(Click(3, 40, 20) + At(8, "key=Escape") + At(9, "key="));
    ShowBacklog();
    EXPECT_EQ(std::u16string(game.Run.ChannelTrack[kVoiceChannel]), u"A001");
    EXPECT_EQ(ChildCount(screen), 0u);

    EXPECT_TRUE(boxes.Shown().empty()) << platform::Utf16ToUtf8(boxes.Shown()[0].text);
}

}  // namespace
