// The message speed and the automatic-advance wait: two small tables chosen by index
// from the menu and stored in the ini file as that index ("MessageWait", "MessageSkip").
#pragma once

// Character-delay factor of message text in percent of the base delay: 0, 50, 200, 400.
extern int MessageSpeed;
// Wait of an automatic page in milliseconds: 0, 1, 100, 600, 1000.
extern int AutoWaitMs;

// Sets MessageSpeed from its table; an index outside 0..3 is brought to the nearest end.
void SetMessageSpeed(int index);
// The index of MessageSpeed in its table; 2 (the default) for a value not in it.
int GetMessageSpeedIndex();
// Sets AutoWaitMs from its table; an index outside 0..4 is brought to the nearest end.
void SetAutoWait(int index);
// The index of AutoWaitMs in its table; 3 for a value not in it.
int GetAutoWaitIndex();
