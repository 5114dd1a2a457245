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
    {
        GameCommandsInstalled commands;
        GameShell shell;
        if (shell.Start() == 0) shell.RunUntilQuit();
        shell.Shutdown();
    }
    WriteSettingsBack();
    return 0;
}
