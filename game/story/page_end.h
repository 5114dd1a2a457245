// The page end of PAGE and of SED in a replay: the save items offered while it lasts, the
// skip and auto modes going on by themselves or the player's wait with the blinking page
// cursor and the window's side buttons (backlog, skip, auto, quick save and load), then the
// window cleared and the variables snapshotted.
#pragma once

// The whole page end for the page that follows (nextPage, the node's page number). A
// ScriptException leaving a wait (a menu request) passes after the voice is stopped and the
// cursor is gone.
void RunPageEnd(int nextPage);
