// Pieces the screens share (see screen_parts.h).
#include "game/media/screen_parts.h"

#include <algorithm>
#include <utility>

#include "app/input.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "dxdraw/view.h"
#include "game/media/picture.h"
#include "game/state/game_state.h"

using DxDraw::DxSprite;
using DxDraw::DxSurface;
using DxDraw::SpriteFrame;

ViewHolder<DxSprite> AddScreenSprite(DxDraw::DxSurface* surface, const DxDraw::SpriteFrame* frame, uint32_t flags,
                                     int x, int y) {
    ViewHolder<DxSprite> sprite(new DxSprite(surface, frame, flags));
    sprite->SetPosXY(x, y);
    AddToScreen(sprite.Get());
    return sprite;
}

platform::WaitState WaitStateOver(platform::WaitKind kind, const RECT* rects, int count) {
    if (!platform::WaitStateWanted()) return {};
    std::vector<RECT> all(rects, rects + count);
    // Choice goes through its own factory; every other kind is filled in directly with the same
    // copied rectangles.
    return kind == platform::WaitKind::Choice ? platform::WaitState::Choice(std::move(all))
                                              : platform::WaitState{kind, 0, std::move(all)};
}

void SetBlend(DxSprite* sprite, uint32_t flags, int level) {
    sprite->m_Blend.flags = flags;
    // The level is narrowed to 16 bits, so it has to fit an int16_t.
    sprite->m_Blend.level = static_cast<int16_t>(level);
    // The blend fields are written directly, so the sprite is marked for redrawing here.
    sprite->SetDirty(DxDraw::DIRTY_WHOLE);
}

// A flag with several bits set is true when at least one of them was pressed.
bool Pressed(uint32_t flag) { return (InputState.m_uPressed & flag) != 0; }

void AddToScreen(ssView* view) {
    if (ssGroup* screen = Game().Session.ScreenView) screen->AddChild(view);
}

ComPtr<DxSurface> LoadScreenPicture(const char16_t* name) {
    // Quiet is 0, so a missing picture throws; one prefetched or kept under this name is taken
    // first.
    return ComPtr<DxSurface>(LoadScriptImage(Game().Session.ScriptArchive, name, 0));
}

int UpdateHover(HoverTracker& hover, const std::vector<RECT>& rects, const std::function<void(int, bool)>& setLit) {
    const int hit =
        hover.Update(rects.data(), static_cast<int>(rects.size()), InputState.m_nMouseX, InputState.m_nMouseY, nullptr);
    // Both calls are made without a check for -1, so setLit must accept it: leaving rectangle 2
    // for empty space gives setLit(2, false), then setLit(-1, true).
    if (hover.changed) {
        setLit(hover.previous, false);
        setLit(hover.current, true);
    }
    return hit;
}

// The specs array is kept by pointer and read again by SetLit, so it must outlive the row.
ButtonRow::ButtonRow(DxSurface* picture, const ButtonSpec* specs, int count, int width, int height, int hitWidth,
                     int hitHeight, uint32_t blendFlags)
    : m_pSpecs(specs), m_nCount(std::min(count, kMaxButtons)), m_nWidth(width), m_nHeight(height) {
    for (int i = 0; i < m_nCount; ++i) {
        SpriteFrame frame = PartFrameAt(specs[i].normalX, specs[i].normalY, width, height);
        m_sprites[i].Reset(new DxSprite(picture, &frame, blendFlags));
        m_sprites[i]->SetPosXY(specs[i].x, specs[i].y);
        m_rcHit[i] = RECT{specs[i].x, specs[i].y, specs[i].x + hitWidth, specs[i].y + hitHeight};
        AddToScreen(m_sprites[i].Get());
    }
    m_tracker.Init();
}

int ButtonRow::Track() {
    int hover = m_tracker.Update(m_rcHit, m_nCount, InputState.m_nMouseX, InputState.m_nMouseY, nullptr);
    // Compared with m_nLit, not the tracker's own change flag, so a button unlit by SetLit or
    // Reset lights again while the pointer rests on it. Moving from 1 to 2 unlights 1, lights 2
    // and stores 2.
    if (hover != m_nLit) {
        if (m_nLit >= 0) SetLit(m_nLit, false);
        if (hover >= 0) SetLit(hover, true);
        m_nLit = hover;
    }
    return hover;
}

void ButtonRow::Reset() {
    for (int i = 0; i < m_nCount; ++i) SetLit(i, false);
    m_nLit = -1;
    m_tracker.Init();
}

// The index is not checked and must be below m_nCount. Lighting a button here does not record it
// in m_nLit; only Track does.
void ButtonRow::SetLit(int index, bool lit) {
    const ButtonSpec& s = m_pSpecs[index];
    SpriteFrame frame =
        lit ? PartFrameAt(s.litX, s.litY, m_nWidth, m_nHeight) : PartFrameAt(s.normalX, s.normalY, m_nWidth, m_nHeight);
    m_sprites[index]->SetFrame(&frame);
    if (!lit && m_nLit == index) m_nLit = -1;
}
