// The game's shared state: the scene blocks, the run's modes, what the system data and
// "config.xml" hold, what the session borrows, the scene of a run and what a run keeps,
// each a record of its own, read and written by the script runtime, the commands, the
// saves and the screens. One record, reached through Game(), so that a test can put all of
// it back with ResetGameState(). Also the cuts its names take to fit the fields the files
// store them in. The script engine keeps its own CurrentPage and SceneReplayActive
// (script/script_run.h).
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

// The five scene blocks, each an index into GameState::SceneBlocks, in the order of the
// slot file.
enum SceneBlockIndex : int {
    SceneGrp = 0,  // the picture
    SceneChl = 1,  // the character layer over it
    SceneBgm = 2,  // the music
    SceneSe1 = 3,  // effect channel 1
    SceneSe2 = 4,  // effect channel 2
    kSceneBlockCount = 5,
};

// The kinds of each block.
enum : uint8_t {  // SceneGrp
    GRP_BLACK = 0,
    GRP_WHITE = 1,
    GRP_PICTURE = 2,    // a GRP picture (the name is the GRP name)
    GRP_CHARACTER = 3,  // a CHR character picture (the name is the CHR name)
};
enum : uint8_t { CHL_NONE = 0, CHL_PICTURE = 1 };          // SceneChl
enum : uint8_t { BGM_NONE = 0, BGM_PLAYING = 1 };          // SceneBgm
enum : uint8_t { SE_NONE = 0, SE_ONCE = 1, SE_LOOP = 2 };  // SceneSe1, SceneSe2

// --- Scene block names: Shift-JIS in the block, UTF-16 in the program. ---
// Stores kind and name; a name over 30 Shift-JIS bytes is cut before the character that
// would not fit, so the block always ends in its zero.
void SetSceneBlock(SceneStateBlock* block, uint8_t kind, const char16_t* name);
// The block's name in UTF-16 (at most its 30 bytes, even when a damaged block lacks the zero).
std::u16string SceneBlockName(const SceneStateBlock& block);
// Every scene block's kind 0 (a black screen, nothing else): a scene that starts empty.
void ClearSceneBlocks();

// One shown message: the text as shown (hero names put in) and the voice line attached
// to it in upper case, empty when there is none.
struct BacklogEntry {
    std::u16string text;
    std::u16string voice;
};

constexpr int kBacklogMax = 60;       // BacklogList keeps the newest 60 messages
constexpr int kPageReadBytes = 2048;  // one bit per page, pages 0 to 16383
constexpr int kPrologueSeenPage = 16383;
constexpr int kSceneLayerCount = 24;    // layer 0 the picture, 23 the message window
constexpr int kChannelTrackUnits = 20;  // a track name and its terminating zero

// The code a run ends with (RunScript, ScriptStateGroup_App::Run), which is the next run's
// mode; the title screen answers a load the same way.
enum : int {
    RS_QUIT = 0,       // end the program (as a mode: the title screen first)
    RS_TITLE = 1,      // run again from the title screen
    RS_LOAD_SLOT = 2,  // and on: load the slot of index code - RS_LOAD_SLOT (LoadSlotCode)
};
// The code that loads the slot of index slot (slot number slot + 1).
constexpr int LoadSlotCode(int slot) { return RS_LOAD_SLOT + slot; }

// The run's modes: how the story plays at this moment, and how the next run starts.
struct RunModes {
    int PendingTransition = 0;
    int SkipMode = SKIP_OFF;
    int AutoMode = 0;          // 1: pages advance by themselves
    int MessageOnScreen = 0;   // 1 once a text is shown, 0 after a page end
    int PendingLoadSlot = -1;  // the slot index to load when the run ends with SX_LOAD
    int RedrawFlags = 0;
    // Set by LoadSaveSlot: the page the next run starts after (-1: from the first node).
    int ResumePage = -1;
    // Set by the title screen when a new game skips the prologue: the run then starts
    // after the page before the label "PRSK".
    int PrologueSkip = 0;
};

// What "save00.dat" keeps across all runs (ReadSystemData, WriteSystemData), and how its
// last write went.
struct SystemDataRecord {
    int LastSaveSlot = -1;
    // What message text puts in for "#1" and "#2"; at most kHeroNameUnits - 1 units each
    // (SetHeroName).
    std::u16string HeroFamilyName;
    std::u16string HeroGivenName;
    // Page n is bit 0x80 >> (n % 8) of byte n / 8; page 16383 marks the prologue seen.
    uint8_t PageReadSet[kPageReadBytes]{};
    // The unlocked replay scenes (upper case) and the first three letters of every GRP
    // picture shown.
    std::vector<std::u16string> SceneFlagNames;
    std::vector<std::u16string> SeenCgList;
    // The file image the last write could not put on the disk (empty once a write
    // succeeded): the next run reads it instead of the older file. Whether the player has
    // been told of the failure since the last write that succeeded. Whether the file is
    // left alone this run: it could be neither read nor set aside.
    std::vector<uint8_t> UnsavedSystemData;
    bool SystemDataFailureTold = false;
    bool SystemDataProtected = false;
};

// What "config.xml" (system part) gave, read once at start-up (LoadSystemConfig,
// game/data/config.h).
struct SystemConfig {
    int TitleMenuPos[2] = {0, 0};  // top-left of the title menu
    int EndingPictureCount = 0;
    std::u16string TitleBgmName;   // title, extras and scene replay music
    std::u16string CgModeBgmName;  // CG album music
    CharacterPositionTable ChrPositions;
    CharacterPositionTable ChlPositions;
};

// What GameMain sets up for its whole run loop: the archives, the screen view and the parts
// picture "SYSTEM" of the system archive are borrowed (not owned); the fixed-pitch faces
// the system settings offer. All empty outside the loop.
struct SessionResources {
    IArchive* ScriptArchive = nullptr;
    IArchive* SoundArchive = nullptr;
    ssGroup* ScreenView = nullptr;
    DxDraw::DxSurface* PartsPicture = nullptr;
    std::vector<std::u16string> FontList;
};

// The scene of a story run, lent by the StoryScene that owns it (game/story/story_scene.h)
// while it lives; null outside one. The layers are children of SceneRoot in index order; ScenePicture is the
// staging picture; BackgroundSprite shows a surface of its own.
struct SceneViews {
    DxDraw::DxDrawGroup* SceneRoot = nullptr;
    DxDraw::DxDrawGroup* SceneLayers[kSceneLayerCount] = {};
    DxDraw::DxSprite* BackgroundSprite = nullptr;
    DxDraw::DxSurface* ScenePicture = nullptr;
    ISceneWindow* GameMessageWindow = nullptr;
};

// What a run of the script keeps beside its scene.
struct RunRecord {
    // The last messages shown, oldest first (at most kBacklogMax).
    std::deque<BacklogEntry> BacklogList;
    // Per sound channel the name of the last music or voice started on it (cut to fit).
    char16_t ChannelTrack[4][kChannelTrackUnits] = {};
    // The group RunScript compiled, from the moment it is made until RunScript returns
    // (title screen included), else null (not owned). The scene replay runs its scenes
    // from it; the debug window reads and changes it.
    ScriptStateGroup_App* RunningScript = nullptr;
};

// The game's shared state, one record per concern.
struct GameState {
    SceneStateBlock SceneBlocks[kSceneBlockCount]{};  // by SceneBlockIndex
    RunModes Modes;
    SystemDataRecord SystemData;
    SystemConfig Config;
    SessionResources Session;
    SceneViews Scene;
    RunRecord Run;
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
