// The one view of every dialog in the SDL window: it draws a dialog model's template with
// Dear ImGui at the template's layout (dialog units scaled to the dialog font), reads the
// controls' state from the model, and records what the player does as the model's player
// actions, applied after the frame (a notification may open another dialog). Edits run
// SDL's text input only while one has the focus, tell the input method where the field
// is, and show the composition in progress. The look every control shows at rest (frames,
// boxes, rings, tracks, the default button's mark) is the desktop look set once for the
// window's ImGui context. Internal to the SDL window.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"

namespace platform {

// Sets the current ImGui context's style to a desktop dialog's: opaque grey faces, white
// fields with a border, boxed check boxes and ringed radio buttons, square corners, and no
// dimming of what lies behind a modal popup (the game's last frame stays as it was).
void UseDesktopLook();
// A push button in the desktop look; the default button (the one Enter presses) carries a
// blue frame. True when clicked.
bool DesktopButton(const char* label, const ImVec2& size, bool isDefault);

class SdlDialogView {
public:
    // font: the dialog font (fontPixels tall); the renderer makes the pictures' textures.
    SdlDialogView(DialogModel& model, SDL_Renderer* renderer, ImFont* font, float fontPixels, int depth);
    ~SdlDialogView();
    SdlDialogView(const SdlDialogView&) = delete;
    SdlDialogView& operator=(const SdlDialogView&) = delete;

    // Draws the dialog as a modal popup (call inside the popups of the layers below it).
    // Only the top layer takes keys. True when the popup began: the caller ends it after
    // drawing the layers above.
    bool Begin(bool top);
    // The input method's composition (SDL_TEXTEDITING) and committed text.
    void HandleEvent(const SDL_Event& e);
    // Gives the model what the player did during the last frame.
    void Apply();

private:
    struct Action {
        enum Kind { SetText, Press, Select, DoubleClick, Focus, Scroll } kind;
        int id;
        int value = 0;     // Select: the index; Scroll: the SB_* code
        int position = 0;  // Scroll: the thumb's position
        std::u16string text;
    };
    struct Texture {
        SDL_Texture* texture = nullptr;
        uint32_t serial = 0;
    };

    void MeasureBaseUnits();
    ImVec2 ToPixels(int x, int y) const;
    void DrawControl(size_t index, bool top);
    void DrawEdit(const DialogControl& c, size_t index, const ImVec2& size);
    void DrawList(const DialogControl& c, size_t index, const ImVec2& size);
    void DrawCombo(const DialogControl& c, const ImVec2& size);
    void DrawTrackbar(const DialogControl& c, const ImVec2& size, bool top);
    void DrawUpDown(const DialogControl& c, const ImVec2& size);
    void DrawGroupBox(const DialogControl& c, const ImVec2& at, const ImVec2& size);
    void DrawPicture(const DialogControl& c, size_t index);
    // A dotted frame around the last item while its control has the model's focus.
    void MarkFocus(const DialogControl& c);
    void TrackFocus(const DialogControl& c);
    void Record(Action::Kind kind, int id, int value = 0, int position = 0, std::u16string text = {});
    void UpdateTextInput();

    DialogModel& m_model;
    SDL_Renderer* m_pRenderer;
    ImFont* m_pFont;
    float m_fFontPixels;  // the template's font size in pixels
    float m_fFontScale;
    bool m_bMeasured = false;
    bool m_bPlaced = false;             // centred over the window
    float m_fBaseX = 6, m_fBaseY = 12;  // dialog base units in pixels
    std::string m_strTitle;
    std::vector<Action> m_vActions;
    std::vector<std::string> m_vEditText;  // the UTF-8 buffer of each edit
    std::vector<Texture> m_vTextures;      // per control
    std::vector<int> m_vShownSelection;    // per list: the selection scrolled to
    uint32_t m_nFocusSerial = 0;
    bool m_bFollowFocus = false;  // the model moved the focus: the view follows
    bool m_bWasTextInput;
    bool m_bEditActive = false;
    bool m_bComboOpen = false;  // a drop-down list is open: Enter and Esc are its own
    SDL_Rect m_rcActiveEdit{0, 0, 0, 0};
    std::string m_strActiveText;
    std::string m_strComposition;
};

}  // namespace platform
