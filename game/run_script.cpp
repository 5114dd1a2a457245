// One run of the scenario (RunScript, see game_main.h). The run's clean-up (system data
// written, scene flags and blocks cleared, the run's lists freed) is a scope guard, so
// that it runs on every way out of the title screen and the story, and only there: an
// error of reading or compiling leaves before it exists.
#include <cstdlib>
#include <memory>
#include <string>

#include "app/frame.h"
#include "app/winapp.h"
#include "game/game_main.h"
#include "game/game_state.h"
#include "game/save_slots.h"
#include "game/system_data.h"
#include "game/title.h"
#include "lib/error.h"
#include "platform/debug.h"
#include "platform/format.h"
#include "script/script_error.h"
#include "script/script_group.h"
#include "script/script_run.h"
#include "script/variables.h"

using TextScript::ScriptStateGroup;

namespace {

// The last byte's lowest bit of the page-read set: the prologue has been seen.
constexpr uint8_t kPrologueSeenBit = 0x01;

// A member of the script archive as text with a NUL behind it; the caller frees it.
char* LoadScriptFile(const char16_t* name) {
    IArchive* archive = Game().ScriptArchive.Get();
    uint64_t length = 0;
    char* text = archive && FindArchiveFile(archive, name, nullptr) ? ReadArchiveText(archive, name, nullptr, 0, &length)
                                                                     : nullptr;
    if (!text) {
        throw ExceptionHandle().SetSource(u"script/scr_gui", 3032).Format(kErrorTypeError, nullptr,
                                                                          u"Script: file not found '%s'", name);
    }
    return text;
}

struct FreeText {
    void operator()(char* text) const { std::free(text); }
};

// The judge tables of "iv.txt" and the scenario, compiled into the run's group.
void CompileRun(ScriptStateGroup* group, const char16_t* scriptName) {
    std::unique_ptr<char, FreeText> iv(LoadScriptFile(u"iv.txt"));
    group->LoadIvTables(iv.get(), std::char_traits<char>::length(iv.get()), u"iv.txt");
    std::unique_ptr<char, FreeText> script(LoadScriptFile(scriptName));
    group->CompileScript(script.get(), std::char_traits<char>::length(script.get()), scriptName);
}

void ClearSceneBlocks() {
    GameState& game = Game();
    for (SceneStateBlock* block : {&game.SceneGrp, &game.SceneChl, &game.SceneBgm, &game.SceneSe1, &game.SceneSe2})
        block->kind = 0;
}

void EnableItem(int id) {
    if (MainApp) MainApp->m_menu.Gray(id, false);
}

// What every way out of the title screen and the story passes.
struct RunCleanup {
    ~RunCleanup() {
        WriteSystemData();
        Game().SceneFlagNames.clear();
        ClearSceneBlocks();
        Game().BacklogList.clear();
        Game().SeenCgList.clear();
    }
};

// The page the story starts after: -1 for the beginning, the page before the label
// "PRSK" when the title screen asked to skip the prologue. A scenario without that
// label, or with it not behind a page break, starts at its beginning.
int StartPage(ScriptStateGroup* group) {
    if (!Game().PrologueSkip) return -1;
    Game().PrologueSkip = 0;
    try {
        if (TextScript::ScriptStateNode* page = group->FindLabel(u"PRSK")) return page->m_nPage;
    } catch (const TextScript::ScriptError2& e) {
        platform::DebugOutput(platform::FormatString(u"PRSK: %s (line %d)\n", e.text, e.line).c_str());
    }
    return -1;
}

// The story from page: the run's result as a RunScript code.
int PlayStory(ScriptStateGroup* group, int page) {
    int run = group->Run(page);
    switch (run) {
    case RUN_TITLE: return RS_TITLE;
    case RUN_LOAD: return Game().PendingLoadSlot + 2;
    default: return RS_QUIT;
    }
}

// A run ended with "REPR" set marks the prologue seen, however it ended.
void MarkPrologueSeenIfAsked() {
    if (GetValue(u"REPR", 0) != 0) Game().PageReadSet[kPageReadBytes - 1] |= kPrologueSeenBit;
}

// Steps 4 to 8 of a run: the title screen or the slot, then the story.
int PlayRun(ScriptStateGroup* group, int mode) {
    EnableItem(ID_TITLE);
    Game().PrologueSkip = 0;
    if (mode < 2) {
        int result = RS_QUIT;
        if (!TakeTitleAnswer(ShowTitleScreen(), &mode, &result)) return result;
    }
    ClearSceneBlocks();
    EnableItem(ID_TITLE);
    EnableItem(ID_LOAD);
    int page = -1;
    if (mode >= 2) {
        LoadSaveSlot(mode - 1);
        page = CurrentPage;
    } else {
        page = StartPage(group);
    }
    SceneReplayActive = 0;
    int result = RS_QUIT;
    try {
        result = PlayStory(group, page);
    } catch (...) {
        MarkPrologueSeenIfAsked();
        throw;
    }
    MarkPrologueSeenIfAsked();
    return result;
}

}  // namespace

bool TakeTitleAnswer(int answer, int* mode, int* result) {
    if (answer == -1) *result = RS_TITLE;
    else if (answer == 0) *result = RS_QUIT;
    else *mode = answer == 1 ? 0 : answer;
    return answer >= 1;
}

int RunScript(const char16_t* scriptName, int mode) {
    ScriptStateGroup group;
    CompileRun(&group, scriptName);
    Game().SceneFlagNames.clear();
    LiveVariables().Clear();
    ClearSceneBlocks();
    Game().BacklogList.clear();
    Game().SeenCgList.clear();
    ReadSystemData();
    try {
        RunCleanup cleanup;
        return PlayRun(&group, mode);
    } catch (const ExceptionHandle& e) {
        if (!IsQuietError(e)) throw;
    } catch (const ScriptException& e) {
        // A menu request that reached no wait of the story: the title screen again, or
        // the slot it asked for.
        if (e.code == SX_LOAD && Game().PendingLoadSlot >= 0) return Game().PendingLoadSlot + 2;
        return RS_TITLE;
    }
    return RS_QUIT;
}
