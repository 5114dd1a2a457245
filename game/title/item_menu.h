// The item menus of the title screen and its extras menu: items cut from the title's sheet
// at TitleMenuPos, 48 pixels apart, each lit while the pointer is over it and chosen by a
// left click. Their sprites are held, so a ScriptException leaving a wait takes them away.
#pragma once

#include <cstdint>
#include <vector>

#include "dxdraw/drawview.h"
#include "dxdraw/sprite.h"
#include "dxdraw/view.h"
#include "platform/types.h"
#include "platform/wait_state.h"

namespace DxDraw {
class DxSurface;
}  // namespace DxDraw

constexpr int kItemWidth = 248;
constexpr int kItemHeight = 40;
constexpr int kItemPitch = 48;

// Where an item's two frames lie on the sheet and how far below the menu's top it stands.
struct SheetItem {
    int normalX, normalY;
    int litX, litY;
    int offsetY;
};

// The item sprites of a menu at TitleMenuPos, their rectangles, and the hover that gives
// the item under the pointer its highlighted frame.
class ItemMenu {
public:
    // count items of the sheet (not owned), drawn with flags, on the screen view.
    ItemMenu(DxDraw::DxSurface* sheet, const SheetItem* items, int count, uint32_t flags);

    // The hover of this frame: the item left gets its normal frame, the item entered its
    // highlighted one. Returns the item under the pointer, -1 for none.
    int Hover();
    // The item a left click chose in this frame, -1 for none.
    int Chosen();
    void Show(bool shown);
    // What the menu waits for: title with the items' rectangles.
    platform::WaitState MenuWaitState() const;
    std::vector<ViewHolder<DxDraw::DxSprite>>& Sprites() { return m_vSprites; }

private:
    DxDraw::SpriteFrame NormalFrame(int i) const;
    void SetLit(int i, bool lit);

    const SheetItem* m_pItems;
    std::vector<ViewHolder<DxDraw::DxSprite>> m_vSprites;
    std::vector<RECT> m_vRects;
    HoverTracker m_Hover;
};
