// The title's extras menu: the CG album, the scene replay (cg_album.h) and back, as items
// over the title's background.
#pragma once

#include "game/title/item_menu.h"

// The extras menu's items on the title's sheet; back stands where the title's quit item lies.
enum ExtrasItem : int { EI_ALBUM, EI_REPLAY, EI_BACK, kExtrasItemCount };
inline constexpr SheetItem kExtrasSheet[kExtrasItemCount] = {
    {512, 608, 512, 896, 0}, {512, 656, 512, 944, 48}, {512, 848, 512, 1136, 240}};

namespace DxDraw {
class DxSprite;
class DxSurface;
}  // namespace DxDraw

// The extras menu over the title's background (both the title's, not owned): the CG
// album, the scene replay, back. Returns when back is chosen; a ScriptException passes.
void ShowExtrasMenu(DxDraw::DxSurface* titlePicture, DxDraw::DxSprite* background);
