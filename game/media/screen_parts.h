// Small pieces the screens and choice commands share: a sprite frame over a part of a
// picture given by its corner and size, the screen's size, the blend flags they draw with,
// pictures and sprites on the screen view, the hover that lights the item under the
// pointer, and a row of buttons lit while the pointer is over them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "dxdraw/blend.h"
#include "dxdraw/drawview.h"
#include "dxdraw/sprite.h"
#include "dxdraw/spriteframe.h"
#include "dxdraw/view.h"
#include "lib/combase.h"
#include "platform/types.h"
#include "platform/wait_state.h"

class ssView;
namespace DxDraw {
class DxSurface;
}  // namespace DxDraw

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// Translucent over the scene, the source's transparent pixels left out.
constexpr uint32_t kOpBlendTransparent =
    DxDraw::MakeBlendOp(DxDraw::OpBlend, DxDraw::RuleSource) | DxDraw::ModeSrcTransparent;
constexpr uint32_t kOpBlendPlain = DxDraw::MakeBlendOp(DxDraw::OpBlend, DxDraw::RuleSource);

// A frame of width x height at (x, y) of a picture.
inline DxDraw::SpriteFrame PartFrameAt(int x, int y, int width, int height) {
    return DxDraw::PartFrame(RECT{x, y, x + width, y + height});
}

// A sprite of a part of surface (not owned) at (x, y), the last child of the screen view.
ViewHolder<DxDraw::DxSprite> AddScreenSprite(DxDraw::DxSurface* surface, const DxDraw::SpriteFrame* frame,
                                             uint32_t flags, int x, int y);

// The hover of this frame over a screen's rectangles: when it moved, setLit(previous,
// false) then setLit(current, true) (-1 for none). Returns the rectangle under the
// pointer, -1 for none.
int UpdateHover(HoverTracker& hover, const std::vector<RECT>& rects, const std::function<void(int, bool)>& setLit);

// What a screen of count items (kind Title) or options (kind Choice) waits for, with their
// rectangles; nothing is built while no published state goes anywhere.
platform::WaitState WaitStateOver(platform::WaitKind kind, const RECT* rects, int count);

// The sprite's blend flags and level, the whole sprite set dirty.
void SetBlend(DxDraw::DxSprite* sprite, uint32_t flags, int level);
// True when this frame's new presses include flag (the IN_* bits).
bool Pressed(uint32_t flag);

// Adds view as the last child of the screen view (nothing without a screen view).
void AddToScreen(ssView* view);
// A picture of the script archive by base name for a screen, one reference, the holder's.
// Throws as LoadScriptImage does for a missing or broken picture.
ComPtr<DxDraw::DxSurface> LoadScreenPicture(const char16_t* name);

// A button over two frames of a picture: where it stands, and the source corners of its
// normal and lit frames.
struct ButtonSpec {
    int x, y;
    int normalX, normalY;
    int litX, litY;
};

// Up to four buttons on the screen view, each lit while the pointer is over it; their
// sprites are held, so a ScriptException leaving a wait takes them off the screen.
class ButtonRow {
public:
    // The buttons of specs (the first four of count), each width x height over picture
    // (not owned), hit in hitWidth x hitHeight from its corner, drawn with blendFlags.
    ButtonRow(DxDraw::DxSurface* picture, const ButtonSpec* specs, int count, int width, int height, int hitWidth,
              int hitHeight, uint32_t blendFlags);

    // The button under the pointer after this frame's input, its frame lit; -1 for none.
    int Track();
    // Every button back to its normal frame; the one under the pointer lights again.
    void Reset();
    // The button's lit or normal frame.
    void SetLit(int index, bool lit);
    // What the row waits for as a menu: title with the buttons' hit rectangles.
    platform::WaitState MenuWaitState() const { return WaitStateOver(platform::WaitKind::Title, m_rcHit, m_nCount); }

private:
    static constexpr int kMaxButtons = 4;
    const ButtonSpec* m_pSpecs;
    int m_nCount, m_nWidth, m_nHeight;
    ViewHolder<DxDraw::DxSprite> m_sprites[kMaxButtons];
    RECT m_rcHit[kMaxButtons] = {};
    HoverTracker m_tracker{};
    int m_nLit = -1;
};
