// The spine of the process (see game_main.h). The entry, the application's run and the
// device set-up follow one another as nested scopes, so that whatever leaves one of them
// (the quit request, the end of the data, an error record) passes every tear-down on its
// way out.
#include "game/game_main.h"

#include <cstdlib>

#include "app/frame.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/shell.h"
#include "dxdraw/matrix.h"
#include "dxdraw/window.h"
#include "game/config.h"
#include "game/game_commands.h"
#include "game/game_state.h"
#include "game/title.h"
#include "lib/misc.h"
#include "platform/debug.h"
#include "platform/file.h"
#include "platform/font.h"
#include "platform/format.h"
#include "platform/terminate.h"
#include "platform/text.h"
#include "platform/window.h"
#include "script/variables.h"
#include "sound/sound.h"

namespace {

bool g_bDataMissing = false;

// The menu items of a run: grayed whenever no run is under way.
constexpr int kRunItems[] = {ID_TITLE, ID_SAVE, ID_LOAD, ID_DEBUG_VARIABLES, ID_GOBACK};
// The settings items, grayed while the brand logo shows.
constexpr int kSettingsItems[] = {ID_SOUND_SETTINGS, ID_SYSTEM_SETTINGS, ID_NAME};

void GrayItems(const int* ids, size_t count, bool grayed) {
    if (!MainApp) return;
    for (size_t i = 0; i < count; ++i) MainApp->m_menu.Gray(ids[i], grayed);
}
template <size_t N>
void GrayItems(const int (&ids)[N], bool grayed) {
    GrayItems(ids, N, grayed);
}

// The exception box of the entry. The pointer is shown as a number only: it may point
// anywhere, so nothing it points at is read.
void ShowExceptionBox(const ExceptionHandle& e) {
    if (IsQuietError(e)) return;
    MessageBoxFormat(nullptr, u"Lumivale　体験版 Exception Error",
                     u"Type: %d\r\nSource: %s\r\nLine: %d\r\nPtr: %p\r\nMessage: %s", e.Type, e.Source, e.Line, e.Ptr,
                     e.Message);
}

// The data folder: beside the program when "system.dpk" is there, else "../data/".
std::u16string FindDataFolder() { return FileExists(u"system.dpk") ? u"./" : u"../data/"; }

// One archive of the data, and the name a player would look for when it is missing.
struct DataArchive {
    RefPtr<IArchive>* target;
    std::u16string path;
};

// Opens the three archives: the development folders "script/data" and "script/sound"
// when "script/data/_start.txt" exists and "-A" was not given, else the archive files.
// A missing one: one line on the debug output naming it, then the quiet end of the data.
void OpenDataArchives(const std::u16string& folder) {
    GameState& game = Game();
    bool folders = FileExists((folder + u"script/data/_start.txt").c_str()) && !OptionUseArchives;
    DataArchive archives[] = {
        {&game.SystemArchive, folder + u"system.dpk"},
        {&game.ScriptArchive, folder + (folders ? u"script/data" : u"script.dpk")},
        {&game.SoundArchive, folder + (folders ? u"script/sound" : u"sound.dpk")},
    };
    for (size_t i = 0; i < 3; ++i) {
        DataArchive& a = archives[i];
        a.target->Reset(i == 0 || !folders ? OpenArchiveFile(a.path.c_str()) : OpenFolderArchive(a.path.c_str()));
        if (*a.target) continue;
        g_bDataMissing = true;
        platform::DebugOutput(platform::FormatString(u"velm: no game data: \"%s\" is missing (data folder \"%s%s\")\n",
                                                     a.path.c_str(), ProgramFolder.c_str(), folder.c_str())
                                  .c_str());
        throw ExceptionHandle().SetSource(u"main", 522).Format(kErrorTypeQuit, nullptr, u"データがありません。");
    }
}

// The decide and cancel sounds into effect slots 0 and 1, while sound is on.
void LoadSystemSounds() {
    if (!IsSoundEnabled()) return;
    const char16_t* names[] = {u"SUBMIT.WAV", u"CANCEL.WAV"};
    for (int slot = 0; slot < 2; ++slot) {
        uint64_t size = 0;
        void* image = ReadArchiveMember(Game().SystemArchive.Get(), names[slot], nullptr, 0, &size);
        if (!image) continue;
        LoadSe(slot, image, static_cast<int>(size));
        std::free(image);
    }
}

// The parts picture "SYSTEM" of the system archive; raises when it is missing.
void LoadPartsPicture() {
    Game().PartsPicture.Reset(DxDraw::LoadSurfaceArchive_Dx(Game().SystemArchive.Get(), u"SYSTEM.png"));
}

void StopAllSounds() {
    for (int channel = 0; channel < kStreamChannelCount; ++channel) StopStreamChannel(channel);
}

// Everything GameMain set up, released in its order; runs however GameMain ends.
struct SessionData {
    ~SessionData() {
        GameState& game = Game();
        game.FontList.clear();
        game.PartsPicture.Reset();
        LiveVariables().Clear();
        ClearVariableSnapshot();
        StopAllSounds();
        game.SoundArchive.Reset();
        game.ScriptArchive.Reset();
        game.SystemArchive.Reset();
    }
};

// The loop over runs: each run's result is the next run's mode, until one quits.
void RunScripts() {
    int code = RS_QUIT;
    do {
        ResetScriptThreads();
        GrayItems(kRunItems, true);
        code = RunScript(u"_start.txt", code);
        StopAllSounds();
    } while (code != RS_QUIT);
}

}  // namespace

int FileExists(const char16_t* path) {
    std::string name = PathToUtf8(path);
    platform::File file;
    return !platform::DirectoryExists(name) && file.Open(name, platform::File::Mode::Read) ? 1 : 0;
}

RECT* MoveRect(RECT* rect, int x, int y) {
    int width = rect->right - rect->left, height = rect->bottom - rect->top;
    *rect = RECT{x, y, x + width, y + height};
    return rect;
}

bool DataWasMissing() { return g_bDataMissing; }

void GameMain(GameShell&) {
    g_bDataMissing = false;
    SessionData session;
    OpenDataArchives(FindDataFolder());
    LoadSystemSounds();
    LoadPartsPicture();
    Game().FontList = platform::ListFixedPitchJapaneseFaces();
    SetMasterVolume(VolumeToAttenuation(GameSettings.m_byMasterVolume * 255 / 100));
    CreateDirectories((SettingsFolder + u"/save/").c_str());
    for (uint8_t& byte : Game().PageReadSet) byte = 0;
    Game().LastSaveSlot = -1;
    LoadSystemConfig();
    GrayItems(kRunItems, true);
    GrayItems(kSettingsItems, true);
    ShowBrandLogo();
    GrayItems(kSettingsItems, false);
    RunScripts();
}

int InitAndRunGame() {
    GameShell shell;
    if (shell.Start() != 0) {
        shell.Shutdown();
        return 1;
    }
    try {
        GameMain(shell);
    } catch (const ExceptionHandle& e) {
        ReportExceptionToDebugOutput(e);
    }
    shell.Shutdown();
    return 0;
}

int RunApplication(const std::u16string& commandLine) {
    ReadSettingsAndOptions(commandLine);
    if (!platform::AcquireInstanceLock(u"VELM", platform::Utf16ToUtf8(SettingsFolder))) return kExitNormal;
    platform::SetCurrentFolder(PathToUtf8(ProgramFolder.c_str()));
    InitAndRunGame();
    WriteSettingsBack();
    return DataWasMissing() ? kExitNoData : kExitNormal;
}

int RunVelm(int argc, const char* const* argv) {
    platform::InstallTerminationHandlers();
    platform::UseSystemMessageBoxes();
    std::u16string commandLine = BuildCommandLine(argc, argv);
    InitWindowLibrary(nullptr);
    AllocMatrixStack(128);
    int code = kExitNormal;
    {
        GameCommandsInstalled commands;
        try {
            code = RunApplication(commandLine);
        } catch (const ExceptionHandle& e) {
            ShowExceptionBox(e);
            code = kExitException;
        }
    }
    FreeMatrixStack();
    return code;
}
