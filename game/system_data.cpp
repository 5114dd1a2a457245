// The system data (see system_data.h): kept in memory only until its file is written.
#include "game/system_data.h"

void ReadSystemData() {}

void WriteSystemData() {}
