// The display driver chooser (dialog 102, "ドライバの選択"): the devices' descriptions in a
// drop-down list, OK and Cancel. The shell hands ChooseDisplayDevice to the display set-up
// when the "--SELDRIVER" option is given.
#pragma once

#include "dxdraw/display.h"
#include "platform/dialog.h"

// Identifiers of template 102.
enum : int { IDD_DRIVER_SELECT = 102, IDC_DRIVER_LIST = 1000 };

// Template 102: 199 x 87 dialog units in "ＭＳ Ｐゴシック" 9 points.
const platform::DialogTemplate& DriverSelectTemplate();

// The procedure of dialog 102 over a device list the caller keeps alive: the list box is
// filled with the descriptions and entry 0 selected; OK ends with the selected index
// (-1 when none), Cancel with -1.
class DriverSelectDialogProc : public platform::DialogModel {
public:
    explicit DriverSelectDialogProc(const DisplayDeviceList* devices);
    void OnInit() override;
    void OnCommand(int id, int code) override;

private:
    const DisplayDeviceList* m_pDevices;
};

// The device chooser: runs dialog 102 over the frame window and returns the chosen index
// or -1 (also without a window).
int ChooseDisplayDevice(DisplayDeviceList* devices);
