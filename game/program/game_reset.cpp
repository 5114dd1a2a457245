// The reset of the game and its shell (see game_reset.h).
#include "game/program/game_reset.h"

#include "app/shell.h"
#include "game/data/save_capture.h"
#include "game/media/picture.h"
#include "game/state/game_state.h"
#include "game/story/debug_window.h"
#include "game/story/go_back.h"
#include "script/script_run.h"
#include "script/variables.h"

// Puts back, one after another, globals that live in several modules; new mutable state needs its
// own line here unless ResetShellState or ResetGameState already covers it.
void ResetGameAndShell() {
    ResetShellState();
    LiveVariables().Clear();
    ClearVariableSnapshot();
    CurrentPage = 0;
    SceneReplayActive = 0;
    ResetGameState();
    // Assigning through the returned reference replaces all the sources with a default-built set.
    SaveSources() = SaveSlotSources();
    ClearGoBackHistory();
    DropPrefetchedPictures();
    ClearPictureCache();
    SetPictureCacheLimit(kPictureCacheBytes);
    DebugFlagNumber = 0;
}
