// The installed game commands (see game_commands.h).
#include "app/game_commands.h"

namespace {

// What the menu reaches while no game is installed: every dialog cancelled.
class NoGameCommands final : public IGameCommands {
public:
    int ShowSaveLoadDialog(int) override { return -1; }
    void ShowNotice(const char16_t*, uint32_t) override {}
    void SetPendingLoadSlot(int) override {}
    int GetPendingLoadSlot() override { return -1; }
    void ShowDebugWindow() override {}
    void ShowFlagDialog() override {}
    void ShowSoundSettings() override {}
    void ShowSystemSettings() override {}
    void ShowNameDialog() override {}
    void ShowManual() override {}
};

NoGameCommands g_noCommands;
IGameCommands* g_pCommands = nullptr;

}  // namespace

IGameCommands* InstallGameCommands(IGameCommands* commands) {
    IGameCommands* previous = g_pCommands;
    g_pCommands = commands;
    return previous;
}

IGameCommands& GameCommands() { return g_pCommands ? *g_pCommands : g_noCommands; }
