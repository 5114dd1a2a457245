// The composed pictures of the game: GRP backgrounds (a prefix and digit positions, each
// non-"0" position one layer) and CHR/CHL character pictures (a letter and three pairs:
// background, first and second layer), drawn into the scene's staging picture; and the CG
// album's full-screen view. A missing layer is reported in a box and passed over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/state/game_state.h"

namespace DxDraw {
class DxSurface;
}

// x of the first entry whose letter is the given one (upper-cased) or "*"; 0 without one.
int32_t CharacterX(const std::vector<CharacterPosition>& table, char16_t letter);

// One picture of a composition and where it lands.
struct ComposeLayer {
    std::u16string name;
    int32_t x;
};
// The pictures of a GRP name, base first, then the layers from the leftmost position; empty
// unless the name has 7 or 9 characters.
std::vector<ComposeLayer> GrpLayers(const std::u16string& name);
// The pictures of a character name with the table's x; empty for a name under 7 characters.
std::vector<ComposeLayer> CharacterLayers(const std::u16string& name, const std::vector<CharacterPosition>& table);

// Draws the layers in order into target (copy over transparency). A missing one shows the
// box "エラー" with the message (format with one "%s", the picture's name). Decoding
// errors of a present layer are raised and end the composition.
void ComposeLayers(DxDraw::DxSurface* target, const std::vector<ComposeLayer>& layers, const char16_t* message);

// Composes a GRP name into ScenePicture; "GRP:画像ファイル %s がありません。" for a missing one.
void ComposeGrpImage(const char16_t* name);
// Composes a character name into ScenePicture: kind SN_CHR (the CHR command's node type)
// with ChrPositions, any other with ChlPositions (both in the game record, filled from
// "config.xml"); "CHR:" or "CHL:画像ファイル %s がありません。" for a missing one.
void ComposeCharacterImage(const char16_t* name, int kind);
// The CG album's view: the GRP-form name composed into a new 800 x 600 surface shown over
// everything until a click; 1 for the left button (also with the right one in the same
// frame), 0 for the right.
int ComposeCgModeImage(const char16_t* name);
