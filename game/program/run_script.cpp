// One run of the scenario (see run_script.h). The run's clean-up (system data
// written, scene flags and blocks cleared, the run's lists freed) is a scope guard, so
// that it runs on every way out of the title screen and the story, and only there: an
// error of reading or compiling leaves before it exists.
#include "game/program/run_script.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "app/frame.h"
#include "app/winapp.h"
#include "game/data/save_slots.h"
#include "game/data/system_data.h"
#include "game/state/game_state.h"
#include "game/story/script_app.h"
#include "game/title/title.h"
#include "lib/error.h"
#include "platform/debug.h"
#include "platform/format.h"
#include "platform/msgbox.h"
#include "script/script_error.h"
#include "script/script_group.h"
#include "script/script_run.h"
#include "script/variables.h"

namespace {

// The last byte's lowest bit of the page-read set: the prologue has been seen.
constexpr uint8_t kPrologueSeenBit = 0x01;

struct FreeText {
    void operator()(char* text) const { std::free(text); }
};

// The judge tables of "iv.txt" and the scenario, compiled into the run's group.
void CompileRun(ScriptStateGroup_App* group, const char16_t* scriptName) {
    uint64_t length = 0;
    std::unique_ptr<char, FreeText> iv(LoadScriptFile(u"iv.txt", &length));
    group->LoadIvTables(iv.get(), static_cast<size_t>(length), u"iv.txt");
    std::unique_ptr<char, FreeText> script(LoadScriptFile(scriptName, &length));
    group->CompileScript(script.get(), static_cast<size_t>(length), scriptName);
}

void EnableItem(int id) {
    if (MainApp) MainApp->m_menu.Gray(id, false);
}

// What every way out of the title screen and the story passes.
struct RunCleanup {
    ~RunCleanup() {
        WriteSystemData();
        ClearSceneFlags();
        ClearSceneBlocks();
        Game().Run.BacklogList.clear();
        Game().SystemData.SeenCgList.clear();
    }
};

// The run's group for the scene replay and the debug window, for as long as it lives.
struct RunningScriptSet {
    explicit RunningScriptSet(ScriptStateGroup_App* group) { Game().Run.RunningScript = group; }
    ~RunningScriptSet() { Game().Run.RunningScript = nullptr; }
    RunningScriptSet(const RunningScriptSet&) = delete;
    RunningScriptSet& operator=(const RunningScriptSet&) = delete;
};

// The page the story starts after: -1 for the beginning, the page before the label
// "PRSK" when the title screen asked to skip the prologue. A scenario without that
// label, or with it not behind a page break, starts at its beginning.
int StartPage(ScriptStateGroup_App* group) {
    if (!Game().Modes.PrologueSkip) return -1;
    Game().Modes.PrologueSkip = 0;
    try {
        if (TextScript::ScriptStateNode* page = group->FindLabel(u"PRSK")) return page->m_nPage;
    } catch (const TextScript::ScriptError2& e) {
        platform::DebugOutput(platform::FormatString(u"PRSK: %s (line %d)\n", e.text, e.line).c_str());
    }
    return -1;
}

// A run ended with "REPR" set marks the prologue seen, however it ended.
void MarkPrologueSeenIfAsked() {
    if (GetValue(u"REPR", 0) != 0) Game().SystemData.PageReadSet[kPageReadBytes - 1] |= kPrologueSeenBit;
}

// The part of a run after its compiling: the title screen or the slot, then the story.
int PlayRun(ScriptStateGroup_App* group, int mode) {
    EnableItem(ID_TITLE);
    Game().Modes.PrologueSkip = 0;
    if (mode < RS_LOAD_SLOT) {
        int result = RS_QUIT;
        if (!TakeTitleAnswer(ShowTitleScreen(), &mode, &result)) return result;
    }
    ClearSceneBlocks();
    EnableItem(ID_TITLE);
    EnableItem(ID_LOAD);
    int page = -1;
    if (mode >= RS_LOAD_SLOT) {
        std::u16string message;
        const int slotNumber = mode - RS_LOAD_SLOT + 1;
        if (!LoadSaveSlot(slotNumber, &message, group)) {
            // A slot gone or damaged since it was chosen, or one made for another script
            // (its page is not in this one): say so and go back to the title.
            platform::ShowMessageBox(MainApp, u"エラー", message, platform::MB_OK | platform::MB_ICONWARNING);
            return RS_TITLE;
        }
        page = Game().Modes.ResumePage;
    } else {
        page = StartPage(group);
    }
    SceneReplayActive = 0;
    int result = RS_QUIT;
    try {
        result = group->Run(page);
    } catch (...) {
        MarkPrologueSeenIfAsked();
        throw;
    }
    MarkPrologueSeenIfAsked();
    return result;
}

}  // namespace

bool TakeTitleAnswer(int answer, int* mode, int* result) {
    if (answer >= 1) {
        *mode = answer == 1 ? 0 : answer;
        return true;
    }
    *result = answer == 0 ? RS_QUIT : RS_TITLE;
    return false;
}

int RunScript(const char16_t* scriptName, int mode) {
    ScriptStateGroup_App group;
    RunningScriptSet running(&group);
    CompileRun(&group, scriptName);
    ClearSceneFlags();
    LiveVariables().Clear();
    ClearSceneBlocks();
    Game().Run.BacklogList.clear();
    Game().SystemData.SeenCgList.clear();
    ReadSystemData();
    try {
        RunCleanup cleanup;
        return PlayRun(&group, mode);
    } catch (const ExceptionHandle& e) {
        if (!IsQuietError(e)) throw;
    } catch (const ScriptException& e) {
        // A menu request that reached no wait of the story: the title screen again, or
        // the slot it asked for.
        if (e.code == SX_LOAD && Game().Modes.PendingLoadSlot >= 0) return LoadSlotCode(Game().Modes.PendingLoadSlot);
        return RS_TITLE;
    }
    return RS_QUIT;
}
