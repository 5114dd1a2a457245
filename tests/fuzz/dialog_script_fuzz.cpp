// The headless dialog script over arbitrary text, run against a dialog that holds one
// control of every kind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dialog.h"
#include "platform/headless/dialog_script.h"

namespace {

using platform::DialogControlKind;

// Controls a script may also name.
enum : int { kNamedEdit = 14, kNamedCombo = 15 };

// OnInit and OnCommand address these controls by literal ids 1 to 13, so renumbering an entry here
// means renumbering it there too.
const platform::DialogTemplate kTemplate{
    7,
    u"fuzz",
    100,
    100,
    u"",
    9,
    {
        {DialogControlKind::Static, -1, u"s", 0, 0, 10, 10},
        {DialogControlKind::Picture, 1, u"", 0, 0, 10, 10},
        {DialogControlKind::GroupBox, 2, u"g", 0, 0, 10, 10},
        {DialogControlKind::Edit, 3, u"", 0, 0, 10, 10, platform::DS_GROUP},
        {DialogControlKind::Edit, 4, u"", 0, 0, 10, 10, platform::DS_NUMBER},
        {DialogControlKind::UpDown, 5, u"", 0, 0, 10, 10, 0, 4},
        {DialogControlKind::CheckBox, 6, u"c", 0, 0, 10, 10},
        {DialogControlKind::RadioButton, 7, u"a", 0, 0, 10, 10, platform::DS_GROUP},
        {DialogControlKind::RadioButton, 8, u"b", 0, 0, 10, 10},
        {DialogControlKind::ListBox, 9, u"", 0, 0, 10, 10, platform::DS_GROUP | platform::DS_SORTED},
        {DialogControlKind::ComboBox, 10, u"", 0, 0, 10, 10},
        {DialogControlKind::Trackbar, 11, u"", 0, 0, 10, 10},
        {DialogControlKind::PushButton, 12, u"p", 0, 0, 10, 10},
        {DialogControlKind::PushButton, 13, u"off", 0, 0, 10, 10},
        {DialogControlKind::Edit, VELM_CONTROL(kNamedEdit), u"", 0, 0, 10, 10, platform::DS_GROUP},
        {DialogControlKind::ComboBox, VELM_CONTROL(kNamedCombo), u"", 0, 0, 10, 10},
    }};

// The handlers give scripted actions consequences: closing the dialog, emptying a list, and
// copying text from one edit to another.
class FuzzDialog : public platform::DialogModel {
public:
    FuzzDialog() : DialogModel(kTemplate) {}
    void OnInit() override {
        // List 9 carries DS_SORTED, so adding b before a makes the order of insertion differ from
        // the sorted order.
        AddItem(9, u"b");
        AddItem(9, u"a");
        AddItem(10, u"x");
        AddItem(kNamedCombo, u"y");
        SetRange(11, -5, 300, 16);
        SetRange(5, 0, 2047, 10);
        SetLimit(3, 8);
        // Button 13 is off from the start, so a script that names it meets a disabled control.
        Enable(13, false);
    }
    void OnCommand(int id, int code) override {
        // The result is whatever list 9 has selected, and button 12 may have emptied that list
        // earlier in the same run.
        if (id == 1 || id == 2) EndDialog(GetSelection(9));
        if (id == 12) ClearItems(9);
        // Text typed into edit 3 reaches edit 4, which has DS_NUMBER, without being typed there.
        // Only id 3 is handled, so the change made to 4 does not start another copy.
        if (id == 3 && code == platform::EN_CHANGE) SetText(4, GetText(3));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::HeadlessDialogScript script;
    std::string error;
    if (!script.Load(std::string(reinterpret_cast<const char*>(data), size), &error)) return 0;
    // One loaded script runs three times. Each run gets a new dialog, so only what the script
    // object itself keeps can carry over.
    for (int i = 0; i < 3; ++i) {
        FuzzDialog dialog;
        script.Run(dialog);
    }
    return 0;
}
