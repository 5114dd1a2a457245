// The game's answers to the menu commands (app/game_commands.h): the save and load
// dialog, the notices, the settings and debug dialogs, and the pending load slot, which
// is the game's own state. Installed by the program at start-up.
#pragma once

#include "app/game_commands.h"

// Each command opens the dialog or screen of its own file. The pending load slot is
// Game().Modes.PendingLoadSlot.
class CGameCommands final : public IGameCommands {
public:
    int ShowSaveLoadDialog(int mode) override;
    void ShowNotice(const char16_t* text, uint32_t ms) override;
    void SetPendingLoadSlot(int slot) override;
    int GetPendingLoadSlot() override;
    void ShowDebugWindow() override;
    void ShowFlagDialog() override;
    void ShowSoundSettings() override;
    void ShowSystemSettings() override;
    void ShowNameDialog() override;
    void ShowManual() override;
};

// Installs the game's commands for as long as the holder lives, and puts back the ones it
// replaced when it goes.
class GameCommandsInstalled {
public:
    GameCommandsInstalled();
    ~GameCommandsInstalled();
    GameCommandsInstalled(const GameCommandsInstalled&) = delete;
    GameCommandsInstalled& operator=(const GameCommandsInstalled&) = delete;

private:
    CGameCommands m_commands;
    IGameCommands* m_pPrevious;
};
