// The game's answers to the menu commands (see game_commands.h).
#include "game/game_commands.h"

#include "game/debug_window.h"
#include "game/game_state.h"
#include "game/screens.h"

// Passes the menu commands on to the game's free functions and to the pending load slot kept in
// the shared record.
int CGameCommands::ShowSaveLoadDialog(int) { return -1; }
// The leading :: picks the free function; without it the member would call itself without end.
void CGameCommands::ShowNotice(const char16_t* text, uint32_t ms) { ::ShowNotice(text, ms); }
void CGameCommands::SetPendingLoadSlot(int slot) { Game().PendingLoadSlot = slot; }
int CGameCommands::GetPendingLoadSlot() { return Game().PendingLoadSlot; }
void CGameCommands::ShowDebugWindow() { ::ShowDebugWindow(); }
void CGameCommands::ShowFlagDialog() { ::ShowFlagDialog(); }
void CGameCommands::ShowSoundSettings() {}
void CGameCommands::ShowSystemSettings() {}
void CGameCommands::ShowNameDialog() {}
void CGameCommands::ShowManual() {}

GameCommandsInstalled::GameCommandsInstalled() : m_pPrevious(InstallGameCommands(&m_commands)) {}

// Putting the saved pointer back lets such guards nest, provided they end in reverse order.
GameCommandsInstalled::~GameCommandsInstalled() { InstallGameCommands(m_pPrevious); }
