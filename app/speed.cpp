// Both values start at their ini defaults (indexes 2 and 3), so that a start which ends
// before the menu is set up still writes the player's choice back unchanged.
#include "app/speed.h"

namespace {

const int kMessageSpeeds[] = {0, 50, 200, 400};
const int kAutoWaits[] = {0, 1, 100, 600, 1000};

template <int N>
int Pick(const int (&table)[N], int index) {
    return table[index < 0 ? 0 : index >= N ? N - 1 : index];
}

template <int N>
int IndexOf(const int (&table)[N], int value, int otherwise) {
    for (int i = 0; i < N; ++i)
        if (table[i] == value) return i;
    return otherwise;
}

}  // namespace

int MessageSpeed = 200;
int AutoWaitMs = 600;

void SetMessageSpeed(int index) { MessageSpeed = Pick(kMessageSpeeds, index); }
int GetMessageSpeedIndex() { return IndexOf(kMessageSpeeds, MessageSpeed, 2); }
void SetAutoWait(int index) { AutoWaitMs = Pick(kAutoWaits, index); }
int GetAutoWaitIndex() { return IndexOf(kAutoWaits, AutoWaitMs, 3); }
