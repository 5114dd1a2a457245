// The save and load dialog (template 110): the 99 slots with their time and comment, the
// selected slot's thumbnail, a comment field, and buttons to delete a slot and, when
// loading, to rewrite a slot's comment. The menu bar opens it for saving and loading, the
// title screen for loading. It works on the slot files through save_slots.h.
#pragma once

#include <string>

#include "platform/dialog.h"

// Dialog modes.
enum : int { SLD_SAVE = 0, SLD_LOAD = 1 };

// Identifiers of template 110.
enum : int {
    IDD_SAVE_LOAD = 110,
    IDC_SLOT_LIST = 1021,
    IDC_SLOT_COMMENT = 1023,
    IDC_SLOT_REWRITE = 1024,  // "修正", load mode only
    IDC_SLOT_DELETE = 1025,   // "削除(&D)"
    IDC_SLOT_THUMBNAIL = 1058,
};

// The list's face (fixed pitch, so that the slot lines line up) and the comment field's
// limit in characters; the file keeps at most 32 Shift-JIS bytes of it.
inline constexpr char16_t kSlotListFace[] = u"ＭＳ ゴシック";
constexpr int kSlotCommentChars = 32;
// The preview's grey where a slot has no thumbnail (0x00RRGGBB).
constexpr uint32_t kPreviewGrey = 0x808080;

// Template 110.
const platform::DialogTemplate& SaveLoadTemplate();

// What the dialog is opened with.
struct SaveLoadDialogState {
    int mode = SLD_SAVE;
    int count = 99;
    int current = -1;  // the zero-based slot index selected at first (-1: none)
};

// The procedure of dialog 110. The result is a zero-based slot index or -1. In save mode
// OK writes the selected slot (asking first when it is used); in load mode it ends with
// an intact slot, or rewrites the comment while the comment field has the focus. A slot
// whose file is damaged shows as unreadable: it cannot be loaded, but can be deleted or
// saved over. A save that fails keeps the dialog open and says why.
class SaveLoadDialogProc : public platform::DialogModel {
public:
    explicit SaveLoadDialogProc(const SaveLoadDialogState& state);
    void OnInit() override;
    void OnCommand(int id, int code) override;

private:
    // The selected slot number (1..count), or 0 when nothing is selected.
    int SelectedSlot() const;
    void FillList();
    void OnSelectionChange();
    void ShowThumbnail(int slot);
    void OnOk();
    void Save(int slot);
    void RewriteComment();
    void DeleteSlot();
    // The comment field's text as the file keeps it: Shift-JIS cut to 32 bytes at a
    // character; the field is set to what was kept.
    std::string KeptComment();

    SaveLoadDialogState m_State;
    bool m_bEditFocus = false;  // the comment field has the keyboard focus
};

// Runs the dialog over the game window with LastSaveSlot preselected: the zero-based slot
// index chosen (saved into, or to load), or -1 when cancelled or without a window. A save
// makes the index the new LastSaveSlot.
int ShowSaveLoadDialog(int mode);
