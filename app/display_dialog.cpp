// The display driver chooser, dialog 102 (see display_dialog.h).
#include "app/display_dialog.h"

#include "app/frame.h"
#include "platform/msgbox.h"
#include "platform/window.h"

// Lets the player pick a display device from a drop-down list in a modal dialog.
// ChooseDisplayDevice builds the dialog object over the caller's list and runs it on the frame
// window; OnInit fills the list, and OnCommand ends the dialog with the result. The list position
// doubles as the device index, so the two orders must stay the same.
const platform::DialogTemplate& DriverSelectTemplate() {
    using platform::DialogControlKind;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const platform::DialogTemplate kTemplate{
        IDD_DRIVER_SELECT,
        u"ドライバの選択",
        199,
        87,
        u"ＭＳ Ｐゴシック",
        9,
        {
            {DialogControlKind::Static, -1, u"このゲームで使用する DirectDraw のドライバを選択して下さい。", 7, 7, 185,
             18},
            {DialogControlKind::ComboBox, VELM_CONTROL(IDC_DRIVER_LIST), u"", 7, 30, 185, 60, platform::DS_GROUP},
            {DialogControlKind::PushButton, platform::IDOK, u"OK", 41, 62, 50, 14,
             platform::DS_GROUP | platform::DS_DEFAULT},
            {DialogControlKind::PushButton, platform::IDCANCEL, u"ｷｬﾝｾﾙ", 107, 62, 50, 14},
        }};
    return kTemplate;
}

DriverSelectDialogProc::DriverSelectDialogProc(const DisplayDeviceList* devices)
    : DialogModel(DriverSelectTemplate()), m_pDevices(devices) {}

void DriverSelectDialogProc::OnInit() {
    // A null device list adds no entries.
    if (m_pDevices)
        for (int32_t i = 0; i < m_pDevices->nCount; ++i)
            AddItem(IDC_DRIVER_LIST, m_pDevices->pDevices[i].szDescription);
    SetSelection(IDC_DRIVER_LIST, 0);
    SetFocus(IDC_DRIVER_LIST);
}

void DriverSelectDialogProc::OnCommand(int id, int code) {
    // Notifications other than a click are dropped here, whichever control sent them.
    if (code != platform::BN_CLICKED) return;
    if (id == platform::IDOK) EndDialog(GetSelection(IDC_DRIVER_LIST));
    else if (id == platform::IDCANCEL) EndDialog(-1);
}

int ChooseDisplayDevice(DisplayDeviceList* devices) {
    // Without a window the caller gets the same -1 as for Cancel and cannot tell the two apart.
    if (!FrameWindow) return -1;
    DriverSelectDialogProc dialog(devices);
    return FrameWindow->RunDialog(dialog);
}
