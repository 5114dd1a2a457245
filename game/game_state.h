// The game's shared state: the modes, scene blocks, page-read set and lists that the
// script runtime, the commands, the saves and the screens read and write. One record,
// reached through Game(), so that a test can put all of it back with ResetGameState().
// The script engine keeps its own CurrentPage and SceneReplayActive (script/script_run.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "dxdraw/surface.h"
#include "lib/archive.h"
#include "lib/refptr.h"

class MessageWindow;

// Units of a hero name field, its terminating NUL included.
constexpr size_t kHeroNameUnits = 64;

// PendingTransition flags.
enum : int {
    PT_FROM_SOLID = 1,   // the screen was made solid black or white
    PT_NEW_PICTURE = 2,  // ScenePicture holds a composed picture not yet shown
};

// SkipMode values.
enum : int {
    SKIP_OFF = 0,
    SKIP_BUTTON = 1,  // started with the window's skip button; decide input stops it
    SKIP_HELD = 2,    // started by holding Shift at a page end; lasts while it is held
};

// RedrawFlags bits, set by the system settings dialog.
enum : int {
    RF_STOP_SKIP = 4,    // the stop-at-unread switch changed (the page end consumes it)
    RF_RELAYOUT = 0x10,  // the font face changed (text views consume it)
};

// What the scene shows or plays, stored byte for byte in every save slot: a kind and a
// Shift-JIS name of at most 30 bytes with its terminating zero.
struct SceneStateBlock {
    uint8_t kind;
    char name[31];
};
static_assert(sizeof(SceneStateBlock) == 32, "a scene block is 32 bytes in the slot file");

// One shown message: the text as shown (hero names put in) and the voice line attached
// to it in upper case, empty when there is none.
struct BacklogEntry {
    std::u16string text;
    std::u16string voice;
};

constexpr int kBacklogMax = 60;       // BacklogList keeps the newest 60 messages
constexpr int kPageReadBytes = 2048;  // one bit per page, pages 0 to 16383
constexpr int kPrologueSeenPage = 16383;

struct GameState {
    // The five scene blocks, in the order of the slot file.
    SceneStateBlock SceneGrp{};  // 0 black, 1 white, 2 GRP picture, 3 CHR picture
    SceneStateBlock SceneChl{};  // 0 none, 1 CHL picture
    SceneStateBlock SceneBgm{};  // 0 none, 1 playing
    SceneStateBlock SceneSe1{};  // 0 none, 1 played once, 2 looping
    SceneStateBlock SceneSe2{};

    // Modes of the run.
    int PendingTransition = 0;
    int SkipMode = SKIP_OFF;
    int AutoMode = 0;
    int MessageOnScreen = 0;
    int PendingLoadSlot = -1;  // the slot to load when the run ends with SX_LOAD
    int RedrawFlags = 0;

    // Page n is bit 0x80 >> (n % 8) of byte n / 8; page 16383 marks the prologue seen.
    uint8_t PageReadSet[kPageReadBytes]{};

    // Lists kept by the system data and the runs: the first three letters of every GRP
    // picture shown, the unlocked replay scenes (upper case), the last messages.
    std::vector<std::u16string> SeenCgList;
    std::vector<std::u16string> SceneFlagNames;
    std::deque<BacklogEntry> BacklogList;

    // The system data's own fields; the hero's names are what message text puts in
    // for "#1" and "#2".
    int LastSaveSlot = -1;
    char16_t HeroFamilyName[kHeroNameUnits] = {};
    char16_t HeroGivenName[kHeroNameUnits] = {};

    // The message window of the run, null outside a run.
    MessageWindow* GameMessageWindow = nullptr;

    // The session's data, set up by GameMain for its whole run loop (null or empty outside
    // it): the three archives, the parts picture "SYSTEM" that every drawn button, cursor
    // and frame comes from, and the fixed-pitch faces the system settings offer.
    RefPtr<IArchive> SystemArchive;
    RefPtr<IArchive> ScriptArchive;
    RefPtr<IArchive> SoundArchive;
    RefPtr<DxDraw::DxSurface> PartsPicture;
    std::vector<std::u16string> FontList;
    // Set by the title screen when a new game skips the prologue: the run then starts at
    // the page before the label "PRSK".
    int PrologueSkip = 0;
};

// The one record of the running game.
GameState& Game();
// Every member back to its start value (what a fresh process has).
void ResetGameState();

// Marks page n read; pages outside 0-16383 are ignored.
void SetPageRead(int page);
// 1 when page n is marked read; 0 for an unread page and for pages outside 0-16383.
int IsPageRead(int page);

// Copies name into a hero name field (HeroFamilyName or HeroGivenName), cut to the
// field's 63 units and never inside a surrogate pair; null stores the empty name.
void SetHeroName(char16_t (&field)[kHeroNameUnits], const char16_t* name);
