// The system configuration (see config.h): nothing of the scenario reads it yet, so
// there is nothing to load.
#include "game/config.h"

void LoadSystemConfig() {}
