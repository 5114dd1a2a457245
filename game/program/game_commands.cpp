// The game's answers to the menu commands (see game_commands.h).
#include "game/program/game_commands.h"

#include "game/screens/manual.h"
#include "game/screens/notice.h"
#include "game/screens/save_dialog.h"
#include "game/screens/settings_dialogs.h"
#include "game/state/game_state.h"
#include "game/story/debug_window.h"

// Forwards the dialog and notice commands to global functions of the same names; without the
// leading :: a method would call itself endlessly. The pending slot is kept in Game(), where
// RunScript reads it after a load request.
int CGameCommands::ShowSaveLoadDialog(int mode) { return ::ShowSaveLoadDialog(mode); }
void CGameCommands::ShowNotice(const char16_t* text, uint32_t ms) { ::ShowNotice(text, ms); }
void CGameCommands::SetPendingLoadSlot(int slot) { Game().Modes.PendingLoadSlot = slot; }
int CGameCommands::GetPendingLoadSlot() { return Game().Modes.PendingLoadSlot; }
void CGameCommands::ShowDebugWindow() { ::ShowDebugWindow(); }
void CGameCommands::ShowFlagDialog() { ::ShowFlagDialog(); }
void CGameCommands::ShowSoundSettings() { ::ShowSoundSettings(); }
void CGameCommands::ShowSystemSettings() { ::ShowSystemSettings(); }
void CGameCommands::ShowNameDialog() { ::ShowNameDialog(); }
void CGameCommands::ShowManual() { ::ShowManual(); }

// m_commands is declared before m_pPrevious, so it is already built when its address is installed.
GameCommandsInstalled::GameCommandsInstalled() : m_pPrevious(InstallGameCommands(&m_commands)) {}

// Nested holders must end in reverse order, or this reinstalls commands that are already
// destroyed.
GameCommandsInstalled::~GameCommandsInstalled() { InstallGameCommands(m_pPrevious); }
