// The game's shared state: the modes, scene blocks, page-read set and lists that the
// script runtime, the commands, the saves and the screens read and write. One record,
// reached through Game(), so that a test can put all of it back with ResetGameState().
#pragma once

#include <cstddef>

class MessageWindow;

// Units of a hero name field, its terminating NUL included.
constexpr size_t kHeroNameUnits = 64;

struct GameState {
    // The message window and the hero's names that message text puts in for "#1" and "#2".
    MessageWindow* GameMessageWindow = nullptr;  // the run's window, null outside a run
    char16_t HeroFamilyName[kHeroNameUnits] = {};
    char16_t HeroGivenName[kHeroNameUnits] = {};
};

// The one record of the running game.
GameState& Game();
// Every member back to its start value (what a fresh process has).
void ResetGameState();

// Copies name into a hero name field (HeroFamilyName or HeroGivenName), cut to the
// field's 63 units and never inside a surrogate pair; null stores the empty name.
void SetHeroName(char16_t (&field)[kHeroNameUnits], const char16_t* name);
