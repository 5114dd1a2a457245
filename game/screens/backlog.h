// The backlog screen: the messages of the run again over a darkened copy of the scene,
// a face beside each message that had a voice (a click on it plays the voice again),
// scrolled by keys, the wheel, two arrows and a draggable thumb. The page end's backlog
// button opens it (ShowBacklog); the layout is a plain function so that what the screen
// shows can be checked without drawing it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "game/state/game_state.h"

constexpr int kBacklogLineUnits = 46;   // a line holds at most this many UTF-16 units
constexpr int kBacklogLineHeight = 24;  // pixels
constexpr int kBacklogVisibleLines = 25;

// The lines of the backlog and where its voices stand.
struct BacklogLayout {
    struct Voice {
        int line;             // the entry's first line: the face button spans lines line, line + 1
        std::u16string name;  // the voice line, as BacklogEntry keeps it
    };
    std::vector<std::u16string> lines;  // without their line feeds; "" for an empty line
    std::vector<Voice> voices;
};

// Each entry cut into lines of at most 46 units, a line feed also ending a line (it is not
// kept), and one empty line after every entry; a voice button for each entry with a voice.
BacklogLayout LayoutBacklog(const std::deque<BacklogEntry>& entries);

// The highest first visible line: lines - 25, 0 for 25 lines or fewer.
int BacklogMaxFirstLine(int lineCount);

// The backlog screen over the scene, until the player closes it.
void ShowBacklog();
