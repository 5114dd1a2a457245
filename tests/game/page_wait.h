// Whether the story's page end is waiting for the player: its page cursor is up in the
// message window, beside the frame, the view and the side buttons.
#pragma once

#include "dxdraw/view.h"
#include "game/window/mess_window.h"

namespace game_test {

inline bool WaitingAtPageEnd() {
    MessageWindow* window = StoryWindow();
    if (!window) return false;
    int children = 0;
    for (ssView* v = window->GetFirstChild(); v; v = v->GetNextSibling()) ++children;
    return children > 2 + MessageWindow::kButtonCount;
}

}  // namespace game_test
