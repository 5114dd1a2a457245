// The program's flow (see game_main.h).
#include "game/game_main.h"

#include "app/options.h"
#include "app/settings.h"
#include "app/shell.h"
#include "game/game_commands.h"
#include "platform/window.h"
#include "platform/text.h"

int RunVelm(int argc, const char* const* argv) {
    platform::UseSystemMessageBoxes();
    ReadSettingsAndOptions(BuildCommandLine(argc, argv));
    if (!platform::AcquireInstanceLock(u"VELM", platform::Utf16ToUtf8(SettingsFolder))) return 0;
    InitWindowLibrary(nullptr);
    // A window that cannot be made at all (a headless run's bad input script among the
    // reasons) means nothing ran: the exit code says so. Device failures after it end a
    // run the normal way, with 0.
    bool windowMade = false;
    {
        GameCommandsInstalled commands;
        GameShell shell;
        int started = shell.Start();
        windowMade = shell.m_app.m_hWnd != nullptr;
        if (started == 0) shell.RunUntilQuit();
        shell.Shutdown();
    }
    WriteSettingsBack();
    return windowMade ? 0 : 1;
}
