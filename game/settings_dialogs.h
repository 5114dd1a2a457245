// The settings dialogs: system settings (template 113), sound settings (115) and the
// hero's name (116). The system and sound dialogs edit a copy of GameSettings and apply
// only what changed when the player confirms; the sound dialog previews volumes live and
// plays the test sounds. Each runs modally over the game window: no frames are stepped
// while it is open.
#pragma once

// Run the dialogs; a cancelled dialog changes nothing (the sound dialog puts the previewed
// volumes back).
void ShowSystemSettings();
void ShowSoundSettings();
void ShowNameDialog();
