// The spine of the process (see game_main.h). The entry, the application's run and the
// device set-up follow one another as nested scopes, so that whatever leaves one of them
// (the quit request, the end of the data, an error record) passes every tear-down on its
// way out.
#include "game/program/game_main.h"

#include <cstdint>
#include <cstdlib>
#include <exception>

#include "app/frame.h"
#include "app/options.h"
#include "app/script_frame.h"
#include "app/settings.h"
#include "app/shell.h"
#include "dxdraw/matrix.h"
#include "dxdraw/window.h"
#include "game/data/config.h"
#include "game/media/game_sound.h"
#include "game/media/picture.h"
#include "game/program/game_commands.h"
#include "game/program/run_script.h"
#include "game/state/game_state.h"
#include "game/story/script_app.h"
#include "game/title/logo.h"
#include "game/window/mess_window.h"
#include "game/window/scene_window.h"
#include "lib/archive.h"
#include "lib/error.h"
#include "lib/misc.h"
#include "lib/refptr.h"
#include "platform/debug.h"
#include "platform/file.h"
#include "platform/font.h"
#include "platform/format.h"
#include "platform/terminate.h"
#include "platform/text.h"
#include "platform/window.h"
#include "script/script_error.h"
#include "script/script_exception.h"
#include "sound/sound.h"

namespace {

bool g_bDataMissing = false;
bool g_bWindowMade = false;
bool g_bEndedByError = false;

// The settings items, grayed while the brand logo shows.
constexpr int kSettingsItems[] = {ID_SOUND_SETTINGS, ID_SYSTEM_SETTINGS, ID_NAME};

template <size_t N>
void GrayItems(const int (&ids)[N], bool grayed) {
    if (!MainApp) return;
    for (int id : ids) MainApp->m_menu.Gray(id, grayed);
}

// The data folder: beside the program when "system.dpk" is there, else "../data/" of the
// program's folder. Paths are taken from the program's folder rather than made relative
// to it by changing the current folder, so that paths the player or a test gives (the
// headless run's files among them) keep meaning what they meant.
std::u16string FindDataFolder() {
    return ProgramFolder + (FileExists((ProgramFolder + u"system.dpk").c_str()) ? u"./" : u"../data/");
}

// What GameMain sets up for its run loop, owned here and lent to the game's record and
// the scene; released in its order however GameMain ends.
struct Session {
    RefPtr<IArchive> system, script, sound;
    ComPtr<DxDraw::DxSurface> parts;
    SceneWindowFactory previousFactory = SetSceneWindowFactory(CreateGameMessageWindow);

    explicit Session(GameShell& shell) { Game().Session.ScreenView = shell.m_pScreen.Get(); }
    ~Session() {
        GameState& game = Game();
        game.Session.FontList.clear();
        game.Session.PartsPicture = nullptr;
        parts.Reset();
        DropPrefetchedPictures();
        ClearVariables();
        ClearVariableSnapshotApp();
        StopAllSounds();
        game.Session.ScriptArchive = game.Session.SoundArchive = nullptr;
        sound.Reset();
        script.Reset();
        system.Reset();
        game.Session.ScreenView = nullptr;
        SetSceneWindowFactory(previousFactory);
    }
};

// One archive of the data and where it is looked for.
struct DataArchive {
    RefPtr<IArchive>* target;
    std::u16string path;
    bool folder;
};

// Opens the three archives: the development folders "script/data" and "script/sound"
// when "script/data/_start.txt" exists and "-A" was not given, else the archive files.
// A missing or unreadable one: one line on the debug output naming it and saying which,
// then the quiet end of the data.
void OpenDataArchives(Session* session, const std::u16string& folder) {
    bool folders = FileExists((folder + u"script/data/_start.txt").c_str()) && !OptionUseArchives;
    DataArchive archives[] = {
        {&session->system, folder + u"system.dpk", false},
        {&session->script, folder + (folders ? u"script/data" : u"script.dpk"), folders},
        {&session->sound, folder + (folders ? u"script/sound" : u"sound.dpk"), folders},
    };
    for (DataArchive& a : archives) {
        a.target->Reset(a.folder ? OpenFolderArchive(a.path.c_str()) : OpenArchiveFile(a.path.c_str()));
        if (*a.target) continue;
        g_bDataMissing = true;
        const bool present = a.folder ? platform::DirectoryExists(platform::Utf16ToUtf8(a.path))
                                      : platform::FileExists(platform::Utf16ToUtf8(a.path));
        const char16_t* what = present ? u"cannot be read (damaged or not an archive)" : u"is missing";
        platform::DebugOutput(platform::FormatString(u"velm: no game data: \"%s\" %s (data folder \"%s\")\n",
                                                     a.path.c_str(), what, folder.c_str())
                                  .c_str());
        throw ExceptionHandle().SetSource(u"main", 522).Format(kErrorTypeQuit, nullptr, u"データがありません。");
    }
    Game().Session.ScriptArchive = session->script.Get();
    Game().Session.SoundArchive = session->sound.Get();
}

// The decide and cancel sounds into effect slots 0 and 1, while sound is on.
void LoadSystemSounds(IArchive* system) {
    if (!IsSoundEnabled()) return;
    const char16_t* names[] = {u"SUBMIT.WAV", u"CANCEL.WAV"};
    for (int slot = 0; slot < 2; ++slot) {
        uint64_t size = 0;
        void* image = ReadArchiveMember(system, names[slot], nullptr, 0, &size);
        if (!image) continue;
        if (size <= static_cast<uint64_t>(INT32_MAX)) LoadSe(slot, image, static_cast<int>(size));
        std::free(image);
    }
}

// Kana, kanji and the full-width punctuation every scenario's text is made of.
constexpr char16_t kJapaneseSample[] = u"あア日本、。「」";

// A message font that cannot draw Japanese leaves the message window blank or full of
// boxes: one line on the debug output says why, and the game goes on.
void ReportFaceWithoutJapanese(const char16_t* faceName) {
    platform::FontLocation face;
    const bool found = platform::ResolveFontFace(faceName, &face);
    if (found && platform::FaceCoversText(face, kJapaneseSample)) return;
    const std::u16string file = found ? platform::Utf8ToUtf16(face.path) : u"no face of any name is installed";
    platform::DebugOutput(platform::FormatString(u"velm: the message font \"%s\" (%s) cannot draw Japanese text, which "
                                                 u"shows blank or as boxes; Debian's fonts-ipafont-mincho and "
                                                 u"fonts-ipafont-gothic have the faces the game expects\n",
                                                 faceName, file.c_str())
                              .c_str());
}

// The loop over runs: each run's result is the next run's mode, until one quits.
void RunScripts() {
    int code = RS_QUIT;
    do {
        ResetScriptThreads();
        GrayItems(kRunCommandItems, true);
        code = RunScript(u"_start.txt", code);
        StopAllSounds();
    } while (code != RS_QUIT);
}

// The game's frame step for the interpreter (the pending task's frames, the frame count
// and the quit check between nodes), for as long as the program runs.
class ScriptFrameHookInstalled {
public:
    ScriptFrameHookInstalled() : m_pPrevious(SetScriptFrameHook(&m_hook)) {}
    ~ScriptFrameHookInstalled() { SetScriptFrameHook(m_pPrevious); }
    ScriptFrameHookInstalled(const ScriptFrameHookInstalled&) = delete;
    ScriptFrameHookInstalled& operator=(const ScriptFrameHookInstalled&) = delete;

private:
    AppScriptFrameHook m_hook;
    IScriptFrameHook* m_pPrevious;
};

// The record of what is being thrown: an error record as it is; anything else that got
// this far (a script error raised outside a run, the library's exceptions) as an error
// record of its own, so that it is reported like any other.
ExceptionHandle RecordOfCurrentException() {
    try {
        throw;
    } catch (const ExceptionHandle& e) {
        return e;
    } catch (const TextScript::ScriptError2& e) {
        return ExceptionHandle().SetSource(u"script", e.line).Format(kErrorTypeError, nullptr, u"%s", e.text);
    } catch (const ScriptException& e) {
        return ExceptionHandle().SetSource(u"main", 0).Format(kErrorTypeError, nullptr, u"ScriptException %d", e.code);
    } catch (const std::exception& e) {
        return ExceptionHandle().SetSource(u"main", 0).Format(kErrorTypeError, nullptr, u"%hs", e.what());
    } catch (...) {
        return ExceptionHandle().SetSource(u"main", 0).Format(kErrorTypeError, nullptr, u"unknown exception");
    }
}

// An error that ended the game: the debug output gets it, then the player in the entry's
// box, and the exit code says so. The quit and the end of the data pass quietly.
void ReportEndingError(const ExceptionHandle& e) {
    if (IsQuietError(e)) return;
    ReportExceptionToDebugOutput(e);
    ShowExceptionBox(e);
    g_bEndedByError = true;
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

void GameMain(GameShell& shell) {
    g_bDataMissing = false;
    Session session(shell);
    OpenDataArchives(&session, FindDataFolder());
    LoadSystemSounds(session.system.Get());
    session.parts.Reset(LoadScriptImage(session.system.Get(), u"SYSTEM", 0));
    Game().Session.PartsPicture = session.parts.Get();
    Game().Session.FontList = platform::ListFixedPitchJapaneseFaces();
    ReportFaceWithoutJapanese(GameSettings.m_szFontFace);
    SetMasterVolume(VolumeToAttenuation(GameSettings.m_byMasterVolume * 255 / 100));
    CreateDirectories((SettingsFolder + u"/save/").c_str());
    for (uint8_t& byte : Game().SystemData.PageReadSet) byte = 0;
    Game().SystemData.LastSaveSlot = -1;
    LoadSystemConfig(session.script.Get());
    GrayItems(kRunCommandItems, true);
    GrayItems(kSettingsItems, true);
    ShowBrandLogo();
    GrayItems(kSettingsItems, false);
    RunScripts();
}

// The sound switches of the settings, once the sound is up.
static void ApplySoundSwitches() {
    ApplyBgmSwitch(GameSettings.m_bBgmOn);
    ApplyVoiceSwitch(GameSettings.m_bVoiceOn);
    ApplySeSwitch(GameSettings.m_bSeOn);
}

int InitAndRunGame() {
    GameShell shell;
    int started = shell.Start();
    g_bWindowMade = shell.m_app.m_hWnd != nullptr;
    if (started != 0) {
        shell.Shutdown();
        return 1;
    }
    ApplySoundSwitches();
    try {
        GameMain(shell);
    } catch (...) {
        ReportEndingError(RecordOfCurrentException());
    }
    shell.Shutdown();
    return 0;
}

int RunApplication(const std::u16string& commandLine) {
    ReadSettingsAndOptions(commandLine);
    if (!platform::AcquireInstanceLock(u"VELM", platform::Utf16ToUtf8(SettingsFolder))) return kExitNormal;
    g_bWindowMade = g_bDataMissing = g_bEndedByError = false;
    InitAndRunGame();
    WriteSettingsBack();
    if (!g_bWindowMade) return kExitNoWindow;
    if (g_bEndedByError) return kExitException;
    return g_bDataMissing ? kExitNoData : kExitNormal;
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
        ScriptFrameHookInstalled frameHook;
        try {
            code = RunApplication(commandLine);
        } catch (...) {
            ShowExceptionBox(RecordOfCurrentException());
            code = kExitException;
        }
    }
    FreeMatrixStack();
    return code;
}
