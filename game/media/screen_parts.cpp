// Pieces the screens share (see screen_parts.h).
#include "game/media/screen_parts.h"

#include "app/input.h"
#include "dxdraw/sprite.h"
#include "dxdraw/view.h"
#include "game/state/game_state.h"

using DxDraw::DxSprite;

ViewHolder<DxSprite> AddScreenSprite(DxDraw::DxSurface* surface, const DxDraw::SpriteFrame* frame, uint32_t flags,
                                     int x, int y) {
    ViewHolder<DxSprite> sprite(new DxSprite(surface, frame, flags));
    sprite->SetPosXY(x, y);
    if (Game().ScreenView) Game().ScreenView->AddChild(sprite.Get());
    return sprite;
}

int UpdateHover(HoverTracker& hover, const std::vector<RECT>& rects, const std::function<void(int, bool)>& setLit) {
    const int hit = hover.Update(rects.data(), static_cast<int>(rects.size()), InputState.m_nMouseX,
                                 InputState.m_nMouseY, nullptr);
    if (hover.changed) {
        setLit(hover.previous, false);
        setLit(hover.current, true);
    }
    return hit;
}
