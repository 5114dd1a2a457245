// The stage of the screens around the story (backlog, CG album, scene replay): the headless
// message stage with the screen view and parts picture given to the game, the sound
// manager on the headless output, the message boxes answered by the headless host, and a
// probe that sees every frame from inside the frame step while a screen runs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/frame.h"
#include "dxdraw/dxdrawview.h"
#include "dxdraw/sprite.h"
#include "game/media/game_sound.h"
#include "lib/act.h"
#include "platform/audio.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "sound/sound.h"
#include "tests/game/game_fixture.h"
#include "tests/game/mess_fixture.h"

namespace extras_fixture {

// Shift-JIS bytes of UTF-8 text, as scripts and members hold them.
inline std::vector<uint8_t> Sjis(const std::string& utf8) {
    const std::string s = platform::Utf16ToSjis(platform::Utf8ToUtf16(utf8));
    return std::vector<uint8_t>(s.begin(), s.end());
}

inline std::vector<ssView*> Children(ssGroup* group) {
    std::vector<ssView*> out;
    for (ssView* v = group ? group->GetFirstChild() : nullptr; v; v = v->GetNextSibling()) out.push_back(v);
    return out;
}

inline POINT PosOf(ssView* view) {
    RECT r{};
    dynamic_cast<DxDraw::DxDrawView*>(view)->GetPosRect(&r);
    return POINT{r.left, r.top};
}

class ExtrasStage : public mess_fixture::HeadlessStage {
protected:
    void SetUp() override {
        HeadlessStage::SetUp();
        platform::UseHeadlessSound(true);
        SoundConfig config = {1, 22050, 2, 16, 2, 0, 0};
        ASSERT_EQ(SoundInit(nullptr, config), 0u);
        boxes.SetAnswers("");
        platform::SetMessageBoxHost(&boxes);
        Game().Session.ScreenView = screen;
        Game().Session.PartsPicture = parts.Get();
        s_probe = nullptr;
        m_pProbeTask = MakeACT(ProbeTask, nullptr);
        AttachACT(5, m_pProbeTask);
    }
    void TearDown() override {
        s_probe = nullptr;
        platform::SetMessageBoxHost(nullptr);
        SoundShutdown();
        HeadlessStage::TearDown();
    }
    // A line of the input script for the frame that lies frame frames from now.
    static std::string At(int frame, const std::string& items) {
        return std::to_string(FrameCount() + static_cast<uint64_t>(frame)) + ": " + items + "\n";
    }
    // Called once per frame, after the frame is drawn, until the test ends.
    void Probe(std::function<void()> probe) { s_probe = std::move(probe); }
    // The archive the screens read (script and sound alike).
    void UseArchive(const game_test::Members& members) {
        archive = game_test::MakeArchive("extras.dpk", members);
        ASSERT_TRUE(archive);
        Game().Session.ScriptArchive = Game().Session.SoundArchive = archive.Get();
    }
    static bool VoicePlaying() { return IsStreamPlaying(GetChannelKey(kVoiceChannel)) != 0; }

    platform::HeadlessMessageBoxHost boxes;
    ComPtr<IArchive> archive;

private:
    static int ProbeTask(ACT*, unsigned message, ACT*, void*) {
        if (message == ACTM_RUN_END && s_probe) s_probe();
        return 0;
    }
    static inline std::function<void()> s_probe;
    ACT* m_pProbeTask = nullptr;
};

}  // namespace extras_fixture
