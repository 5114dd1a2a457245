// The game's script run, headless: the scene built and restored from the scene blocks, the
// first picture faded in by the first text, the results of a run, and the scene torn down
// on every way out (the end, a quit, a menu request, a script error).
#include "game/story/script_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "app/frame.h"
#include "app/settings.h"
#include "dxdraw/screen.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "game/data/config.h"
#include "game/data/save_capture.h"
#include "game/media/game_sound.h"
#include "game/media/picture.h"
#include "game/program/game_reset.h"
#include "game/story/commands_story.h"
#include "game/story/transition.h"
#include "game/window/scene_window.h"
#include "game/window/text_background.h"
#include "lib/blockpool.h"
#include "lib/limits.h"
#include "lib/xml.h"
#include "platform/debug.h"
#include "script/script_error.h"
#include "tests/game/game_fixture.h"
#include "tests/sound/sound_fixture.h"
#include "tests/test_files.h"

namespace {

using TextScript::ScriptStateNode;

// What the stand-in MESSAGE saw of the scene.
struct MessageSeen {
    int calls = 0;
    int transitionBefore = -1, transitionAfter = -1;
    uint64_t frames = 0;
    int layers = 0;
    bool backgroundInLayer0 = false, windowInTopLayer = false;
    int keys[4] = {-1, -1, -1, -1};
    uint8_t background[4] = {};
};
MessageSeen g_seen;

int CountChildren(ssGroup* group) {
    int n = 0;
    for (ssView* v = group ? group->GetFirstChild() : nullptr; v; v = v->GetNextSibling()) ++n;
    return n;
}

// MESSAGE as far as the scene goes: the waiting picture is shown before the text.
ScriptStateNode* StandInMessage(ScriptStateNode* node) {
    GameState& game = Game();
    // Every call is counted, but only the first one looks at the scene: later the picture has
    // already been faded in.
    if (g_seen.calls++ == 0) {
        g_seen.transitionBefore = game.Modes.PendingTransition;
        g_seen.layers = CountChildren(game.Scene.SceneRoot);
        g_seen.backgroundInLayer0 = game.Scene.BackgroundSprite->GetParent() == game.Scene.SceneLayers[0];
        ISceneWindow* window = game.Scene.GameMessageWindow;
        g_seen.windowInTopLayer = window && window->View()->GetParent() == game.Scene.SceneLayers[kSceneLayerCount - 1];
        for (int c = 0; c < 4; ++c) g_seen.keys[c] = GetChannelKey(c);
        // The frames are taken around the transition alone, so the WaitFrame at the end is not
        // among them.
        uint64_t start = FrameCount();
        ApplyPendingTransition();
        g_seen.frames = FrameCount() - start;
        g_seen.transitionAfter = game.Modes.PendingTransition;
        // The pixel at (400, 300) lies where the layer picture is clear, and its bytes come as
        // blue, green, red.
        std::memcpy(g_seen.background, game.Scene.BackgroundSprite->GetSurface()->PixelAddress(400, 300), 4);
    }
    WaitFrame();  // where a menu request or the quit reaches the run
    return node->GetNext();
}

// The message window as the scene sees it.
class StandInWindow : public DxDraw::DxDrawGroup, public ISceneWindow {
public:
    // s_live rises here and falls in the destructor, so 0 after a run means the window was
    // destroyed and not just taken out of the scene.
    StandInWindow() { ++s_live; }
    ~StandInWindow() override { --s_live; }
    ssView* View() override { return this; }
    int Close() override { return DxDraw::DxDrawGroup::Close(); }
    void CloseAtOnce() override { ++s_closedAtOnce; }
    DxDraw::DxSprite* FrameSprite() override { return nullptr; }
    static int s_live, s_closedAtOnce;
};
int StandInWindow::s_live = 0;
int StandInWindow::s_closedAtOnce = 0;
ViewHolder<ISceneWindow> MakeStandInWindow() { return ViewHolder<ISceneWindow>(new StandInWindow()); }

// A text line ("あ"), a page break, a second text line, the end.
const char kTwoPages[] = "\x82\xa0\n\n\x82\xa2\n";

class ScriptRunTest : public SoundTest {
protected:
    void SetUp() override {
        // A frame limit left in the environment would end the runs early.
        unsetenv("VELM_MAX_FRAMES");
        ResetGameAndShell();
        g_seen = MessageSeen();
        StartSound(22050);
        platform::SetMessageBoxHost(&platform::GetHeadlessMessageBoxHost());
        oldFactory = SetSceneWindowFactory(MakeStandInWindow);

        root = new DrawGroup();
        screen = new DxDraw::DxScreenSurface32();
        ASSERT_EQ(screen->CreateBackSurface(800, 600), 0);
        root->AddChild(screen);
        FrameRootGroup = root;
        FrameDrawContext = &context;
        Game().Session.ScreenView = screen;

        std::vector<uint8_t> tone = ogg_fixture::Encode(ogg_fixture::Tone(2, 22050, 44100), 2, 22050);
        // The script member is the bare seven bytes: sizeof counts eight with the closing zero,
        // which is left off.
        archive = game_test::MakeArchive(
            "run.dpk", {{"_start.txt", std::vector<uint8_t>(kTwoPages, kTwoPages + sizeof kTwoPages - 1)},
                        {"BGA0000.png", game_test::SolidPng(800, 600, 200, 0, 0)},
                        {"BGA1000.png", game_test::SolidPng(800, 600, 0, 0, 200, 400)},
                        {"H010000.png", game_test::SolidPng(800, 600, 0, 90, 0)},
                        {"bgm/b01.ogg", tone},
                        {"se/s01.ogg", tone}});
        ASSERT_TRUE(archive);
        Game().Session.ScriptArchive = Game().Session.SoundArchive = archive.Get();
    }
    void TearDown() override {
        // The frame globals are cleared first, so they do not point at the tree while it is being
        // closed.
        FrameRootGroup = nullptr;
        FrameDrawContext = nullptr;
        root->Close();
        SetSceneWindowFactory(oldFactory);
        platform::SetMessageBoxHost(nullptr);
        SoundTest::TearDown();
        unsetenv("VELM_MAX_FRAMES");
        ResetGameAndShell();
    }

    void Compile(ScriptStateGroup_App* group, const char* text) {
        group->CompileScript(text, std::strlen(text), u"test.txt");
    }
    // The group is local, so its nodes are gone, too, when this returns or throws, and what the
    // checks find afterwards was left by the run itself.
    int RunScriptText(const char* text, int page = -1) {
        ScriptStateGroup_App group;
        Compile(&group, text);
        return group.Run(page);
    }
    // Nothing of the scene is left: no views under the screen, no scene pointers, nothing for
    // a save to take its thumbnail from, no sound.
    void ExpectSceneGone() {
        GameState& game = Game();
        EXPECT_EQ(screen->GetFirstChild(), nullptr);
        EXPECT_EQ(SaveSources().background, nullptr);
        EXPECT_EQ(game.Scene.SceneRoot, nullptr);
        for (DxDraw::DxDrawGroup* layer : game.Scene.SceneLayers) EXPECT_EQ(layer, nullptr);
        EXPECT_EQ(game.Scene.BackgroundSprite, nullptr);
        EXPECT_EQ(game.Scene.ScenePicture, nullptr);
        EXPECT_EQ(game.Scene.GameMessageWindow, nullptr);
        EXPECT_EQ(StandInWindow::s_live, 0);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(GetChannelKey(c), -1) << c;
    }

    DrawGroup* root = nullptr;
    DxDraw::DxScreenSurface32* screen = nullptr;
    DrawContext context;
    ComPtr<IArchive> archive;
    game_test::StoryCommandSwap message{SN_MESSAGE, StandInMessage};
    SceneWindowFactory oldFactory = nullptr;
};

TEST_F(ScriptRunTest, TheRestoredPictureWaitsForTheFirstText) {
    // BGA1000 is blue, yet GRP alone expects the red 200 of BGA0000, which lies under it and shows
    // through where BGA1000 is clear. With a CHL the green 90 of H010000 covers that spot, and CHR
    // a010000 ends in the same green. A picture takes 130 frames, or 1 with fast graphics; a plain
    // screen takes none.
    struct Case {
        const char* what;
        uint8_t grp, chl;
        const char16_t *grpName, *chlName;
        uint8_t fast;
        int transition, frames;
        uint8_t b, g, r;
    } cases[] = {
        {"GRP and CHL from black", 2, 1, u"BGA1000", u"H010000", 0, 3, 130, 0, 90, 0},
        {"GRP alone", 2, 0, u"BGA1000", u"", 0, 3, 130, 0, 0, 200},  // the layer is clear there
        {"CHR", 3, 0, u"a010000", u"", 0, 3, 130, 0, 90, 0},
        {"black screen", 0, 0, u"", u"", 0, 1, 0, 0, 0, 0},
        {"white screen", 1, 0, u"", u"", 0, 1, 0, 255, 255, 255},
        {"fast graphics", 2, 0, u"BGA0000", u"", 1, 3, 1, 0, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_seen = MessageSeen();
        SetSceneBlock(&Game().SceneBlocks[SceneGrp], c.grp, c.grpName);
        SetSceneBlock(&Game().SceneBlocks[SceneChl], c.chl, c.chlName);
        GameSettings.m_bFastGraphics = c.fast;
        EXPECT_EQ(RunScriptText(kTwoPages), 0);
        EXPECT_EQ(g_seen.calls, 2);
        EXPECT_EQ(g_seen.layers, kSceneLayerCount);
        EXPECT_TRUE(g_seen.backgroundInLayer0);
        EXPECT_TRUE(g_seen.windowInTopLayer);
        EXPECT_EQ(g_seen.transitionBefore, c.transition);
        EXPECT_EQ(g_seen.frames, static_cast<uint64_t>(c.frames));
        // A fade that ran clears the pending transition. The plain screens run none, so their 1
        // stays in place.
        EXPECT_EQ(g_seen.transitionAfter, c.frames ? 0 : c.transition);
        EXPECT_EQ(g_seen.background[0], c.b);
        EXPECT_EQ(g_seen.background[1], c.g);
        EXPECT_EQ(g_seen.background[2], c.r);
        ExpectSceneGone();
    }
}

// Music and looping effects come back with a loaded scene; an effect played once does not.
TEST_F(ScriptRunTest, MusicAndLoopingEffectsAreRestored) {
    // Kind 1 means once for an effect but is still restored for the music; kind 2 marks the
    // looping effect. The keys were read during the first text, as the end of the run empties the
    // channels.
    SetSceneBlock(&Game().SceneBlocks[SceneBgm], 1, u"b01");
    SetSceneBlock(&Game().SceneBlocks[SceneSe1], 1, u"s01");
    SetSceneBlock(&Game().SceneBlocks[SceneSe2], 2, u"s01");
    EXPECT_EQ(RunScriptText(kTwoPages), 0);
    EXPECT_NE(g_seen.keys[kBgmChannel], -1);
    EXPECT_EQ(g_seen.keys[kSe1Channel], -1);
    EXPECT_NE(g_seen.keys[kSe2Channel], -1);
    EXPECT_EQ(g_seen.keys[kVoiceChannel], -1);
    ExpectSceneGone();
}

TEST_F(ScriptRunTest, ResultsOfARunAndTheSceneGoneAfterEach) {
    // A menu request set before the run is met by the first text's WaitFrame: load and title end
    // there after one message, go back starts the page again and so gives 1 + 2 = 3. For load,
    // slot 5 comes back as result 7, apart from the 0 and 1 of the other ways out.
    struct Case {
        const char* what;
        int menuRequest;
        const char* maxFrames;
        int loadSlot, result, messages;
    } cases[] = {
        {"the end", MR_NONE, nullptr, 5, 0, 2},
        {"load", MR_LOAD, nullptr, 5, 7, 1},
        {"title", MR_TITLE, nullptr, 5, 1, 1},
        {"go back", MR_GOBACK, nullptr, 5, 0, 3},  // the first page again, then to the end
        {"quit", MR_NONE, "1", 5, 0, 2},           // at the second text's frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_seen = MessageSeen();
        if (c.maxFrames) setenv("VELM_MAX_FRAMES", c.maxFrames, 1);
        // The limit of 1 is meant from the start of this row, so the frames of earlier rows must
        // not count.
        ResetFrameCount();
        PendingMenuRequest = c.menuRequest;
        Game().Modes.PendingLoadSlot = c.loadSlot;
        SetSceneBlock(&Game().SceneBlocks[SceneBgm], 1, u"b01");
        EXPECT_EQ(RunScriptText(kTwoPages), c.result);
        EXPECT_EQ(g_seen.calls, c.messages);
        ExpectSceneGone();
        unsetenv("VELM_MAX_FRAMES");
    }
}

// What an interrupted fade-in and the two fades leave behind.
struct FadeSeen {
    int transition = -1, layer0Children = -1;
    uint64_t frames = 0;
    uint8_t background[4] = {};
    bool interrupted = false;
};
FadeSeen g_fade;

// Needs the scene still standing, so it is called from inside the command, and for the interrupted
// fade before the exception goes on to the run.
void SeeFade(uint64_t start) {
    g_fade.transition = Game().Modes.PendingTransition;
    g_fade.layer0Children = CountChildren(Game().Scene.SceneLayers[0]);
    g_fade.frames = FrameCount() - start;
    std::memcpy(g_fade.background, Game().Scene.BackgroundSprite->GetSurface()->PixelAddress(10, 10), 4);
}

ScriptStateNode* InterruptedMessage(ScriptStateNode* node) {
    uint64_t start = FrameCount();
    try {
        ApplyPendingTransition();
    } catch (const ScriptException&) {
        g_fade.interrupted = true;
        SeeFade(start);
        // Passed on unchanged: the run turns it into its result, 1 for the title.
        throw;
    }
    return node->GetNext();
}

ScriptStateNode* FadingGrp(ScriptStateNode* node) {
    uint64_t start = FrameCount();
    if (node->GetArgument(0)[0] == u'W') FadeToWhite();
    else FadeToBlack();
    SeeFade(start);
    return node->GetNext();
}

ScriptStateNode* FailingGrp(ScriptStateNode*) { ThrowScriptError(0, u"%s", u"broken"); }

ViewHolder<ISceneWindow> WindowThatCannotBeMade() {
    throw ExceptionHandle().SetSource(u"test", 1).Format(kErrorTypeError, nullptr, u"no window");
}

// The scene's last piece fails: what was built of it before goes with the error.
TEST_F(ScriptRunTest, ASceneThatCannotBeBuiltLeavesNothingBehind) {
    SetSceneWindowFactory(WindowThatCannotBeMade);
    EXPECT_THROW(RunScriptText(kTwoPages), ExceptionHandle);
    EXPECT_EQ(g_seen.calls, 0);
    ExpectSceneGone();
}

// A script error leaves the run as an error record, reported with the failing node's line,
// and the scene is gone all the same.
TEST_F(ScriptRunTest, AScriptErrorTearsTheSceneDownAndReachesTheDebugOutput) {
    std::u16string debug;
    platform::SetDebugCapture([&](const std::u16string& text) { debug += text; });
    game_test::StoryCommandSwap grp(SN_GRP, FailingGrp);
    // The reported line is one more than the position in the text: .JMP stands on the third line
    // and is reported as 4, .GRP on the second as 3. The missing label is named in capitals though
    // the script writes it small.
    struct Case {
        const char* script;
        const char16_t* report;
    } cases[] = {
        {"\x82\xa0\n\n.JMP nowhere\n", u"test.txt(4): Runtime Error: ラベルが見つかりません。[NOWHERE]\n"},
        {"\n.GRP BGA0000\n", u"test.txt(3): Runtime Error: broken\n"},
    };
    for (const Case& c : cases) {
        debug.clear();
        try {
            RunScriptText(c.script);
            ADD_FAILURE() << "no error";
        } catch (const ExceptionHandle& e) {
            EXPECT_EQ(std::u16string(e.Source), u"test.txt");
        }
        // The string collects all debug output of the run, so equality also shows that the error
        // was reported just once.
        EXPECT_EQ(debug, c.report);
        ExpectSceneGone();
    }
    // The capture holds a reference to the local string, so it goes before the string does.
    platform::SetDebugCapture(nullptr);
}

TEST_F(ScriptRunTest, AnInterruptedFadeInShowsThePictureAndTheFadesTakeTheirFrames) {
    game_test::StoryCommandSwap grp(SN_GRP, FadingGrp), interrupted(SN_MESSAGE, InterruptedMessage);
    SetSceneBlock(&Game().SceneBlocks[SceneGrp], 2, u"BGA0000");
    PendingMenuRequest = MR_TITLE;  // the fade's first frame throws SX_TITLE
    g_fade = FadeSeen();
    EXPECT_EQ(RunScriptText(kTwoPages), 1);
    EXPECT_TRUE(g_fade.interrupted);
    EXPECT_EQ(g_fade.transition, 3);
    // One child, the background sprite: an interrupted fade leaves nothing of its own in the
    // layer.
    EXPECT_EQ(g_fade.layer0Children, 1);
    EXPECT_EQ(g_fade.frames, 0u);  // the step that throws does not count
    // Byte 2 is red: the picture is already in the background although not one step of the fade
    // was completed.
    EXPECT_EQ(g_fade.background[2], 200);
    ExpectSceneGone();

    struct Case {
        const char* script;
        uint8_t colour;
    } cases[] = {{"\n.GRP WHITE\n", 255}, {"\n.GRP BLACK\n", 0}};
    for (const Case& c : cases) {
        // Both fades start from the white screen, so the black one has to change the pixel to
        // pass.
        SetSceneBlock(&Game().SceneBlocks[SceneGrp], 1, u"");
        g_fade = FadeSeen();
        EXPECT_EQ(RunScriptText(c.script), 0);
        EXPECT_EQ(g_fade.frames, 130u) << c.script;
        EXPECT_EQ(g_fade.transition & PT_FROM_SOLID, PT_FROM_SOLID);
        EXPECT_EQ(g_fade.layer0Children, 1);
        EXPECT_EQ(g_fade.background[0], c.colour);
        EXPECT_EQ(g_fade.background[2], c.colour);
    }
}

TEST_F(ScriptRunTest, EventsAndScriptFiles) {
    ScriptStateGroup_App group;
    EXPECT_EQ(group.OnEvent(0x1234, nullptr, 0), 0);
    // The result is an address carried as an integer, and the caller frees it with free. The name
    // matches without regard to case, and the text is zero-terminated although the member in the
    // archive is not, which the string comparison below relies on.
    char* text = reinterpret_cast<char*>(group.OnEvent(kEventLoadScriptFile, u"_START.TXT", 0));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, kTwoPages);
    std::free(text);
    try {
        LoadScriptFile(u"iv.txt");
        ADD_FAILURE() << "no error";
    } catch (const ExceptionHandle& e) {
        EXPECT_EQ(std::u16string(e.Message), u"Script: file not found 'iv.txt'");
        EXPECT_EQ(std::u16string(e.Source), u"script/scr_gui");
        EXPECT_EQ(e.Line, 3032);
    }
    // Stop everything: the window closed at once, every channel and track emptied.
    ViewHolder<ISceneWindow> window = MakeStandInWindow();
    // No run is active, so the window is put into the scene by hand and taken out again before its
    // holder destroys it.
    Game().Scene.GameMessageWindow = window.Get();
    PlayBgmOrVoice(kBgmChannel, u"b01", 0);
    PlaySe(kSe2Channel, u"s01", 1);
    StandInWindow::s_closedAtOnce = 0;
    EXPECT_EQ(group.OnEvent(kEventStopEverything, nullptr, 0), 1);
    EXPECT_EQ(StandInWindow::s_closedAtOnce, 1);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(GetChannelKey(c), -1);
    EXPECT_EQ(Game().Run.ChannelTrack[kBgmChannel][0], 0);
    Game().Scene.GameMessageWindow = nullptr;
}

// The window's frame: black, then the parts picture's band with its colours ANDed with the
// settings' colour, drawn translucent at the settings' opacity.
TEST_F(ScriptRunTest, TheTextBackgroundTakesTheSettingsColour) {
    // Adds the frame sprite that StandInWindow lacks, over a surface of 800 by 200, the size of
    // the band in the parts picture.
    class FramedWindow : public StandInWindow {
    public:
        FramedWindow() : surface(DxDraw::CreateSurface(32)) {
            surface->Create(800, 200);
            frame = new DxDraw::DxSprite(surface.Get(), nullptr, 0);
            AddChild(frame);
        }
        DxDraw::DxSprite* FrameSprite() override { return frame; }
        ComPtr<DxDraw::DxSurface> surface;
        DxDraw::DxSprite* frame;
    };
    ComPtr<DxDraw::DxSurface> parts(DxDraw::CreateSurface(32));
    parts->Create(800, 600);
    // Around the band lies 0x0F0F0F, which ANDed with the chosen colour gives 0 in each channel
    // (0x80 & 0x0F = 0), so a copy from the wrong rows shows as black.
    parts->Fill(nullptr, 0x0F0F0F, 255);
    RECT band = {0, 40, 800, 240};
    parts->Fill(&band, 0xFFFFFF, 255);
    Game().Session.PartsPicture = parts.Get();
    ViewHolder<FramedWindow> window(new FramedWindow());
    Game().Scene.GameMessageWindow = window.Get();
    // A copy, so the settings are changed for this call alone and the global record stays as it
    // was.
    GameSettingsRecord settings = GameSettings;
    settings.m_byTextRed = 0x80;
    settings.m_byTextGreen = 0x40;
    settings.m_byTextBlue = 0x20;
    settings.m_byTextAlpha = 0xC0;
    ApplyTextBackground(settings);
    const uint8_t* p = window->surface->PixelAddress(10, 10);
    // Blue comes first: the band's 0xFF & 0x20 leaves 0x20.
    EXPECT_EQ(p[0], 0x20);
    EXPECT_EQ(p[1], 0x40);
    EXPECT_EQ(p[2], 0x80);
    EXPECT_EQ(window->frame->m_Blend.level, 0xC0);
    EXPECT_EQ(window->frame->m_Blend.flags & DxDraw::ModeSrcTransparent, DxDraw::ModeSrcTransparent);
    // Both pointers refer to locals of this test and must not outlive them.
    Game().Scene.GameMessageWindow = nullptr;
    Game().Session.PartsPicture = nullptr;
}

// The game's nodes live in the node pool and go back to it with their group.
TEST_F(ScriptRunTest, NodesComeFromTheNodePool) {
    // Compared as a difference, since the pool is shared and may hold nodes already.
    uint32_t before = NodePool().GetInUseCount();
    {
        // The group ends with this block, which is what gives its nodes back before the last
        // count.
        ScriptStateGroup_App group;
        Compile(&group, kTwoPages);
        ASSERT_NE(group.GetHead(), nullptr);
        for (ScriptStateNode* n = group.GetHead(); n; n = n->GetNext()) {
            EXPECT_TRUE(NodePool().Owns(n));
            EXPECT_NE(dynamic_cast<ScriptStateNode_App*>(n), nullptr);
        }
        EXPECT_EQ(NodePool().GetInUseCount(), before + 4);  // MESSAGE, PAGE, MESSAGE, RETURN
        EXPECT_EQ(group.GetHead()->m_nLine, 2);
    }
    EXPECT_EQ(NodePool().GetInUseCount(), before);
}

// A member one byte over its kind's limit is refused with its name and size before any of
// it is read: the members here are sparse files that would take their whole size in memory.
TEST(MemberLimits, EachKindIsRefusedOneByteOverItsLimit) {
    TempFolder dir("member_limits");
    // Each file is one byte over: 64 MiB is 67108864, so 67108865, and 256 MiB is 268435456, so
    // 268435457. The message field holds only the start of the expected text.
    struct Case {
        const char* file;
        uint64_t bytes;
        std::function<void(IArchive*)> read;
        std::string message;
    } cases[] = {
        {"_start.txt", kMaxTextFileBytes + 1, [](IArchive*) { std::free(LoadScriptFile(u"_start.txt")); },
         "Script: file too large '_start.txt' (67108865 bytes; a script may have 64 MiB)"},
        {"config.xml", kMaxTextFileBytes + 1, [](IArchive* a) { ReadConfigXml(a); },
         "config.xml: the file is too large (67108865 bytes; it may have 64 MiB)"},
        {"BG01.png", kMaxPictureFileBytes + 1, [](IArchive* a) { LoadScriptImage(a, u"BG01", 1); },
         "Script Error: picture too large 'BG01.png' (268435457 bytes; a picture may have 256 MiB)."},
        {"CH01.jpg", kMaxPictureFileBytes + 1, [](IArchive* a) { LoadScriptLayer(a, u"CH01"); },
         "Script Error: picture too large 'CH01.jpg'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // truncate needs an existing file, so an empty one is written first; it then grows without
        // data being stored.
        WriteText(dir / c.file, "");
        ASSERT_EQ(truncate((dir / c.file).c_str(), static_cast<off_t>(c.bytes)), 0);
    }
    ComPtr<IArchive> archive(OpenFolderArchive(platform::Utf8ToUtf16(dir.Path()).c_str()));
    ASSERT_TRUE(archive);
    ResetGameState();
    // LoadScriptFile takes no archive, so it is given through the session; the other readers get
    // it as an argument.
    Game().Session.ScriptArchive = archive.Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            c.read(archive.Get());
            ADD_FAILURE() << "no error";
        } catch (const ExceptionHandle& e) {
            EXPECT_EQ(platform::Utf16ToUtf8(e.Message).find(c.message), 0u) << platform::Utf16ToUtf8(e.Message);
            EXPECT_EQ(e.Type, kErrorTypeError);
        }
    }
    ResetGameState();
}

TEST(SceneBlocks, NamesAreCutAtACharacterBoundary) {
    // 漢 takes two bytes in the stored name and 30 bytes fit. Sixteen would need 32, so 15 are
    // kept; after an a, fifteen would need 31, and the cut goes back to 14, leaving 1 + 28 = 29
    // bytes instead of half a character.
    struct Case {
        std::u16string name;
        size_t bytes;
        std::u16string kept;
    } cases[] = {
        {u"ABC1020", 7, u"ABC1020"},
        {std::u16string(40, u'x'), 30, std::u16string(30, u'x')},
        {std::u16string(16, u'漢'), 30, std::u16string(15, u'漢')},
        {u"a" + std::u16string(15, u'漢'), 29, u"a" + std::u16string(14, u'漢')},
        {u"", 0, u""},
    };
    for (const Case& c : cases) {
        SceneStateBlock block;
        // Filled with non-zero bytes, so the zeros found afterwards were written by SetSceneBlock.
        std::memset(&block, 0x7F, sizeof block);
        SetSceneBlock(&block, 2, c.name.c_str());
        EXPECT_EQ(block.kind, 2);
        EXPECT_EQ(strnlen(block.name, sizeof block.name), c.bytes);
        EXPECT_EQ(block.name[30], 0);
        EXPECT_EQ(SceneBlockName(block), c.kept);
    }
    SceneStateBlock damaged;
    // No terminating zero anywhere: the reader has to stop at 30 by itself.
    std::memset(&damaged, 'z', sizeof damaged);
    EXPECT_EQ(SceneBlockName(damaged), std::u16string(30, u'z'));
}

}  // namespace
