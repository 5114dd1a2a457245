// The game's shared state: the modes, scene blocks, page-read set and lists that the
// script runtime, the commands, the saves and the screens read and write. One record,
// reached through Game(), so that a test can put all of it back with ResetGameState().
// Also the cuts its names take to fit the fields the files store them in. The script
// engine keeps its own CurrentPage and SceneReplayActive (script/script_run.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct IArchive;
class ssGroup;
class ISceneWindow;
class ScriptStateGroup_App;
namespace DxDraw {
class DxDrawGroup;
class DxSprite;
class DxSurface;
}  // namespace DxDraw

// Units of a hero name field, its terminating NUL included.
constexpr size_t kHeroNameUnits = 64;

// One entry of a character position table: the letter upper-cased ("*" matches every
// letter) and the x position in screen pixels. Character layers are always drawn at y 0.
struct CharacterPosition {
    char16_t letter;
    int32_t x;
};
using CharacterPositionTable = std::vector<CharacterPosition>;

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

// --- Scene block names: Shift-JIS in the block, UTF-16 in the program. ---
// Stores kind and name; a name over 30 Shift-JIS bytes is cut before the character that
// would not fit, so the block always ends in its zero.
void SetSceneBlock(SceneStateBlock* block, uint8_t kind, const char16_t* name);
// The block's name in UTF-16 (at most its 30 bytes, even when a damaged block lacks the zero).
std::u16string SceneBlockName(const SceneStateBlock& block);

// One shown message: the text as shown (hero names put in) and the voice line attached
// to it in upper case, empty when there is none.
struct BacklogEntry {
    std::u16string text;
    std::u16string voice;
};

constexpr int kBacklogMax = 60;       // BacklogList keeps the newest 60 messages
constexpr int kPageReadBytes = 2048;  // one bit per page, pages 0 to 16383
constexpr int kPrologueSeenPage = 16383;
constexpr int kSceneLayerCount = 24;     // layer 0 the picture, 23 the message window
constexpr int kChannelTrackUnits = 20;   // a track name and its terminating zero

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
    std::u16string HeroFamilyName;  // at most kHeroNameUnits - 1 units (SetHeroName)
    std::u16string HeroGivenName;
    // The file image the last write of "save00.dat" could not put on the disk (empty once
    // a write succeeded): the next run reads it instead of the older file. And whether the
    // player has been told of the failure since the last write that succeeded.
    std::vector<uint8_t> UnsavedSystemData;
    bool SystemDataFailureTold = false;

    // --- The script runtime: what a run plays on, its scene and the channel tracks. ---
    // The archives and the screen view, set by the start-up (not owned).
    IArchive* ScriptArchive = nullptr;
    IArchive* SoundArchive = nullptr;
    ssGroup* ScreenView = nullptr;
    // The parts picture "SYSTEM" of the system archive (set by the start-up, not owned).
    DxDraw::DxSurface* PartsPicture = nullptr;
    // The scene, which exists only while a run plays (null outside one). The layers are
    // children of SceneRoot in index order; ScenePicture is the staging picture (one
    // reference, the scene's); BackgroundSprite owns no reference to its surface.
    DxDraw::DxDrawGroup* SceneRoot = nullptr;
    DxDraw::DxDrawGroup* SceneLayers[kSceneLayerCount] = {};
    DxDraw::DxSprite* BackgroundSprite = nullptr;
    DxDraw::DxSurface* ScenePicture = nullptr;
    ISceneWindow* GameMessageWindow = nullptr;
    // Per sound channel the name of the last music or voice started on it (cut to fit).
    char16_t ChannelTrack[4][kChannelTrackUnits] = {};

    // From "config.xml" (system part), read once at start-up (LoadSystemConfig,
    // game/data/config.h).
    int TitleMenuPos[2] = {0, 0};  // top-left of the title menu
    int EndingPictureCount = 0;
    std::u16string TitleBgmName;   // title, extras and scene replay music
    std::u16string CgModeBgmName;  // CG album music
    CharacterPositionTable ChrPositions;
    CharacterPositionTable ChlPositions;

    // Set by LoadSaveSlot: the page the next run starts after (-1: from the first node).
    int ResumePage = -1;

    // --- The session: what GameMain sets up for its whole run loop. ---
    // The fixed-pitch faces the system settings offer (empty outside the loop).
    std::vector<std::u16string> FontList;
    // Set by the title screen when a new game skips the prologue: the run then starts
    // after the page before the label "PRSK".
    int PrologueSkip = 0;

    // --- The script of the current run. ---
    // The group RunScript compiled, from the moment it is made until RunScript returns
    // (title screen included), else null (not owned). The scene replay runs its scenes
    // from it; the debug window reads and changes it.
    ScriptStateGroup_App* RunningScript = nullptr;
};

// The one record of the running game.
GameState& Game();
// Every member back to its start value (what a fresh process has).
void ResetGameState();

// Marks page n read; pages outside 0-16383 are ignored.
void SetPageRead(int page);
// 1 when page n is marked read; 0 for an unread page and for pages outside 0-16383.
int IsPageRead(int page);

// --- Names cut to their fields ---
// Copies name into a hero name field (HeroFamilyName or HeroGivenName), cut to the
// field's 63 units and never inside a surrogate pair; null stores the empty name.
void SetHeroName(std::u16string& field, const char16_t* name);
// A hero name that fits its 64-unit buffer with the terminator: cut to 63 units (or at an
// embedded NUL), never inside a surrogate pair.
std::u16string FitHeroName(const std::u16string& name);
// Shift-JIS bytes cut to at most maxBytes, never between a lead byte and its trail byte,
// and at a NUL byte.
std::string CutSjis(const std::string& sjis, size_t maxBytes);
// UTF-16 text as Shift-JIS of at most maxBytes (CutSjis).
std::string ToSjisCut(const std::u16string& text, size_t maxBytes);
