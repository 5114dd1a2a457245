// The choice commands: SEL (one to three options over the scene, the clicked one's label
// next), SSL (the turn title and the route screen, the label from the judge tables), and
// what both share with the page end: the modes cancelled at a choice, the save and
// variable menu items, and the debug window's jump.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace TextScript {
class ScriptStateNode;
}

// One option of a choice: its line in the choice view and its text.
struct ChoiceEntry {
    int16_t x, y, width;
    std::u16string text;
};
constexpr int kMaxChoices = 3;

// Where a click takes an option: from y 148, 42 per option, 40 high, across the band
// 192..608 for a text narrower than the band.
constexpr int kChoiceLinePitch = 42;
constexpr int kChoiceBandLeft = 192, kChoiceBandRight = 608;
constexpr int kChoiceHitTop = 148, kChoiceHitHeight = 40;
constexpr RECT ChoiceBandRect(int index) {
    return RECT{kChoiceBandLeft, kChoiceHitTop + kChoiceLinePitch * index, kChoiceBandRight,
                kChoiceHitTop + kChoiceLinePitch * index + kChoiceHitHeight};
}

// An option's line (x centred in the 720-pixel view, y 42 per option) and its hit
// rectangle on the screen: the band's for a text narrower than 416 pixels, else the
// text's own width.
ChoiceEntry LayOutChoice(int index, const char16_t* text);
RECT ChoiceHitRect(const ChoiceEntry& entry);

// With the cancel-at-choice setting on: skipping stops, or when it was off, auto mode
// stops; the mode's button goes back to its idle level.
void CancelModesAtChoice();
// The save and variable-display menu items enabled (save not during a scene replay), or
// both grayed.
void EnablePageMenuItems(bool enabled);
// The debug window's jump, when the program runs with the debug option and one is asked
// for: the request cleared, the screen cut to black, and true with the label's node in
// next (null for a label that does not exist). False when there is no jump to take.
bool TakeDebugJump(TextScript::ScriptStateNode* node, TextScript::ScriptStateNode** next);

// The route screen's cards by judge key 1..6 (A, B, C, D, AB, CD): their normal and lit
// pictures, their place and the rectangle a click takes them in.
struct RouteOption {
    const char16_t* normal;
    const char16_t* lit;
    int x;
    RECT hit;
};
constexpr int kRouteY = 197;
inline constexpr RouteOption kRouteOptions[] = {
    {u"select/SEL_A_0", u"select/SEL_A_1", 36, {36, 197, 206, 497}},
    {u"select/SEL_B_0", u"select/SEL_B_1", 222, {222, 197, 392, 497}},
    {u"select/SEL_C_0", u"select/SEL_C_1", 408, {408, 197, 578, 497}},
    {u"select/SEL_D_0", u"select/SEL_D_1", 594, {594, 197, 764, 497}},
    {u"select/SEL_AB_0", u"select/SEL_AB_1", 36, {36, 197, 392, 497}},
    {u"select/SEL_CD_0", u"select/SEL_CD_1", 408, {408, 197, 764, 497}},
};

// The route-screen options for the four route variables, left to right, and their judge
// keys: 1 A, 2 B, 3 C, 4 D, 5 AB, 6 CD.
int RouteOptions(int32_t a, int32_t b, int32_t c, int32_t d, int keys[4]);
