// The game's shell (see shell.h).
#include "app/shell.h"

#include "app/display_dialog.h"
#include "app/frame.h"
#include "app/input.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/speed.h"
#include "lib/act.h"
#include "platform/debug.h"
#include "platform/format.h"
#include "platform/msgbox.h"
#include "platform/text.h"

GameShell::GameShell() = default;

GameShell::~GameShell() { Shutdown(); }

int GameShell::Start() {
    InitACT();
    std::string error;
    if (!m_app.CreateMainWindow(OptionDebug != 0, &error)) {
        platform::ShowMessageBox(nullptr, u"エラー", platform::Utf8ToUtf16(error), platform::MB_OK | platform::MB_ICONERROR);
        return 1;
    }
    platform::IWindow* window = m_app.m_hWnd;
    int version = GetDirectXVersion();
    platform::DebugOutput(platform::FormatString(u"DirectX=%X\n", version).c_str());
    if (version < 0x700) {
        platform::ShowMessageBox(&m_app, u"エラー",
                                 u"このゲームをプレイするには DirectX7か、それ以上のバーションをインストールする必要があります。",
                                 platform::MB_OK);
        return 1;
    }
    m_pDisplay = std::make_unique<Display>();
    DisplayDeviceChooser chooser = OptionChooseDriver ? ChooseDisplayDevice : nullptr;
    if (m_pDisplay->Init(window, 800, 600, 24, GameSettings.m_bFullScreen, chooser, RefreshRate) != 0) {
        m_pDisplay.reset();
        platform::ShowMessageBox(&m_app, u"エラー", u"ディスプレイの初期化に失敗しました。", platform::MB_OK);
        return 1;
    }
    if (!m_pDisplay->m_bWindowed) window->SetMenu(nullptr);
    m_pDisplay->ClearBackBuffer(0);

    InputConfig config;
    config.Init();
    config.m_pWindow = window;
    config.m_pSource = window->Input();
    if (!InputInit(&config)) return 1;
    m_bInputUp = true;

    platform::Menu& menu = m_app.m_menu;
    menu.CheckRadio(40017, 40020, 40020 - MessageWait);
    SetMessageSpeed(MessageWait);
    menu.CheckRadio(40021, 40025, MessageSkip == 0 ? 40021 : 40026 - MessageSkip);
    SetAutoWait(MessageSkip);

    m_pRoot = new DrawGroup();
    m_pScreen = new DxDraw::DxScreenSurface32();
    if (m_pScreen->CreateBackSurface(800, 600) != 0) {
        platform::ShowMessageBox(&m_app, u"エラー", u"ディスプレイの初期化に失敗しました。", platform::MB_OK);
        return 1;
    }
    int skipItem = 40004;
    switch (SkipFrame) {
    case 2: skipItem = 40005; break;
    case 4: skipItem = 40006; break;
    case 8: skipItem = 40007; break;
    case 16: skipItem = 40008; break;
    case 0: skipItem = 40009; break;
    default: break;
    }
    menu.CheckRadio(40004, 40009, skipItem);
    m_pScreen->m_nSkipReload = m_pScreen->m_nSkipCounter = SkipFrame == 0 ? 1 : SkipFrame - 1;
    m_pRoot->AddChild(m_pScreen);
    m_app.m_pDisplay = m_pDisplay.get();
    m_app.m_pScreenView = m_pScreen;

    m_context.pDisplay = m_pDisplay.get();
    m_context.pWindow = window;
    m_context.nGdiPresent = m_pDisplay->m_bGdiPresent;
    FrameDrawContext = &m_context;
    FrameRootGroup = m_pRoot;
    ScreenSkipReload = &m_pScreen->m_nSkipReload;
    ScreenSkipCounter = &m_pScreen->m_nSkipCounter;
    // Nothing runs yet: the commands of a run stay gray.
    for (int id : {40003, 40010, 40011, 40013, 40012}) menu.Gray(id, true);
    return 0;
}

void GameShell::RunUntilQuit() {
    ResetScriptThreads();
    for (;;) {
        try {
            for (;;) WaitFrame();
        } catch (const ScriptException&) {
            continue;  // no run to end yet
        } catch (const ExceptionHandle& e) {
            if (!IsQuietError(e)) {
                platform::DebugOutput(u"Exception Error:\n");
                platform::DebugOutput(platform::FormatString(u"    Type: %d\n", e.Type).c_str());
                platform::DebugOutput(platform::FormatString(u"  Source: %s\n", e.Source).c_str());
                platform::DebugOutput(platform::FormatString(u"    Line: %d\n", e.Line).c_str());
                platform::DebugOutput(platform::FormatString(u"     Ptr: %p\n", e.Ptr).c_str());
                platform::DebugOutput(platform::FormatString(u" Message: %s\n", e.Message).c_str());
            }
            return;
        }
    }
}

void GameShell::Shutdown() {
    FrameRootGroup = nullptr;
    FrameDrawContext = nullptr;
    ScreenSkipReload = ScreenSkipCounter = nullptr;
    m_app.m_pScreenView = nullptr;
    if (m_pScreen) {
        m_pScreen->Close();
        m_pScreen = nullptr;
    }
    ReleaseAllACT();
    if (m_pRoot) {
        m_pRoot->Close();
        m_pRoot = nullptr;
    }
    if (m_pDisplay) {
        EndedWindowed = m_pDisplay->m_bWindowed;
        m_pDisplay->RestoreDisplayMode();
        m_pDisplay->Release();
        m_app.m_pDisplay = nullptr;
        m_pDisplay.reset();
    }
    if (m_bInputUp) {
        InputShutdown();
        m_bInputUp = false;
    }
}

int RunVelm(int argc, const char* const* argv) {
    platform::UseSystemMessageBoxes();
    ReadSettingsAndOptions(BuildCommandLine(argc, argv));
    if (!platform::AcquireInstanceLock(u"VELM", platform::Utf16ToUtf8(SettingsFolder))) return 0;
    InitWindowLibrary(nullptr);
    {
        GameShell shell;
        if (shell.Start() == 0) shell.RunUntilQuit();
        shell.Shutdown();
    }
    WriteSettingsBack();
    return 0;
}
