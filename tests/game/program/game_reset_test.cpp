// The one reset of the game and its shell: each piece that play or a start-up changes is
// back as a fresh process has it.
#include "game/program/game_reset.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/frame.h"
#include "app/input.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/speed.h"
#include "dxdraw/surface.h"
#include "game/data/save_capture.h"
#include "game/data/system_data.h"
#include "game/media/picture.h"
#include "game/state/game_state.h"
#include "game/story/debug_window.h"
#include "game/story/go_back.h"
#include "script/script_run.h"
#include "script/variables.h"
#include "tests/game/game_fixture.h"

namespace {

// Serves as a non-null value for the save writer's image source. The test compares the pointer
// with null and does not call the function itself.
DxDraw::DxSurface* NoPicture(IArchive*, const char16_t*, int) { return nullptr; }

// Works through a table: each piece is changed, seen to differ from the fresh state, reset, then
// judged again by the same check. A check blind to its own change therefore fails, where it would
// otherwise pass without proving anything.
TEST(GameReset, EveryPieceOfTheGameAndTheShellComesBack) {
    // Comes before the fresh values are read below, so that nothing left by an earlier test in
    // this process is taken for a default.
    ResetGameAndShell();
    ComPtr<IArchive> archive = game_test::MakeArchive("reset.dpk", {{"pic.png", game_test::SolidPng(4, 4, 1, 2, 3)}});
    ASSERT_TRUE(archive);
    ComPtr<DxDraw::DxSurface> kept(LoadScriptImage(archive.Get(), u"pic", 0));
    // Holds the surface loaded before the reset. While it is held, a newly made surface cannot get
    // the same address, so differing pointers prove that the layer was loaded anew.
    ComPtr<DxDraw::DxSurface> cachedBefore;
    // Read from the reset state, not written as a constant. The change flips the lowest bit, so 0
    // becomes 1 and 1 becomes 0: it differs from the default whichever that is.
    const uint8_t freshFastGraphics = GameSettings.m_bFastGraphics;

    // The check runs twice for each piece, before and after the reset, so it must not itself bring
    // back the fresh state.
    struct Piece {
        const char* what;
        std::function<void()> change;
        std::function<bool()> fresh;
    };
    // Some entries capture the locals above by reference, so those must be declared before the
    // table and outlive it.
    const Piece pieces[] = {
        // The game's record, one member of each of its parts.
        {"a scene block", [] { Game().SceneBlocks[SceneBgm].kind = BGM_PLAYING; },
         [] { return Game().SceneBlocks[SceneBgm].kind == BGM_NONE; }},
        {"a mode of the run", [] { Game().Modes.SkipMode = SKIP_HELD; },
         [] { return Game().Modes.SkipMode == SKIP_OFF; }},
        {"the page-read set", [] { SetPageRead(5); }, [] { return IsPageRead(5) == 0; }},
        {"the system data left alone", [] { Game().SystemData.SystemDataProtected = true; },
         [] { return !Game().SystemData.SystemDataProtected; }},
        {"what config.xml gave", [] { Game().Config.TitleBgmName = u"b01"; },
         [] { return Game().Config.TitleBgmName.empty(); }},
        {"the session's archive", [&] { Game().Session.ScriptArchive = archive.Get(); },
         [] { return Game().Session.ScriptArchive == nullptr; }},
        {"the backlog",
         [] {
             Game().Run.BacklogList.push_back({u"text", u""});
         },
         [] { return Game().Run.BacklogList.empty(); }},
        // The script engine's.
        {"a live variable", [] { LiveVariables().Set(u"A", 1); }, [] { return GetValue(u"A", -1) == -1; }},
        {"the variable snapshot",
         [] {
             // Set first so that the snapshot has something to hold; one taken of no variables
             // would have size 0, the same as the fresh state.
             LiveVariables().Set(u"A", 1);
             SnapshotVariables();
         },
         [] { return VariableSnapshot().size() == 0; }},
        {"the current page", [] { CurrentPage = 7; }, [] { return CurrentPage == 0; }},
        {"the replay flag", [] { SceneReplayActive = 1; }, [] { return SceneReplayActive == 0; }},
        // The rest of the game's.
        {"the save writer's sources", [] { SaveSources().loadImage = NoPicture; },
         [] { return SaveSources().loadImage == nullptr; }},
        {"the kept page ends", [] { StartGoBackHistory(3); }, [] { return GoBackDepth() == 0; }},
        // (Taking a kept picture to look for it keeps it again.)
        {"a picture kept for its screen", [&] { KeepScriptImage(archive.Get(), u"gone", kept.Get()); },
         [&] {
             // The archive has only "pic.png", so a picture under "gone" can come only from the
             // kept ones.
             ComPtr<DxDraw::DxSurface> taken(LoadScriptImage(archive.Get(), u"gone", 1));
             // Without this the check before the reset would use the picture up, and the one after
             // it would pass even if the reset had left kept pictures alone.
             if (taken) KeepScriptImage(archive.Get(), u"gone", taken.Get());
             return taken == nullptr;
         }},
        {"the layer cache", [&] { cachedBefore = ComPtr<DxDraw::DxSurface>(LoadScriptLayer(archive.Get(), u"pic")); },
         [&] { return ComPtr<DxDraw::DxSurface>(LoadScriptLayer(archive.Get(), u"pic")).Get() != cachedBefore.Get(); }},
        {"the layer cache's limit", [] { SetPictureCacheLimit(0); },
         [&] {
             // With the limit at 0 two loads in a row give different surfaces; with the default
             // limit the second gives the first again. Holding the first keeps its address from
             // being reused, which could make the two look equal.
             ComPtr<DxDraw::DxSurface> first(LoadScriptLayer(archive.Get(), u"pic"));
             return ComPtr<DxDraw::DxSurface>(LoadScriptLayer(archive.Get(), u"pic")).Get() == first.Get();
         }},
        {"the flag dialog's number", [] { DebugFlagNumber = 15; }, [] { return DebugFlagNumber == 0; }},
        // The shell's.
        {"a setting", [] { GameSettings.m_bFastGraphics ^= 1; },
         [&] { return GameSettings.m_bFastGraphics == freshFastGraphics; }},
        {"the message speed", [] { SetMessageSpeed(0); }, [] { return GetMessageSpeedIndex() == 2; }},
        {"the settings folder", [] { SettingsFolder = u"/tmp/elsewhere"; }, [] { return SettingsFolder.empty(); }},
        {"an option", [] { OptionDebug = 2; }, [] { return OptionDebug == 0; }},
        {"the quit request", [] { QuitRequested = 1; }, [] { return QuitRequested == 0; }},
        {"a menu request", [] { PendingMenuRequest = MR_LOAD; }, [] { return PendingMenuRequest == MR_NONE; }},
        {"the active flag", [] { AppActive = 0; }, [] { return AppActive == 1; }},
        {"the input record", [] { InputState.m_uHeld = IN_MOUSE_L; }, [] { return InputState.m_uHeld == 0; }},
    };
    for (const Piece& piece : pieces) {
        SCOPED_TRACE(piece.what);
        piece.change();
        // An expectation, not an assertion, so a failing piece is still reset and the rest are
        // still tried.
        EXPECT_FALSE(piece.fresh()) << "the change shows";
        ResetGameAndShell();
        EXPECT_TRUE(piece.fresh());
    }
    // Let go before the last reset, so that the test's own hold on the old layer does not outlast
    // it.
    cachedBefore = ComPtr<DxDraw::DxSurface>();
    ResetGameAndShell();
}

}  // namespace
