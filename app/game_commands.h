// The game's side of the menu commands: the dialogs and screens the window procedure opens
// (save and load, notices, settings, debug) and the slot the next load request loads. The
// shell sits below the game, so the game installs its commands here at start-up, the way
// the application installs its frame step for the script engine (script/frame_hook.h).
#pragma once

#include <cstdint>

class IGameCommands {
public:
    virtual ~IGameCommands() = default;
    // Save (0) or load (1) dialog: the slot chosen, or -1 when cancelled.
    virtual int ShowSaveLoadDialog(int mode) = 0;
    // A notice shown for ms milliseconds over the game.
    virtual void ShowNotice(const char16_t* text, uint32_t ms) = 0;
    // The slot the next load request loads (-1: none).
    virtual void SetPendingLoadSlot(int slot) = 0;
    virtual int GetPendingLoadSlot() = 0;
    virtual void ShowDebugWindow() = 0;
    virtual void ShowFlagDialog() = 0;
    virtual void ShowSoundSettings() = 0;
    virtual void ShowSystemSettings() = 0;
    virtual void ShowNameDialog() = 0;
    virtual void ShowManual() = 0;
};

// Installs commands (not owned; null puts the default back) and returns the one it replaces.
// The default answers every dialog as cancelled, shows nothing and keeps no slot.
IGameCommands* InstallGameCommands(IGameCommands* commands);
// The installed commands, or the default; never null.
IGameCommands& GameCommands();
