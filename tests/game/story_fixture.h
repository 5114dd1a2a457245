// The story tests' stage: the application window headless (its menu, its boxes answered
// from a list), a player that decides each frame's keys and buttons from what the game
// shows, the real message window over a synthetic parts picture, headless sound, a
// settings folder of the test's own, and scripts compiled from UTF-8 text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/input.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/speed.h"
#include "app/winapp.h"
#include "dxdraw/matrix.h"
#include "dxdraw/screen.h"
#include "dxdraw/surface.h"
#include "game/media/game_sound.h"
#include "game/program/game_reset.h"
#include "game/state/game_state.h"
#include "game/story/commands_story.h"
#include "game/story/script_app.h"
#include "game/window/mess_window.h"
#include "game/window/scene_window.h"
#include "lib/act.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/headless/window_headless.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "script/script_node.h"
#include "script/script_run.h"
#include "script/variables.h"
#include "tests/game/game_fixture.h"
#include "tests/game/mess_fixture.h"
#include "tests/game/page_wait.h"
#include "tests/sound/sound_fixture.h"
#include "tests/test_files.h"

namespace story_test {

// Where the side buttons are on the screen (the window at y 400) and a place away from them.
inline POINT ButtonPoint(int index) { return POINT{770, 452 + 24 * index}; }
constexpr POINT kAwayPoint{100, 100};

// A player: each frame the policy sets what is held; the game reads it like a keyboard
// and a mouse.
class Player : public platform::IInputSource {
public:
    std::function<void(uint64_t frame, Player&)> policy;
    uint8_t keys[platform::kKeyboardCodes] = {};
    uint8_t buttons = 0;  // bit 0 left, 1 right
    POINT mouse = kAwayPoint;
    uint64_t frame = 0;

    void Release() {
        std::memset(keys, 0, sizeof keys);
        buttons = 0;
    }
    void Hold(int key, bool down) { keys[key] = down ? 0x80 : 0; }

    void BeginFrame(uint64_t f) override {
        frame = f;
        if (policy) policy(f, *this);
    }
    bool ReadKeyboard(uint8_t state[platform::kKeyboardCodes]) override {
        std::memcpy(state, keys, sizeof keys);
        return true;
    }
    bool ReadMouse(platform::MouseReading* reading) override {
        for (int i = 0; i < 3; ++i) reading->buttons[i] = (buttons >> i & 1) ? 0x80 : 0;
        reading->dx = reading->dy = reading->wheel = 0;
        return true;
    }
    POINT CursorPosition() override { return mouse; }
    std::u16string TakeTypedText() override { return u""; }
    void Reacquire() override {}
};

// A variable's value in a table, or -1 when it has none.
inline int32_t ValueIn(const VariableTable& table, const char16_t* name) {
    const ScriptVariable* v = table.Find(0, name);
    return v ? v->m_nValue : -1;
}

using game_test::WaitingAtPageEnd;

// Ogg members: a tone of the given length, and one that is silent for its first half.
inline std::vector<uint8_t> ToneOgg(long frames) {
    return ogg_fixture::Encode(ogg_fixture::Tone(2, 22050, frames), 2, 22050);
}
inline std::vector<uint8_t> LateToneOgg(long frames) {
    std::vector<int16_t> pcm = ogg_fixture::Tone(2, 22050, frames);
    std::fill(pcm.begin(), pcm.begin() + static_cast<ptrdiff_t>(pcm.size() / 2), int16_t{0});
    return ogg_fixture::Encode(pcm, 2, 22050);
}

// The loudest sample of some output.
inline int Peak(const std::vector<int16_t>& pcm) {
    int peak = 0;
    for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// Wraps a command: around(node, command) runs in its place and calls command when it
// wants the real one. Put back when the probe goes.
using Around = std::function<TextScript::ScriptStateNode*(TextScript::ScriptStateNode*, StoryCommand)>;
inline Around g_around[256];
inline StoryCommand g_wrapped[256];
template <int Type>
TextScript::ScriptStateNode* Trampoline(TextScript::ScriptStateNode* node) {
    return g_around[Type](node, g_wrapped[Type]);
}
class Probe {
public:
    Probe(int type, Around around) : m_type(type) {
        g_around[type] = std::move(around);
        g_wrapped[type] = SetStoryCommand(type, TrampolineFor(type));
    }
    ~Probe() {
        SetStoryCommand(m_type, g_wrapped[m_type]);
        g_around[m_type] = nullptr;
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

private:
    static StoryCommand TrampolineFor(int type) {
        switch (type) {
        case SN_MESSAGE: return Trampoline<SN_MESSAGE>;
        case SN_PAGE: return Trampoline<SN_PAGE>;
        case SN_WAV: return Trampoline<SN_WAV>;
        case SN_GRP: return Trampoline<SN_GRP>;
        case SN_FLS: return Trampoline<SN_FLS>;
        case SN_SED: return Trampoline<SN_SED>;
        default: ADD_FAILURE() << "no trampoline for type " << type; return nullptr;
        }
    }
    int m_type;
};

// What the player does at the page ends: each wait gets presses, one a frame with a
// release between; the first press of wait n goes where firstPress(n) says (null: away).
struct PageClicker {
    std::function<POINT(int wait)> firstPress;
    std::function<int(int wait)> buttonsOfFirstPress;  // 1 left, 2 right (null: left)
    int waits = 0;                                     // page ends that waited so far
    std::vector<int> pages;                            // the page of each wait (the page node's number)
    bool waiting = false;
    int pressesInWait = 0;

    void Step(Player& p) {
        bool now = WaitingAtPageEnd();
        if (now && !waiting) {
            ++waits;
            pages.push_back(CurrentPage + 1);
            pressesInWait = 0;
        }
        waiting = now;
        if (p.buttons) {
            p.buttons = 0;
            return;
        }
        if (!now) return;
        const int wait = waits - 1;
        if (pressesInWait == 0 && firstPress) p.mouse = firstPress(wait);
        else p.mouse = kAwayPoint;
        p.buttons = pressesInWait == 0 && buttonsOfFirstPress ? static_cast<uint8_t>(buttonsOfFirstPress(wait)) : 1;
        ++pressesInWait;
    }
};

class StoryStage : public SoundTest {
protected:
    static constexpr uint64_t kFrameCap = 20000;
    StoryStage() : m_dir("story") {}

    void SetUp() override {
        // A run that waits for good ends as if the player had quit.
        setenv("VELM_MAX_FRAMES", std::to_string(kFrameCap).c_str(), 1);
        ResetGameAndShell();
        InitACT();
        AllocMatrixStack(128);
        SettingsFolder = platform::Utf8ToUtf16(m_dir.Path());
        platform::CreateDirectories(m_dir / "save");
        std::string error;
        ASSERT_TRUE(app.CreateMainWindow(true, &error)) << error;
        window = dynamic_cast<platform::HeadlessWindow*>(app.m_hWnd);
        ASSERT_NE(window, nullptr);
        InputConfig config;
        config.Init();
        config.m_pSource = &player;
        ASSERT_EQ(InputInit(&config), 1);
        platform::SetMessageBoxHost(&host);
        host.SetAnswers("");
        screen = new DxDraw::DxScreenSurface32;
        ASSERT_EQ(screen->CreateBackSurface(800, 600), 0);
        root.AddChild(screen);
        context.pWindow = window;
        FrameRootGroup = &root;
        FrameDrawContext = &context;
        parts = mess_fixture::MakeParts();
        Game().Session.PartsPicture = parts.Get();
        Game().Session.ScreenView = screen;
        oldFactory = SetSceneWindowFactory(CreateGameMessageWindow);
        // Typing and pictures at once unless a test wants them slow.
        SetMessageSpeed(0);
        GameSettings.m_bFastGraphics = 1;
        GameSettings.m_byBgmVolume = GameSettings.m_bySeVolume = GameSettings.m_byVoiceVolume = 100;
        GameSettings.m_bBgmOn = GameSettings.m_bSeOn = GameSettings.m_bVoiceOn = 1;
        StartSound(22050);
    }
    void TearDown() override {
        unsetenv("VELM_MAX_FRAMES");
        StopAllSounds();
        SoundTest::TearDown();
        SetSceneWindowFactory(oldFactory);
        platform::SetMessageBoxHost(nullptr);
        FrameRootGroup = nullptr;
        FrameDrawContext = nullptr;
        screen->Close();
        screen = nullptr;
        InputShutdown();
        ReleaseAllACT();
        FreeMatrixStack();
        ResetGameAndShell();
    }

    // The archive of the run: pictures, sounds and whatever the test adds.
    void UseArchive(game_test::Members members) {
        members.push_back({"BGA0000.png", game_test::SolidPng(800, 600, 200, 0, 0)});
        members.push_back({"BGB0000.png", game_test::SolidPng(800, 600, 0, 0, 200)});
        members.push_back({"bgm/b01.ogg", ToneOgg(22050 * 4)});
        members.push_back({"bgm/b02.ogg", ToneOgg(22050 * 4)});
        members.push_back({"voice/V01.ogg", ToneOgg(22050)});
        archive = game_test::MakeArchive("story.dpk", members);
        ASSERT_TRUE(archive);
        Game().Session.ScriptArchive = Game().Session.SoundArchive = archive.Get();
    }
    // Compiles UTF-8 script text (turned into Shift-JIS as the files hold it).
    void Compile(ScriptStateGroup_App* group, const std::string& utf8) {
        std::string sjis = platform::Utf16ToSjis(platform::Utf8ToUtf16(utf8));
        group->CompileScript(sjis.data(), sjis.size(), u"story.txt");
    }
    int RunText(const std::string& utf8, int page = -1) {
        ScriptStateGroup_App group;
        Compile(&group, utf8);
        int result = group.Run(page);
        EXPECT_LT(FrameCount(), kFrameCap) << "the run waited for good";
        return result;
    }
    // The player clicks at every page end (button down one frame, up the next).
    void ClickThroughPages() {
        player.policy = [](uint64_t, Player& p) {
            p.mouse = kAwayPoint;
            p.buttons = (p.buttons & 1) ? 0 : (WaitingAtPageEnd() ? 1 : 0);
        };
    }
    std::vector<std::u16string> BacklogTexts() const {
        std::vector<std::u16string> texts;
        for (const BacklogEntry& e : Game().Run.BacklogList) texts.push_back(e.text);
        return texts;
    }
    uint32_t ScreenPixel(int x, int y) const {
        return mess_fixture::PixelAt(screen->GetBackSurface(), x, y) & 0xFFFFFF;
    }

    TempFolder m_dir;
    WinApp app;
    platform::HeadlessWindow* window = nullptr;
    platform::HeadlessMessageBoxHost& host = platform::GetHeadlessMessageBoxHost();
    Player player;
    DrawGroup root;
    DxDraw::DxScreenSurface32* screen = nullptr;
    DrawContext context;
    ComPtr<DxDraw::DxSurface> parts;
    ComPtr<IArchive> archive;
    SceneWindowFactory oldFactory = nullptr;
};

}  // namespace story_test
