// The system configuration of the scenario ("config.xml" of the system archive): read
// once by GameMain before the first run.
#pragma once

// Reads the configuration; a missing one leaves the defaults.
void LoadSystemConfig();
