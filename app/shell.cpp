// The game's shell (see shell.h).
#include "app/shell.h"

#include "app/display_dialog.h"
#include "app/frame.h"
#include "app/input.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/speed.h"
#include "dxdraw/cpu.h"
#include "dxdraw/surface.h"
#include "lib/act.h"
#include "lib/misc.h"
#include "platform/debug.h"
#include "platform/format.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "sound/sound.h"

// Brings the game's devices up through a table of stages and takes them down in one function that
// copes with a start that stopped part way. Start runs the stages in turn, and later ones build on
// earlier ones: the display needs the window, and the screen view is handed over together with the
// display. StartScreenView publishes addresses inside the shell through globals for the frame
// step, and Shutdown clears those globals before it frees what they point to. ResetShellState puts
// back process-wide values only and tears down none of these objects.
void ResetShellState() {
    ResetSettings();
    ProgramFolder.clear();
    SettingsFolder.clear();
    IniPath.clear();
    OptionDebug = OptionUseArchives = OptionNoMmx = OptionChooseDriver = OptionE = OptionI = 0;
    OptionText.clear();
    QuitRequested = 0;
    PendingMenuRequest = MR_NONE;
    AppActive = 1;
    InputState = InputStateRecord();
    ResetFrameCount();
    ResetScriptThreads();
}

GameShell::GameShell() = default;

GameShell::~GameShell() { Shutdown(); }

int GameShell::Start() {
    using Stage = bool (GameShell::*)(StartFailure*);
    static constexpr Stage kStages[] = {
        &GameShell::OpenWindow,          // the window the devices attach to
        &GameShell::StartDisplay,        // the task tree and the display
        &GameShell::StartSound,          // the sound device and its update thread
        &GameShell::StartInput,          // the input over the window
        &GameShell::ApplySpeedSettings,  // the settings' radio items
        &GameShell::StartScreenView,     // the view tree on the display
        &GameShell::GrayRunCommands,     // nothing runs yet
    };
    for (Stage stage : kStages) {
        StartFailure failure;
        if ((this->*stage)(&failure)) continue;
        // An empty text means the stage has already shown its own box, so the player does not get
        // a second one.
        if (!failure.text.empty()) {
            void* owner = m_app.m_hWnd ? &m_app : nullptr;  // no window yet: a box of its own
            platform::ShowMessageBox(owner, u"エラー", failure.text, failure.boxStyle);
        }
        // Nothing is undone here: the stages that succeeded stay up until Shutdown, which the
        // destructor also runs.
        return 1;
    }
    return 0;
}

bool GameShell::OpenWindow(StartFailure* failure) {
    std::string error;
    if (m_app.CreateMainWindow(OptionDebug != 0, &error)) return true;
    *failure = {platform::Utf8ToUtf16(error), platform::MB_OK | platform::MB_ICONERROR};
    return false;
}

bool GameShell::StartDisplay(StartFailure* failure) {
    InitACT();
    int version = GetDirectXVersion();
    platform::DebugOutput(platform::FormatString(u"DirectX=%X\n", version).c_str());
    // The version is compared in hexadecimal, as printed above: 0x700 shows as "DirectX=700" and
    // passes, while 0x6FF is refused.
    if (version < 0x700) {
        *failure = {u"このゲームをプレイするには DirectX7か、それ以上のバーションをインストールする必要があります。",
                    platform::MB_OK};
        return false;
    }
    m_pDisplay = std::make_unique<Display>();
    DisplayDeviceChooser chooser = OptionChooseDriver ? ChooseDisplayDevice : nullptr;
    if (m_pDisplay->Init(m_app.m_hWnd, 800, 600, 24, GameSettings.m_bFullScreen, chooser, RefreshRate) != 0) {
        // Dropping the display at once makes Shutdown skip its display part, so EndedWindowed
        // keeps its earlier value instead of taking one from a display that never came up.
        m_pDisplay.reset();
        *failure = {u"ディスプレイの初期化に失敗しました。", platform::MB_OK};
        return false;
    }
    // Goes by the mode the display holds after Init, not by the full-screen setting that was asked
    // for.
    if (!m_pDisplay->m_bWindowed) m_app.m_hWnd->SetMenu(nullptr);
    m_pDisplay->ClearBackBuffer(0);
    DxDraw::InitBlendTables();  // before anything is drawn
    if (OptionNoMmx) DxDraw::EnableMmx(0);
    return true;
}

bool GameShell::StartSound(StartFailure*) {
    SoundConfig config{};
    // With SoundSwitch 0 the stage still runs and SoundInit is still called, only with enabled at
    // 0.
    config.enabled = SoundSwitch;
    config.samplesPerSec = SampleRateFor(SoundFreq);
    config.channels = 2;
    config.bitsPerSample = 16;
    config.cooperativeLevel = 2;  // priority
    config.highPriorityThread = SoundPriority > 0;
    config.useDirectMusic = 0;
    SetStreamSize(StreamSize);
    m_bSoundUp = true;  // SoundShutdown is safe after a failed start as well
    return SoundInit(m_app.m_hWnd, config) == 0;
}

int SampleRateFor(int soundFreq) {
    static constexpr int kRates[] = {44100, 22050, 11025};
    return soundFreq >= 0 && soundFreq < 3 ? kRates[soundFreq] : 44100;
}

bool GameShell::StartInput(StartFailure*) {
    InputConfig config;
    config.Init();
    config.m_pWindow = m_app.m_hWnd;
    config.m_pSource = m_app.m_hWnd->Input();
    // Unlike the sound flag, this one is set only by a successful start, so a failed InputInit is
    // not followed by InputShutdown.
    m_bInputUp = InputInit(&config);
    return m_bInputUp;
}

bool GameShell::ApplySpeedSettings(StartFailure*) {
    platform::Menu& menu = m_app.m_menu;
    // The items run against the index: MessageWait 0 checks ID_MSG_FASTEST and 3 checks the item
    // three ids below it. ReadSettings holds the index to 0..3.
    menu.CheckRadio(ID_MSG_SLOW, ID_MSG_FASTEST, ID_MSG_FASTEST - MessageWait);
    SetMessageSpeed(MessageWait);
    // Index 0 has its own item; from 1 up the ids count down, so 1 checks ID_AUTO_FASTEST and 4
    // checks ID_AUTO_FASTEST - 3.
    menu.CheckRadio(ID_AUTO_FIRST, ID_AUTO_FASTEST,
                    MessageSkip == 0 ? ID_AUTO_FIRST : ID_AUTO_FASTEST + 1 - MessageSkip);
    SetAutoWait(MessageSkip);
    return true;
}

bool GameShell::StartScreenView(StartFailure* failure) {
    m_pRoot.Reset(new DrawGroup());
    m_pScreen.Reset(new DxDraw::DxScreenSurface32());
    if (m_pScreen->CreateBackSurface(800, 600) != 0) {
        *failure = {u"ディスプレイの初期化に失敗しました。", platform::MB_OK};
        return false;
    }
    m_app.m_menu.CheckRadio(ID_SKIP_1, ID_SKIP_AUTO, DrawSpeedItemFor(SkipFrame));
    // The reload value is one less than the setting: SkipFrame 1 gives 0 and 4 gives 3. Automatic,
    // 0, starts at 1, since subtracting would give -1.
    m_pScreen->m_nSkipReload = m_pScreen->m_nSkipCounter = SkipFrame == 0 ? 1 : SkipFrame - 1;
    m_pRoot->AddChild(m_pScreen.Get());
    // These are plain pointers to objects the shell owns; Shutdown sets them back to null.
    m_app.m_pDisplay = m_pDisplay.get();
    m_app.m_pScreenView = m_pScreen.Get();

    m_context.pDisplay = m_pDisplay.get();
    m_context.pWindow = m_app.m_hWnd;
    m_context.nGdiPresent = m_pDisplay->m_bGdiPresent;
    FrameDrawContext = &m_context;
    FrameRootGroup = m_pRoot.Get();
    // Both globals point into the screen view itself, so they must not outlive m_pScreen.
    ScreenSkipReload = &m_pScreen->m_nSkipReload;
    ScreenSkipCounter = &m_pScreen->m_nSkipCounter;
    return true;
}

bool GameShell::GrayRunCommands(StartFailure*) {
    for (int id : kRunCommandItems) m_app.m_menu.Gray(id, true);
    return true;
}

void ReportExceptionToDebugOutput(const ExceptionHandle& e) {
    if (IsQuietError(e)) return;
    platform::DebugOutput(u"Exception Error:\n");
    platform::DebugOutput(platform::FormatString(u"    Type: %d\n", e.Type).c_str());
    platform::DebugOutput(platform::FormatString(u"  Source: %s\n", e.Source).c_str());
    platform::DebugOutput(platform::FormatString(u"    Line: %d\n", e.Line).c_str());
    platform::DebugOutput(platform::FormatString(u"     Ptr: %p\n", e.Ptr).c_str());
    platform::DebugOutput(platform::FormatString(u" Message: %s\n", e.Message).c_str());
}

// The pointer is shown as a number only: it may point anywhere, so nothing it points at
// is read.
void ShowExceptionBox(const ExceptionHandle& e) {
    if (IsQuietError(e)) return;
    MessageBoxFormat(nullptr, u"Lumivale　体験版 Exception Error",
                     u"Type: %d\r\nSource: %s\r\nLine: %d\r\nPtr: %p\r\nMessage: %s", e.Type, e.Source, e.Line, e.Ptr,
                     e.Message);
}

// The display, sound and input are each guarded by a pointer or flag that is cleared once they are
// closed, so a second call, or one after a partial start, closes only what is still up.
void GameShell::Shutdown() {
    FrameRootGroup = nullptr;
    FrameDrawContext = nullptr;
    ScreenSkipReload = ScreenSkipCounter = nullptr;
    m_app.m_pScreenView = nullptr;
    m_pScreen.Reset();
    ReleaseAllACT();
    m_pRoot.Reset();
    if (m_pDisplay) {
        // Must be read while the display still exists. WriteSettings turns it round: a game that
        // ended in full screen leaves 0 here and "FullScreen" is written as 1.
        EndedWindowed = m_pDisplay->m_bWindowed;
        m_pDisplay->RestoreDisplayMode();
        m_pDisplay->Release();
        m_app.m_pDisplay = nullptr;
        m_pDisplay.reset();
    }
    if (m_bSoundUp) {
        SoundShutdown();
        m_bSoundUp = false;
    }
    if (m_bInputUp) {
        InputShutdown();
        m_bInputUp = false;
    }
}
