// The save and load dialog, template 110 (see save_dialog.h).
#include "game/screens/save_dialog.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/frame.h"
#include "app/winapp.h"
#include "dxdraw/dib.h"
#include "dxdraw/surface.h"
#include "game/data/save_slots.h"
#include "game/data/system_data.h"
#include "game/state/game_state.h"
#include "lib/combase.h"
#include "platform/format.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/window.h"

using platform::DialogControlKind;

// Lets the player pick a save slot and either writes the game into it or returns its index for
// loading, with comment editing and deletion on the way. ShowSaveLoadDialog fills the state, runs
// SaveLoadDialogProc modally and keeps the index of a finished save. Inside, OnCommand routes the
// notifications, and the actions that touch a slot file and stay open refill the list and select
// the same line again. Slot numbers given to the file functions start at 1, while list entries,
// LastSaveSlot and the result start at 0, so SelectedSlot adds one and the results subtract it.
const platform::DialogTemplate& SaveLoadTemplate() {
    static const platform::DialogTemplate kTemplate{
        IDD_SAVE_LOAD,
        u"セーブ",
        400,
        196,
        kSlotListFace,
        9,
        {
            {DialogControlKind::ListBox, VELM_CONTROL(IDC_SLOT_LIST), u"", 7, 7, 236, 182,
             platform::DS_VSCROLL | platform::DS_GROUP},
            {DialogControlKind::Picture, VELM_CONTROL(IDC_SLOT_THUMBNAIL), u"", 252, 7, 140, 105},
            {DialogControlKind::Static, -1, u"コメント", 252, 118, 140, 10},
            {DialogControlKind::Edit, VELM_CONTROL(IDC_SLOT_COMMENT), u"", 252, 130, 140, 14, platform::DS_GROUP},
            {DialogControlKind::PushButton, VELM_CONTROL(IDC_SLOT_REWRITE), u"修正", 252, 150, 66, 14},
            {DialogControlKind::PushButton, VELM_CONTROL(IDC_SLOT_DELETE), u"削除(&D)", 326, 150, 66, 14},
            {DialogControlKind::PushButton, platform::IDOK, u"OK", 252, 175, 66, 14, platform::DS_DEFAULT},
            {DialogControlKind::PushButton, platform::IDCANCEL, u"ｷｬﾝｾﾙ", 326, 175, 66, 14},
        }};
    return kTemplate;
}

namespace {

constexpr uint32_t kQuestionBox = platform::MB_YESNO | platform::MB_ICONQUESTION;

platform::DialogPicture GreyPreview() {
    platform::DialogPicture p;
    p.width = kThumbnailWidth;
    p.height = kThumbnailHeight;
    p.pixels.assign(static_cast<size_t>(kThumbnailWidth * kThumbnailHeight), kPreviewGrey);
    return p;
}

// The preview of a stored thumbnail area: the DIB loaded into a 32-bit surface and its
// top-left 140 x 105 pixels copied over the grey. False when the area holds no picture
// (a header size of 0) or one that does not load.
bool PreviewFromThumbnail(const std::vector<uint8_t>& area, platform::DialogPicture* out) {
    // A shorter area is refused first: the header copy would read past its end, and the unsigned
    // size left for the pixels would wrap round.
    if (area.size() < DxDraw::kBitmapInfoHeaderSize) return false;
    DxDraw::BITMAPINFOHEADER header;
    // Copied rather than cast, because a byte buffer promises no alignment for the header
    // structure.
    std::memcpy(&header, area.data(), sizeof(header));
    if (header.biSize == 0) return false;
    ComPtr<DxDraw::DxSurface> surface(DxDraw::CreateSurface(32));
    if (!surface || !surface->LoadFromDib(&header, area.data() + sizeof(header), area.size() - sizeof(header)))
        return false;
    const RECT bounds = surface->GetBounds();
    // The smaller size of the two wins. A 100 x 80 picture leaves columns 100 to 139 and rows 80
    // to 104 grey; a larger one is cropped.
    const int width = std::min<int>(kThumbnailWidth, bounds.right - bounds.left);
    const int height = std::min<int>(kThumbnailHeight, bounds.bottom - bounds.top);
    *out = GreyPreview();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, surface->PixelAddress(x, y), sizeof(pixel));
            // The row step is the full preview width, not the clipped one: pixel (3, 2) lands at 2
            // * 140 + 3 = 283. The mask drops the top byte to leave 0x00RRGGBB.
            out->pixels[static_cast<size_t>(y * kThumbnailWidth + x)] = pixel & 0xFFFFFF;
        }
    return true;
}

// Slot 0, which stands for no selection, fails before any file is read.
bool SlotIntact(int slot) {
    SaveSlotHead head;
    return slot > 0 && ReadSlotHeader(slot, &head);
}

// Callers compare the answer with IDYES, so any other result counts as a refusal.
int Ask(const char16_t* caption, const std::u16string& text) {
    return platform::ShowMessageBox(MainApp, caption, text, kQuestionBox);
}

}  // namespace

SaveLoadDialogProc::SaveLoadDialogProc(const SaveLoadDialogState& state)
    : DialogModel(SaveLoadTemplate()), m_State(state) {}

void SaveLoadDialogProc::OnInit() {
    const bool saving = m_State.mode == SLD_SAVE;
    SetCaption(saving ? u"セーブ" : u"ロード");
    FillList();
    SetLimit(IDC_SLOT_COMMENT, kSlotCommentChars);
    if (saving) {
        // In save mode the comment is written together with the slot, so there is no separate
        // rewrite.
        Show(IDC_SLOT_REWRITE, false);
        Enable(IDC_SLOT_REWRITE, false);
        SetText(platform::IDOK, u"セーブ");
    }
    // Set before the selection is handled, because OnSelectionChange returns at once when nothing
    // is selected and this grey then stays.
    SetPicture(IDC_SLOT_THUMBNAIL, GreyPreview());
    SetSelection(IDC_SLOT_LIST, m_State.current >= 0 && m_State.current < m_State.count ? m_State.current : -1);
    OnSelectionChange();
    SetFocus(IDC_SLOT_LIST);
    m_bEditFocus = false;
}

void SaveLoadDialogProc::OnCommand(int id, int code) {
    switch (id) {
    case IDC_SLOT_LIST:
        if (code == platform::LBN_SELCHANGE) OnSelectionChange();
        // A double click loads at once, but only an intact slot; in save mode it does nothing, so
        // writing takes OK.
        if (code == platform::LBN_DBLCLK && m_State.mode == SLD_LOAD && SlotIntact(SelectedSlot()))
            EndDialog(SelectedSlot() - 1);
        break;
    case IDC_SLOT_COMMENT:
        if (code == platform::EN_SETFOCUS) m_bEditFocus = true;
        if (code == platform::EN_KILLFOCUS) m_bEditFocus = false;
        // Called for its effect on the field, which is trimmed as the player types; the returned
        // bytes are not needed here.
        if (code == platform::EN_CHANGE) KeptComment();
        break;
    case platform::IDOK:
        if (code == platform::BN_CLICKED) OnOk();
        break;
    case IDC_SLOT_REWRITE:
        if (code == platform::BN_CLICKED && m_State.mode == SLD_LOAD) RewriteComment();
        break;
    case IDC_SLOT_DELETE:
        if (code == platform::BN_CLICKED) DeleteSlot();
        break;
    case platform::IDCANCEL:
        if (code == platform::BN_CLICKED) EndDialog(-1);
        break;
    default: break;
    }
}

int SaveLoadDialogProc::SelectedSlot() const {
    const int i = GetSelection(IDC_SLOT_LIST);
    // Entry 0 is slot 1 and entry 98 is slot 99; no selection (-1) gives 0, which callers test
    // for.
    return i >= 0 && i < m_State.count ? i + 1 : 0;
}

// Rebuilds all lines from the slots; each caller sets the selection again afterwards.
void SaveLoadDialogProc::FillList() {
    ClearItems(IDC_SLOT_LIST);
    std::vector<std::u16string> lines;
    FillSlotList(m_State.count, m_State.current, &lines);
    for (const std::u16string& line : lines) AddItem(IDC_SLOT_LIST, line);
}

void SaveLoadDialogProc::OnSelectionChange() {
    const int slot = SelectedSlot();
    if (slot == 0) return;
    SaveSlotHead head;
    const bool intact = ReadSlotHeader(slot, &head) != 0;
    if (m_State.mode == SLD_LOAD) {
        // A damaged slot cannot be loaded nor its comment rewritten, but it can go.
        Enable(platform::IDOK, intact);
        Enable(IDC_SLOT_REWRITE, intact);
        // Tests that the file exists, not that it is intact. In save mode the button is not
        // switched here, and DeleteSlot makes the same test itself.
        Enable(IDC_SLOT_DELETE, SaveSlotExists(slot) != 0);
    }
    SetText(IDC_SLOT_COMMENT, intact ? platform::SjisToUtf16(head.comment) : u"");
    ShowThumbnail(intact ? slot : 0);
}

void SaveLoadDialogProc::ShowThumbnail(int slot) {
    std::vector<uint8_t> area;
    platform::DialogPicture preview;
    // The tests run left to right, so slot 0 reads no file, and a failed read or an unusable
    // picture ends in the same grey.
    if (slot == 0 || !ReadSlotThumbnail(slot, &area) || !PreviewFromThumbnail(area, &preview)) preview = GreyPreview();
    SetPicture(IDC_SLOT_THUMBNAIL, std::move(preview));
}

void SaveLoadDialogProc::OnOk() {
    const int slot = SelectedSlot();
    if (m_State.mode == SLD_LOAD) {
        // While the comment is being edited, OK stores it and keeps the dialog open. For a
        // selected slot RewriteComment then moves the focus to the list and clears the flag, so
        // the next OK loads.
        if (m_bEditFocus) {
            RewriteComment();
            return;
        }
        if (SlotIntact(slot)) EndDialog(slot - 1);
        return;
    }
    if (slot != 0) Save(slot);
}

void SaveLoadDialogProc::Save(int slot) {
    // An unused slot is saved without a question; anything but yes returns with the dialog still
    // open.
    if (SaveSlotExists(slot) &&
        Ask(u"上書き", platform::FormatString(u"%d番のデータに上書きしてもよろしいですか？", slot)) != platform::IDYES)
        return;
    const std::string comment = KeptComment();
    std::string error;
    if (!SaveToSlot(slot, platform::SjisToUtf16(comment), &error)) {
        // The old slot is still whole (files are replaced atomically): say so and stay.
        platform::ShowMessageBox(MainApp, u"セーブ",
                                 platform::FormatString(u"%d番にセーブできませんでした。\n(%hs)", slot, error.c_str()),
                                 platform::MB_OK | platform::MB_ICONWARNING);
        FillList();
        SetSelection(IDC_SLOT_LIST, slot - 1);
        OnSelectionChange();
        return;
    }
    EndDialog(slot - 1);
}

void SaveLoadDialogProc::RewriteComment() {
    const int slot = SelectedSlot();
    if (slot == 0) return;
    const std::string comment = KeptComment();
    if (!RewriteSlotComment(slot, comment))
        platform::ShowMessageBox(MainApp, u"修正",
                                 platform::FormatString(u"%d番のコメントを書き換えられませんでした。", slot),
                                 platform::MB_OK | platform::MB_ICONWARNING);
    // Refilled after success and failure alike, so that the line shows what the slot now holds.
    FillList();
    SetSelection(IDC_SLOT_LIST, slot - 1);
    SetFocus(IDC_SLOT_LIST);
    m_bEditFocus = false;
}

void SaveLoadDialogProc::DeleteSlot() {
    const int slot = SelectedSlot();
    if (slot == 0 || !SaveSlotExists(slot)) return;
    if (Ask(u"削除", platform::FormatString(u"%d番のデータを削除してもよろしいですか？", slot)) != platform::IDYES)
        return;
    DeleteSaveSlot(slot);
    FillList();
    // The same line again, so that the buttons, comment and preview follow the empty slot.
    SetSelection(IDC_SLOT_LIST, slot - 1);
    OnSelectionChange();
    SetFocus(IDC_SLOT_LIST);
    m_bEditFocus = false;
}

std::string SaveLoadDialogProc::KeptComment() {
    const std::u16string typed = GetText(IDC_SLOT_COMMENT);
    // The limit is in bytes, not characters: 20 kana take 40 Shift-JIS bytes, so 16 are kept,
    // although the field itself accepts 32 characters.
    const std::string kept = ToSjisCut(typed, kSlotCommentMaxBytes);
    const std::u16string shown = platform::SjisToUtf16(kept);
    // Converting back shows what the cut or the conversion lost; the field is rewritten only when
    // something differs.
    if (shown != typed) SetText(IDC_SLOT_COMMENT, shown);
    return kept;
}

int ShowSaveLoadDialog(int mode) {
    if (!FrameWindow) return -1;
    SaveLoadDialogState state;
    state.mode = mode;
    state.count = kSlotCount;
    state.current = Game().SystemData.LastSaveSlot;
    SaveLoadDialogProc dialog(state);
    const int result = FrameWindow->RunDialog(dialog);
    // A cancelled save must not replace the index with -1, and loading leaves it as it was.
    if (mode == SLD_SAVE && result != -1) Game().SystemData.LastSaveSlot = result;
    return result;
}
