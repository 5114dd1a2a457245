// The generic dialog view of the SDL window (see dialog_view_sdl.h).
#include "platform/sdl/dialog_view_sdl.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/msgbox.h"
#include "platform/text.h"

namespace platform {
namespace {

// Draws a dialog model's template with ImGui every frame and queues what the player does. Begin
// lays out the popup and sends each control through DrawControl to its drawing method; the methods
// read the model's state and call Record instead of changing the model. Apply must run after the
// frame, when it hands the queue to the model in the order recorded. Edit buffers, textures and
// scrolled-to selections are held per control, indexed by place in the template. Begin clears the
// flags for an active edit and an open combo before drawing, and reads them afterwards to route
// Enter, Esc and text input.
constexpr size_t kEditBytes = 1024;

// "削除(&D)" shows as "削除(D)"; "&&" is a plain "&".
std::string Label(const std::u16string& text) {
    std::u16string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // An ampersand with a character after it is skipped and that character is taken
        // unexamined, so "A&&B" gives "A&B". A lone ampersand at the very end is dropped.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        else if (text[i] == u'&') continue;
        shown += text[i];
    }
    return Utf16ToUtf8(shown);
}

// IsKeyPressed repeats by default, so a held key reports again and again: a held arrow keeps
// stepping a trackbar or a number.
bool KeyPressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key)); }

// A colour of the look, faded with the item when it is disabled.
ImVec4 Rgb(int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }
// GetColorU32 multiplies in the style's current alpha, which BeginDisabled lowers. Shapes drawn
// straight on the draw list fade with their control only because their colour comes through here.
ImU32 Paint(const ImVec4& colour) { return ImGui::GetColorU32(colour); }

// Colours of the desktop look that ImGui's style does not hold.
const ImVec4 kGroupLine = Rgb(160, 160, 160);
const ImVec4 kDefaultFrame = Rgb(0, 120, 215);
const ImVec4 kFocusDots = Rgb(60, 60, 60);
const ImVec4 kTrackFill = Rgb(214, 214, 214);
const ImVec4 kTrackEdge = Rgb(140, 140, 140);
const ImVec4 kThumb = Rgb(0, 120, 215);
const ImVec4 kThumbHot = Rgb(23, 23, 23);
const ImVec4 kThumbEdge = Rgb(0, 84, 153);
const ImVec4 kSelectionBg = Rgb(0, 120, 215);
const ImVec4 kSelectionText = Rgb(255, 255, 255);
// A check box's box and a radio button's ring are a little taller than the text, as on a
// desktop, so that they fit the height the templates give them.
const ImVec2 kIndicatorPadding(4.0f, 1.0f);

struct StyleColour {
    ImGuiCol id;
    uint8_t r, g, b, a;
};
// Over ImGui's light style: what a desktop dialog, its fields and its menus look like.
constexpr StyleColour kDesktopColours[] = {
    {ImGuiCol_Text, 0, 0, 0, 255},
    {ImGuiCol_TextDisabled, 109, 109, 109, 255},
    {ImGuiCol_WindowBg, 240, 240, 240, 255},
    {ImGuiCol_PopupBg, 240, 240, 240, 255},
    {ImGuiCol_Border, 122, 122, 122, 255},
    {ImGuiCol_BorderShadow, 0, 0, 0, 0},
    {ImGuiCol_FrameBg, 255, 255, 255, 255},
    {ImGuiCol_FrameBgHovered, 255, 255, 255, 255},
    {ImGuiCol_FrameBgActive, 255, 255, 255, 255},
    {ImGuiCol_TitleBg, 255, 255, 255, 255},
    {ImGuiCol_TitleBgActive, 255, 255, 255, 255},
    {ImGuiCol_MenuBarBg, 255, 255, 255, 255},
    {ImGuiCol_ScrollbarBg, 240, 240, 240, 255},
    {ImGuiCol_ScrollbarGrab, 205, 205, 205, 255},
    {ImGuiCol_ScrollbarGrabHovered, 166, 166, 166, 255},
    {ImGuiCol_ScrollbarGrabActive, 96, 96, 96, 255},
    {ImGuiCol_CheckMark, 51, 51, 51, 255},
    {ImGuiCol_SliderGrab, 0, 0, 0, 0},  // the view draws the thumb itself
    {ImGuiCol_SliderGrabActive, 0, 0, 0, 0},
    {ImGuiCol_Button, 225, 225, 225, 255},
    {ImGuiCol_ButtonHovered, 229, 241, 251, 255},
    {ImGuiCol_ButtonActive, 204, 228, 247, 255},
    {ImGuiCol_Header, 204, 232, 255, 255},
    {ImGuiCol_HeaderHovered, 229, 243, 255, 255},
    {ImGuiCol_HeaderActive, 204, 232, 255, 255},
    {ImGuiCol_Separator, 160, 160, 160, 255},
    {ImGuiCol_TextSelectedBg, 0, 120, 215, 90},
    {ImGuiCol_ModalWindowDimBg, 0, 0, 0, 0},
};

// The selected line of a list: white on blue.
void PushSelectionColours() {
    // All three header states get the same blue, so the selected line does not change under the
    // mouse. The four colours stay pushed on return: the caller must pop exactly four after
    // drawing the line.
    ImGui::PushStyleColor(ImGuiCol_Header, kSelectionBg);
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, kSelectionBg);
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, kSelectionBg);
    ImGui::PushStyleColor(ImGuiCol_Text, kSelectionText);
}

// A dotted rectangle, one pixel on and one off, as a desktop marks the focused control.
void DrawFocusDots(ImDrawList* draw, ImVec2 min, ImVec2 max) {
    // Whole pixels keep the dots sharp, and the extra 1 makes max the last pixel inside. From x
    // 10.4 to 20.7 the top row has dots at 10, 12, 14, 16 and 18, and the right column stands at
    // 19.
    min = ImVec2(std::floor(min.x), std::floor(min.y));
    max = ImVec2(std::floor(max.x) - 1, std::floor(max.y) - 1);
    const ImU32 dots = Paint(kFocusDots);
    for (float x = min.x; x <= max.x; x += 2) {
        draw->AddRectFilled(ImVec2(x, min.y), ImVec2(x + 1, min.y + 1), dots);
        draw->AddRectFilled(ImVec2(x, max.y), ImVec2(x + 1, max.y + 1), dots);
    }
    for (float y = min.y; y <= max.y; y += 2) {
        draw->AddRectFilled(ImVec2(min.x, y), ImVec2(min.x + 1, y + 1), dots);
        draw->AddRectFilled(ImVec2(max.x, y), ImVec2(max.x + 1, y + 1), dots);
    }
}

// A character filter for InputText: returning 1 discards the character, 0 keeps it. Only ASCII
// digits pass, so a minus sign or a full-width digit is refused.
int DigitsOnly(ImGuiInputTextCallbackData* data) { return data->EventChar >= '0' && data->EventChar <= '9' ? 0 : 1; }

}  // namespace

void UseDesktopLook() {
    // The light style fills every colour first and the table then replaces its own entries; the
    // other way round the table would be lost.
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    for (const StyleColour& c : kDesktopColours)
        style.Colors[c.id] = ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    style.WindowBorderSize = 1;
    style.PopupBorderSize = 1;
    style.FrameBorderSize = 1;
    style.WindowRounding = style.ChildRounding = style.FrameRounding = style.PopupRounding = 0;
    style.ScrollbarRounding = style.GrabRounding = 0;
    // DrawTrackbar reads this value back to work out where ImGui puts its invisible grab, so the
    // drawn thumb follows a change made here.
    style.GrabMinSize = 11;  // a trackbar's thumb
    style.DisabledAlpha = 0.5f;
    // Desktop lines are crisp; and SDL's software renderer drops half of a thin antialiased
    // line's quad, so that a border ends midway.
    style.AntiAliasedLines = false;
}

bool DesktopButton(const char* label, const ImVec2& size, bool isDefault) {
    bool clicked = ImGui::Button(label, size);
    if (isDefault) {
        ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        // The rectangle is that of the last item, so it must be read right after the button.
        // Drawing on the draw list adds no item, and callers can still ask about the button
        // afterwards.
        ImGui::GetWindowDrawList()->AddRect(min, max, Paint(kDefaultFrame), 0, 0, 2.0f);
    }
    return clicked;
}

// Remembers whether SDL text input was running, so that the destructor can put it back, then stops
// it until an edit becomes active. The model is held by reference and must outlive the view.
SdlDialogView::SdlDialogView(DialogModel& model, SDL_Renderer* renderer, ImFont* font, float fontPixels, int depth)
    : m_model(model), m_pRenderer(renderer), m_pFont(font), m_bWasTextInput(SDL_IsTextInputActive() == SDL_TRUE) {
    const DialogTemplate& t = model.Template();
    // Points become pixels at 96 per inch: 9 points give 12 pixels, and a template with 0 points
    // counts as 1.
    m_fFontPixels = static_cast<float>(std::max(t.fontPoints, 1)) * 96.0f / 72.0f;
    // The font was rasterised at one size and is scaled to the template's: 12 wanted from a 24
    // pixel font gives 0.5.
    m_fFontScale = fontPixels > 0 ? m_fFontPixels / fontPixels : 1.0f;
    // ImGui takes a window's identity from "###" onwards, so the caption in front may change while
    // the popup stays the same one. The depth keeps stacked dialogs apart.
    m_strTitle = "###dialog" + std::to_string(depth);
    m_vEditText.resize(t.controls.size());
    m_vTextures.resize(t.controls.size());
    // -1 stands for no selection, so a list that opens with a line selected counts as changed and
    // scrolls to it on its first frame.
    m_vShownSelection.assign(t.controls.size(), -1);
    SDL_StopTextInput();
}

SdlDialogView::~SdlDialogView() {
    // The view owns these textures, but they belong to the renderer, so the view has to be
    // destroyed before the renderer is.
    for (Texture& t : m_vTextures)
        if (t.texture) SDL_DestroyTexture(t.texture);
    if (m_bWasTextInput) SDL_StartTextInput();
    else SDL_StopTextInput();
}

ImVec2 SdlDialogView::ToPixels(int x, int y) const {
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height. With a base of 6 by 12, a button of 50 by 14 units is 75 by 21 pixels.
    return ImVec2(static_cast<float>(x) * m_fBaseX / 4.0f, static_cast<float>(y) * m_fBaseY / 8.0f);
}

// Queues the action instead of calling the model, whose answer could open another dialog in the
// middle of this frame's drawing. The queue's order is the order in which Apply replays it.
void SdlDialogView::Record(Action::Kind kind, int id, int value, int position, std::u16string text) {
    m_vActions.push_back(Action{kind, id, value, position, std::move(text)});
}

void SdlDialogView::TrackFocus(const DialogControl& c) {
    // Asks about the last item, so it has to follow the control's widget directly. IsItemActivated
    // holds just for the frame in which the item becomes active, and a control the model already
    // has in focus is not reported again.
    if (ImGui::IsItemActivated() && m_model.Focus() != c.id) Record(Action::Focus, c.id);
}

void SdlDialogView::MeasureBaseUnits() {
    // The dialog base units: the average width of the Latin letters and the font height,
    // measured once the font atlas is built (inside a frame).
    m_bMeasured = true;
    m_fBaseY = m_fFontPixels;
    ImFont* font = m_pFont ? m_pFont : ImGui::GetFont();
    float width =
        font->CalcTextSizeA(m_fFontPixels, FLT_MAX, 0.0f, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").x;
    // The string has 52 letters, so dividing by 26 gives twice the average width; adding 1 before
    // halving rounds it. A width of 330 gives 12, then 13, then 6. The result is at least 1, so
    // the layout cannot collapse.
    m_fBaseX = std::max(1.0f, static_cast<float>((static_cast<int>(width) / 26 + 1) / 2));
}

// Draws one layer and returns with its popup still open when it began, so that the caller can nest
// the next layer inside. When it returns false the popup must not be ended.
bool SdlDialogView::Begin(bool top) {
    const DialogTemplate& t = m_model.Template();
    if (!m_bMeasured) MeasureBaseUnits();
    std::string title = Label(m_model.Caption()) + m_strTitle;
    // Reopens the popup whenever ImGui has closed it, so the dialog stays up for as long as the
    // caller goes on calling Begin, whatever ImGui did on its own.
    if (!ImGui::IsPopupOpen(title.c_str())) ImGui::OpenPopup(title.c_str());
    if (m_pFont) ImGui::PushFont(m_pFont);
    ImVec2 client = ToPixels(t.cx, t.cy);
    float titleBar = ImGui::GetFontSize() + ImGui::GetStyle().FramePadding.y * 2;
    // Centred when it opens. Every dialog of one depth is the same ImGui window, which a
    // dialog opened just after another would otherwise find still shown where that one was.
    if (!m_bPlaced)
        ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // The position is forced just once; from then on the player can drag the dialog by its title
    // bar.
    m_bPlaced = true;
    // ImGui's window size includes the title bar while the template gives the client area alone,
    // so the bar's height is added.
    ImGui::SetNextWindowSize(ImVec2(client.x, client.y + titleBar));
    // Without padding the cursor starts at the client area's corner, which DrawControl takes as
    // the template's origin. It is popped right after the window begins, so an opened combo list
    // keeps the normal padding.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    bool open = true;
    bool began = ImGui::BeginPopupModal(title.c_str(), &open,
                                        ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                                            ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar();
    // The close button clears open, and BeginPopupModal then closes the popup and returns false.
    // The cancel is therefore recorded on this path too, and the font pushed above is popped
    // before leaving.
    if (!began) {
        if (m_pFont) ImGui::PopFont();
        if (!open) Record(Action::Press, IDCANCEL);
        return false;
    }
    ImGui::SetWindowFontScale(m_fFontScale);
    // The serial is compared rather than the focused id, so the view need not know which control
    // had the focus before. The flag lasts for this one pass over the controls.
    if (m_model.FocusSerial() != m_nFocusSerial) {
        m_nFocusSerial = m_model.FocusSerial();
        m_bFollowFocus = true;
    }
    m_bEditActive = false;
    m_bComboOpen = false;
    for (size_t i = 0; i < t.controls.size(); ++i) {
        // The index keeps widgets apart even when controls share an id, as the statics with -1 do.
        ImGui::PushID(static_cast<int>(i));
        DrawControl(i, top);
        ImGui::PopID();
    }
    if (m_bFollowFocus) {
        const DialogControl* focus = m_model.FindControl(m_model.Focus());
        // When the model moves the focus from an edit to another kind of control, ImGui would keep
        // the edit active and go on feeding it keys. Clearing the active item releases it.
        if ((!focus || focus->kind != DialogControlKind::Edit) && ImGui::GetIO().WantTextInput) ImGui::ClearActiveID();
        m_bFollowFocus = false;
    }
    // An open drop-down list takes Enter and Esc itself: they close it, not the dialog.
    if (top && !m_bComboOpen) {
        // Recorded after the controls were drawn, so text typed in the same frame reaches the
        // model before the default button is pressed.
        if (KeyPressed(ImGuiKey_Enter) || KeyPressed(ImGuiKey_KeyPadEnter))
            Record(Action::Press, m_model.DefaultButton());
        if (KeyPressed(ImGuiKey_Escape)) Record(Action::Press, IDCANCEL);
    }
    if (!open) Record(Action::Press, IDCANCEL);
    // Left to the top layer: a lower dialog without an active edit would stop the text input that
    // the top one needs.
    if (top) UpdateTextInput();
    ImGui::SetWindowFontScale(1.0f);
    if (m_pFont) ImGui::PopFont();
    return true;
}

// Places one control at its template position and draws it by kind. A control with id -1 is always
// shown and enabled; for the others the model's state decides. The hidden case returns before
// BeginDisabled, which keeps that call and EndDisabled paired.
void SdlDialogView::DrawControl(size_t index, bool top) {
    const DialogControl& c = m_model.Template().controls[index];
    // Statics nobody addresses (-1) share one state: they show their template text.
    const DialogControlState& state = m_model.State(c.id);
    if (c.id != -1 && !state.shown) return;
    ImVec2 at = ToPixels(c.x, c.y), size = ToPixels(c.cx, c.cy);
    ImVec2 start = ImGui::GetCursorStartPos();
    // The start position lies below the title bar, so template coordinates count from the client
    // area.
    ImGui::SetCursorPos(ImVec2(start.x + at.x, start.y + at.y));
    std::string label = Label(c.id == -1 ? c.text : state.text) + "##" + std::to_string(c.id);
    bool disabled = c.id != -1 && !state.enabled;
    if (disabled) ImGui::BeginDisabled();
    switch (c.kind) {
    case DialogControlKind::Static:
        // The wrap position is an x within the window, not a width, hence the control's left edge
        // plus its width.
        ImGui::PushTextWrapPos(start.x + at.x + size.x);
        ImGui::TextUnformatted(Label(c.id == -1 ? c.text : state.text).c_str());
        ImGui::PopTextWrapPos();
        break;
    case DialogControlKind::Picture: DrawPicture(c, index); break;
    case DialogControlKind::GroupBox: DrawGroupBox(c, at, size); break;
    case DialogControlKind::Edit: DrawEdit(c, index, size); break;
    case DialogControlKind::CheckBox: {
        // ImGui toggles this local copy. Only the press is recorded, and the box shows the model's
        // own state again in the next frame, so the model decides whether the check changes.
        bool checked = state.checked;
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, kIndicatorPadding);
        if (ImGui::Checkbox(label.c_str(), &checked)) Record(Action::Press, c.id);
        ImGui::PopStyleVar();
        TrackFocus(c);
        MarkFocus(c);
        break;
    }
    case DialogControlKind::RadioButton: {
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, kIndicatorPadding);
        bool clicked = ImGui::RadioButton(label.c_str(), state.checked);
        ImGui::PopStyleVar();
        if (clicked) Record(Action::Press, c.id);
        TrackFocus(c);
        MarkFocus(c);
        break;
    }
    case DialogControlKind::PushButton:
        if (DesktopButton(label.c_str(), size, c.id == m_model.DefaultButton())) Record(Action::Press, c.id);
        TrackFocus(c);
        MarkFocus(c);
        break;
    case DialogControlKind::ListBox: DrawList(c, index, size); break;
    case DialogControlKind::ComboBox: DrawCombo(c, size); break;
    case DialogControlKind::Trackbar: DrawTrackbar(c, size, top); break;
    case DialogControlKind::UpDown: DrawUpDown(c, size); break;
    }
    if (disabled) ImGui::EndDisabled();
}

void SdlDialogView::MarkFocus(const DialogControl& c) {
    // The mark follows the model's focus, not ImGui's active item, so it stays after the mouse
    // button is released. Id 0 counts as no control.
    if (m_model.Focus() != c.id || c.id == 0) return;
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    DrawFocusDots(ImGui::GetWindowDrawList(), ImVec2(min.x - 1, min.y - 1), ImVec2(max.x + 1, max.y + 1));
}

void SdlDialogView::DrawPicture(const DialogControl& c, size_t index) {
    const DialogControlState& s = m_model.State(c.id);
    Texture& t = m_vTextures[index];
    // Rebuilds the texture when the model's picture has a new serial. The second test catches a
    // first picture whose serial equals the initial 0, and tries again in the next frame if
    // creating the texture failed.
    if (t.serial != s.pictureSerial || (!t.texture && s.picture.width > 0)) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        t.texture = nullptr;
        t.serial = s.pictureSerial;
        if (s.picture.width > 0 && s.picture.height > 0) {
            t.texture = SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                          s.picture.width, s.picture.height);
            // Works on a copy, so the model's pixels stay as they are. Setting the top byte makes
            // each pixel opaque: 0x00123456 becomes 0xFF123456. The rows are handed over as width
            // times 4 bytes, so they must be tightly packed.
            std::vector<uint32_t> opaque(s.picture.pixels);
            for (uint32_t& p : opaque) p |= 0xFF000000u;
            if (t.texture) SDL_UpdateTexture(t.texture, nullptr, opaque.data(), s.picture.width * 4);
        }
    }
    // A picture static takes the picture's own size, pixel for pixel.
    if (t.texture)
        ImGui::Image(reinterpret_cast<ImTextureID>(t.texture),
                     ImVec2(static_cast<float>(s.picture.width), static_cast<float>(s.picture.height)));
}

// Drawn straight on the draw list without an ImGui item, so the box takes no clicks from the
// controls inside it. Draw lists use screen coordinates, hence the window's position in the sum.
void SdlDialogView::DrawGroupBox(const DialogControl& c, const ImVec2& at, const ImVec2& size) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    ImVec2 origin = ImGui::GetWindowPos();
    ImVec2 start = ImGui::GetCursorStartPos();
    ImVec2 topLeft(origin.x + start.x + at.x, origin.y + start.y + at.y);
    // The frame's top line runs through the middle of the caption, half a font height down.
    float half = ImGui::GetFontSize() / 2;
    draw->AddRect(ImVec2(topLeft.x, topLeft.y + half), ImVec2(topLeft.x + size.x, topLeft.y + size.y),
                  Paint(kGroupLine));
    std::string text = Label(m_model.State(c.id).text.empty() ? c.text : m_model.State(c.id).text);
    ImVec2 textSize = ImGui::CalcTextSize(text.c_str());
    ImVec2 textAt(topLeft.x + 6, topLeft.y);
    // Covers the frame line behind the caption, with 2 pixels to spare on each side; it must come
    // after the frame and before the text.
    draw->AddRectFilled(ImVec2(textAt.x - 2, textAt.y), ImVec2(textAt.x + textSize.x + 2, textAt.y + textSize.y),
                        ImGui::GetColorU32(ImGuiCol_PopupBg));
    draw->AddText(textAt, ImGui::GetColorU32(ImGuiCol_Text), text.c_str());
}

void SdlDialogView::DrawEdit(const DialogControl& c, size_t index, const ImVec2& size) {
    const DialogControlState& s = m_model.State(c.id);
    std::string& text = m_vEditText[index];
    ImGuiID widget = ImGui::GetID(("##edit" + std::to_string(c.id)).c_str());
    // While the field is active the player's text rules; otherwise the buffer is refreshed from
    // the model in every frame, which is how a text set by the model appears.
    if (ImGui::GetActiveID() != widget) text = Utf16ToUtf8(s.text);
    // Gives the keyboard to the next widget submitted, so it has to come before InputText.
    if (m_bFollowFocus && m_model.Focus() == c.id && ImGui::GetActiveID() != widget) ImGui::SetKeyboardFocusHere();
    char buffer[kEditBytes];
    // At most 1023 bytes are copied, which leaves room for the terminating zero.
    size_t n = std::min(text.size(), kEditBytes - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    ImGui::SetNextItemWidth(size.x);
    ImGuiInputTextFlags flags = 0;
    if (c.style & DS_NUMBER) flags |= ImGuiInputTextFlags_CallbackCharFilter;
    // The field is as tall as the template makes it, as a desktop edit is.
    const ImVec2 pad(ImGui::GetStyle().FramePadding.x, std::max(1.0f, std::floor((size.y - ImGui::GetFontSize()) / 2)));
    // The padding above and below fills the field out to the template's height: 21 pixels with a
    // 12 pixel font gives 4 on each side, rounded down from 4.5.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, pad);
    bool changed = ImGui::InputText(("##edit" + std::to_string(c.id)).c_str(), buffer, sizeof(buffer), flags,
                                    (c.style & DS_NUMBER) ? DigitsOnly : nullptr);
    ImGui::PopStyleVar();
    TrackFocus(c);
    // The text is compared as well, so an edit that leaves it as it was sends no notification.
    if (changed && text != buffer) {
        text = buffer;
        Record(Action::SetText, c.id, 0, 0, Utf8ToUtf16(text));
    }
    if (ImGui::IsItemActive()) {
        m_bEditActive = true;
        ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        // Kept for UpdateTextInput, which passes it to SDL so that the input method can place its
        // window by the field.
        m_rcActiveEdit = SDL_Rect{static_cast<int>(min.x), static_cast<int>(min.y), static_cast<int>(max.x - min.x),
                                  static_cast<int>(max.y - min.y)};
        if (!m_strComposition.empty()) {
            // The composition in progress, underlined after the text typed so far.
            ImDrawList* draw = ImGui::GetWindowDrawList();
            ImVec2 at(min.x + pad.x + ImGui::CalcTextSize(buffer).x, min.y + pad.y);
            ImVec2 extent = ImGui::CalcTextSize(m_strComposition.c_str());
            draw->AddRectFilled(at, ImVec2(at.x + extent.x, at.y + extent.y),
                                ImGui::GetColorU32(ImGuiCol_FrameBgActive));
            draw->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), m_strComposition.c_str());
            draw->AddLine(ImVec2(at.x, at.y + extent.y), ImVec2(at.x + extent.x, at.y + extent.y),
                          ImGui::GetColorU32(ImGuiCol_Text));
        }
    }
}

void SdlDialogView::DrawList(const DialogControl& c, size_t index, const ImVec2& size) {
    const DialogControlState& s = m_model.State(c.id);
    // EndListBox may be called only when BeginListBox returned true, so this return skips it.
    if (!ImGui::BeginListBox(("##list" + std::to_string(c.id)).c_str(), size)) return;
    // A selection the model made (or one the player made, harmlessly) is scrolled into view.
    bool follow = s.selection != m_vShownSelection[index];
    // Remembered so that the list scrolls once per change; otherwise the player could not scroll
    // away from the selected line.
    m_vShownSelection[index] = s.selection;
    for (size_t i = 0; i < s.items.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        bool selected = static_cast<int>(i) == s.selection;
        if (selected) PushSelectionColours();
        bool clicked =
            ImGui::Selectable(Utf16ToUtf8(s.items[i]).c_str(), selected, ImGuiSelectableFlags_AllowDoubleClick);
        if (selected) ImGui::PopStyleColor(4);
        if (clicked) {
            // With AllowDoubleClick the line reports both presses: the first selects it, the
            // second adds the double click, so the model hears of the selection first. Clicking
            // the line already selected records no new selection.
            if (!selected) Record(Action::Select, c.id, static_cast<int>(i));
            if (ImGui::IsMouseDoubleClicked(0)) Record(Action::DoubleClick, c.id);
        }
        TrackFocus(c);
        if (selected && follow) ImGui::SetScrollHereY();
        ImGui::PopID();
    }
    ImGui::EndListBox();
}

void SdlDialogView::DrawCombo(const DialogControl& c, const ImVec2& size) {
    const DialogControlState& s = m_model.State(c.id);
    // A negative selection shows an empty field; any other must be a valid index into the items.
    std::string preview = s.selection >= 0 ? Utf16ToUtf8(s.items[static_cast<size_t>(s.selection)]) : "";
    ImGui::SetNextItemWidth(size.x);
    // The dropped list is a white field, as the list boxes are.
    ImGui::PushStyleColor(ImGuiCol_PopupBg, ImGui::GetStyleColorVec4(ImGuiCol_FrameBg));
    bool open = ImGui::BeginCombo(("##combo" + std::to_string(c.id)).c_str(), preview.c_str());
    ImGui::PopStyleColor();
    TrackFocus(c);
    if (!open) {
        MarkFocus(c);
        return;
    }
    // Tells Begin to leave Enter and Esc to the list for this frame.
    m_bComboOpen = true;
    for (size_t i = 0; i < s.items.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        bool selected = static_cast<int>(i) == s.selection;
        if (selected) PushSelectionColours();
        bool clicked = ImGui::Selectable(Utf16ToUtf8(s.items[i]).c_str(), selected);
        if (selected) ImGui::PopStyleColor(4);
        if (clicked && !selected) Record(Action::Select, c.id, static_cast<int>(i));
        // Puts the list's initial focus on the selected line when it opens.
        if (selected) ImGui::SetItemDefaultFocus();
        ImGui::PopID();
    }
    // Enter and Esc close the open list and leave its selection as it is.
    if (KeyPressed(ImGuiKey_Escape) || KeyPressed(ImGuiKey_Enter) || KeyPressed(ImGuiKey_KeyPadEnter))
        ImGui::CloseCurrentPopup();
    ImGui::EndCombo();
}

void SdlDialogView::DrawTrackbar(const DialogControl& c, const ImVec2& size, bool top) {
    const DialogControlState& s = m_model.State(c.id);
    std::string id = "##track" + std::to_string(c.id);
    // The thumb shows the control's position; a vertical trackbar has its minimum at the
    // top, where ImGui puts the maximum.
    bool vertical = (c.style & DS_VERTICAL) != 0;
    // Mirrors the value within the range: from 0 to 100, position 30 is given to the vertical
    // slider as 70, which lies 30 percent from the top.
    int shown = vertical ? s.rangeMin + s.rangeMax - s.position : s.position;
    ImVec2 at = ImGui::GetCursorScreenPos();
    ImVec2 box = vertical ? size : ImVec2(size.x, ImGui::GetFrameHeight());
    // The thumb's length as ImGui gives its grab: a share of the travel per value, at least
    // GrabMinSize, kept this far inside the slider's frame.
    const float pad = 2.0f, travelSpan = (vertical ? box.y : box.x) - 2 * pad;
    // A slider 200 pixels long has a travel of 196. A range of 0 to 9 has ten values and gives a
    // thumb of 19.6; 0 to 100 would give under 2, so the minimum of 11 applies.
    const float thumb = std::min(std::max(travelSpan / static_cast<float>(std::max(1, s.rangeMax - s.rangeMin + 1)),
                                          ImGui::GetStyle().GrabMinSize),
                                 travelSpan);
    // The track: a sunken groove along the whole travel of the thumb, drawn before the
    // slider so that the thumb lies over it.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    ImVec2 mid(std::floor(at.x + box.x / 2), std::floor(at.y + box.y / 2));
    // The groove runs from the thumb's centre at one end to its centre at the other, with a pixel
    // more at both.
    ImVec2 grooveMin =
        vertical ? ImVec2(mid.x - 2, at.y + pad + thumb / 2 - 1) : ImVec2(at.x + pad + thumb / 2 - 1, mid.y - 2);
    ImVec2 grooveMax = vertical ? ImVec2(mid.x + 2, at.y + box.y - pad - thumb / 2 + 1)
                                : ImVec2(at.x + box.x - pad - thumb / 2 + 1, mid.y + 2);
    draw->AddRectFilled(grooveMin, grooveMax, Paint(kTrackFill));
    draw->AddRect(grooveMin, grooveMax, Paint(kTrackEdge));

    // The slider's own frame is made invisible so that the groove shows through; ImGui still
    // handles the mouse.
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, IM_COL32(0, 0, 0, 0));
    bool moved;
    if (vertical) {
        moved = ImGui::VSliderInt(id.c_str(), size, &shown, s.rangeMin, s.rangeMax, "");
    } else {
        ImGui::SetNextItemWidth(size.x);
        moved = ImGui::SliderInt(id.c_str(), &shown, s.rangeMin, s.rangeMax, "");
    }
    ImGui::PopStyleColor(3);
    ImGui::PopStyleVar();
    TrackFocus(c);
    MarkFocus(c);

    // The thumb where ImGui's grab lies: the value's share of the travel (the travel's top
    // is the vertical slider's maximum).
    float span = static_cast<float>(s.rangeMax - s.rangeMin);
    // The clamp keeps the thumb on the track if the position lies outside the range, and an empty
    // range puts it at the start instead of dividing by zero.
    float t = span > 0 ? static_cast<float>(std::clamp(shown, s.rangeMin, s.rangeMax) - s.rangeMin) / span : 0.0f;
    if (vertical) t = 1.0f - t;
    float travel = travelSpan - thumb;
    // Uses the value the slider has just changed, so the thumb keeps up with the mouse. With 200
    // pixels, a range of 0 to 100 and a value of 70, the thumb is 11 and the travel 185, so the
    // centre lies 2 + 5.5 + 129.5 = 137 pixels along.
    float centre = (vertical ? at.y : at.x) + pad + thumb / 2 + t * travel;
    float across = std::min(vertical ? box.x - 2 * pad : box.y - 2 * pad, 20.0f);
    ImVec2 thumbMin =
        vertical ? ImVec2(mid.x - across / 2, centre - thumb / 2) : ImVec2(centre - thumb / 2, mid.y - across / 2);
    ImVec2 thumbMax =
        vertical ? ImVec2(mid.x + across / 2, centre + thumb / 2) : ImVec2(centre + thumb / 2, mid.y + across / 2);
    bool hot = ImGui::IsItemHovered() || ImGui::IsItemActive();
    draw->AddRectFilled(thumbMin, thumbMax, Paint(hot ? kThumbHot : kThumb));
    draw->AddRect(thumbMin, thumbMax, Paint(hot ? kThumbHot : kThumbEdge));

    // Undoes the mirroring, so a vertical slider at 70 of 0 to 100 reports position 30.
    int position = vertical ? s.rangeMin + s.rangeMax - shown : shown;
    // A drag reports the thumb's place each time it changes, and once more as the final position
    // when the slider is let go after a change.
    if (moved) Record(Action::Scroll, c.id, SB_THUMBTRACK, position);
    if (ImGui::IsItemDeactivatedAfterEdit()) Record(Action::Scroll, c.id, SB_THUMBPOSITION, position);
    // Keys count for the focused trackbar of the top dialog, and not while a text field is taking
    // input.
    if (!top || m_model.Focus() != c.id || ImGui::GetIO().WantTextInput) return;
    // The keys of a focused trackbar.
    struct KeyCode {
        ImGuiKey key;
        int code;
    };
    static const KeyCode kKeys[] = {{ImGuiKey_UpArrow, SB_LINEUP},     {ImGuiKey_LeftArrow, SB_LINEUP},
                                    {ImGuiKey_DownArrow, SB_LINEDOWN}, {ImGuiKey_RightArrow, SB_LINEDOWN},
                                    {ImGuiKey_PageUp, SB_PAGEUP},      {ImGuiKey_PageDown, SB_PAGEDOWN},
                                    {ImGuiKey_Home, SB_TOP},           {ImGuiKey_End, SB_BOTTOM}};
    for (const KeyCode& k : kKeys)
        if (KeyPressed(k.key)) Record(Action::Scroll, c.id, k.code);
}

void SdlDialogView::DrawUpDown(const DialogControl& c, const ImVec2& size) {
    // Each arrow gets half the height but at least 4 pixels, so a very low control grows beyond
    // its template height.
    float half = std::max(4.0f, size.y / 2);
    ImVec2 start = ImGui::GetCursorPos();
    // Two arrow buttons, up over down.
    struct Arrow {
        const char* id;
        ImGuiDir dir;
        int code;
    };
    const Arrow kArrows[] = {{"##up", ImGuiDir_Up, SB_LINEUP}, {"##down", ImGuiDir_Down, SB_LINEDOWN}};
    for (size_t i = 0; i < 2; ++i) {
        ImGui::SetCursorPos(ImVec2(start.x, start.y + half * static_cast<float>(i)));
        if (ImGui::Button((kArrows[i].id + std::to_string(c.id)).c_str(), ImVec2(size.x, half)))
            Record(Action::Scroll, c.id, kArrows[i].code);
        ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        // Shrinks the arrow to fit its button with 2 pixels to spare, but does not enlarge it: a
        // button 11 pixels high with a 12 pixel font gives 0.75, an arrow of 9 pixels.
        float scale = std::min(1.0f, (max.y - min.y - 2) / ImGui::GetFontSize());
        float extent = ImGui::GetFontSize() * scale;
        ImVec2 arrowAt(std::floor((min.x + max.x - extent) / 2), std::floor((min.y + max.y - extent) / 2));
        ImGui::RenderArrow(ImGui::GetWindowDrawList(), arrowAt, ImGui::GetColorU32(ImGuiCol_Text), kArrows[i].dir,
                           scale);
    }
    // The arrow keys step the number while the buddy edit has the focus.
    if (m_model.Focus() == c.buddy && c.buddy != 0) {
        if (KeyPressed(ImGuiKey_UpArrow)) Record(Action::Scroll, c.id, SB_LINEUP);
        if (KeyPressed(ImGuiKey_DownArrow)) Record(Action::Scroll, c.id, SB_LINEDOWN);
    }
}

// Runs SDL's text input only while an edit was active in the frame just drawn. The rectangle is
// sent each time, since the dialog can be dragged, and a composition is dropped when its edit
// loses the input.
void SdlDialogView::UpdateTextInput() {
    if (m_bEditActive) {
        if (!SDL_IsTextInputActive()) SDL_StartTextInput();
        SDL_SetTextInputRect(&m_rcActiveEdit);
    } else if (SDL_IsTextInputActive()) {
        SDL_StopTextInput();
        m_strComposition.clear();
    }
}

void SdlDialogView::HandleEvent(const SDL_Event& e) {
    // Each editing event carries the whole composition so far, so it replaces the old one;
    // committed text ends it.
    if (e.type == SDL_TEXTEDITING) m_strComposition = e.edit.text;
    else if (e.type == SDL_TEXTINPUT) m_strComposition.clear();
}

void SdlDialogView::Apply() {
    std::vector<Action> actions;
    // The queue is emptied before the actions run, so one recorded while they run waits for the
    // next Apply and does not disturb this loop.
    actions.swap(m_vActions);
    for (const Action& a : actions) {
        // An action may end the dialog, for example by pressing its default button; the ones
        // queued behind it are then dropped.
        if (m_model.Ended()) break;
        switch (a.kind) {
        case Action::SetText: m_model.PlayerSetText(a.id, a.text); break;
        case Action::Press: m_model.PlayerPress(a.id); break;
        case Action::Select: m_model.PlayerSelect(a.id, a.value); break;
        case Action::DoubleClick: m_model.PlayerDoubleClick(a.id); break;
        case Action::Focus: m_model.PlayerFocus(a.id); break;
        case Action::Scroll: m_model.PlayerScroll(a.id, a.value, a.position); break;
        }
    }
}

}  // namespace platform
