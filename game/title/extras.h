// The title's extras menu: the CG album, the scene replay (cg_album.h) and back, as items
// over the title's background.
#pragma once

namespace DxDraw {
class DxSprite;
class DxSurface;
}  // namespace DxDraw

// The extras menu over the title's background (both the title's, not owned): the CG
// album, the scene replay, back. Returns when back is chosen; a ScriptException passes.
void ShowExtrasMenu(DxDraw::DxSurface* titlePicture, DxDraw::DxSprite* background);
