// Modal dialogs. A dialog's logic is a model that knows nothing of how it is drawn: it
// gets the notifications a dialog procedure gets (init, command identifiers, scroll
// codes, end) and decides the result. The window's dialog host runs it in a nested loop
// with a view that draws the model and turns widget actions into those notifications.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Scroll codes, Win32-valued.
enum : int { SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBTRACK = 5,
             SB_TOP = 6, SB_BOTTOM = 7 };

class IDialogModel {
public:
    virtual ~IDialogModel() = default;
    // The caption the host shows and logs.
    virtual std::u16string Caption() const = 0;
    // The dialog opens.
    virtual void OnInit() {}
    // A button or control with this identifier was used (IDOK, IDCANCEL, or the dialog's).
    virtual void OnCommand(int id) = 0;
    // A scroll bar control moved: code SB_*, position for SB_THUMBTRACK.
    virtual void OnScroll(int control, int code, int position) {}
    // True once the model has ended the dialog; Result() is then its answer.
    virtual bool Ended() const = 0;
    virtual int Result() const = 0;
};

// Draws a model, once per frame inside the SDL host's ImGui frame (platform/sdl/ code
// only), calling the model's notifications for what the player did. Without a view the
// host shows the caption with OK and Cancel buttons.
class IDialogView {
public:
    virtual ~IDialogView() = default;
    virtual void Draw(IDialogModel& model) = 0;
};

}  // namespace platform
