// The screens before the story (see title.h). Until the logo and the title screen have
// their pictures and menus, the logo shows nothing and the title starts a new game, so
// that a start goes straight into the story.
#include "game/title.h"

void ShowBrandLogo() {}

int ShowTitleScreen() { return 1; }
