// The title's item menus (see item_menu.h).
#include "game/title/item_menu.h"

#include "app/input.h"
#include "game/media/screen_parts.h"
#include "game/state/game_state.h"

using DxDraw::DxSprite;
using DxDraw::DxSurface;
using DxDraw::SpriteFrame;

// Keeps the pointer to the item table, not a copy, so the table must outlive the menu; the title
// and the extras menu pass constexpr arrays.
ItemMenu::ItemMenu(DxSurface* sheet, const SheetItem* items, int count, uint32_t flags) : m_pItems(items) {
    const int x = Game().Config.TitleMenuPos[0], y = Game().Config.TitleMenuPos[1];
    for (int i = 0; i < count; ++i) {
        const SpriteFrame normal = NormalFrame(i);
        m_vSprites.push_back(AddScreenSprite(sheet, &normal, flags, x, y + items[i].offsetY));
        // Pushed in step with the sprites, so one index serves both vectors. Offset 48 gives y +
        // 48 to y + 88, which leaves 8 pixels before an item at y + 96.
        m_vRects.push_back(RECT{x, y + items[i].offsetY, x + kItemWidth, y + items[i].offsetY + kItemHeight});
    }
    m_Hover.Init();
}

int ItemMenu::Hover() {
    return UpdateHover(m_Hover, m_vRects, [this](int i, bool lit) { SetLit(i, lit); });
}

int ItemMenu::Chosen() {
    // Runs even without a click, so the highlight follows the pointer as long as this is called
    // each frame.
    const int hit = Hover();
    return hit >= 0 && Pressed(IN_MOUSE_L) ? hit : -1;
}

platform::WaitState ItemMenu::MenuWaitState() const {
    return WaitStateOver(platform::WaitKind::Title, m_vRects.data(), static_cast<int>(m_vRects.size()));
}

void ItemMenu::Show(bool shown) {
    for (auto& sprite : m_vSprites) shown ? sprite->Show() : sprite->Hide();
}

SpriteFrame ItemMenu::NormalFrame(int i) const {
    return PartFrameAt(m_pItems[i].normalX, m_pItems[i].normalY, kItemWidth, kItemHeight);
}

void ItemMenu::SetLit(int i, bool lit) {
    // An index outside the items, such as -1, changes nothing.
    if (i < 0 || i >= static_cast<int>(m_vSprites.size())) return;
    const SheetItem& item = m_pItems[i];
    const SpriteFrame f = lit ? PartFrameAt(item.litX, item.litY, kItemWidth, kItemHeight) : NormalFrame(i);
    m_vSprites[static_cast<size_t>(i)]->SetFrame(&f);
}
