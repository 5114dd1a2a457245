// The message view: DxMessBase, the interface of everything that types text on screen,
// and DxMessView2, its form on a sprite with its own 32-bit surface that a TextState
// draws glyphs into. Text is run as TextElements (text_element.h) one character at a
// time with the character wait after each; the click wait shows a blinking cursor from
// the parts picture beside the view. Used by the message window, choices, boxes, notices
// and the backlog. Main thread only.
#pragma once

#include <cstdint>

#include "dxdraw/sprite.h"
#include "dxdraw/textstate.h"
#include "game/window/text_element.h"
#include "lib/act.h"
#include "lib/combase.h"

namespace TextScript {

// The per-character callback: called with its user data after each drawn character that
// is followed by a wait; it may throw (a ScriptException leaves the display at once).
using MessCharCallback = void (*)(intptr_t userData);

// The face a null face name stands for.
inline constexpr char16_t kDefaultMessFace[] = u"ＭＳ ゴシック";

class DxMessBase {
public:
    DxMessBase() = default;
    virtual ~DxMessBase() = default;
    DxMessBase(const DxMessBase&) = delete;
    DxMessBase& operator=(const DxMessBase&) = delete;

    // Fills the whole surface with colour at opacity 0 (fully transparent).
    virtual void Clear(uint32_t colour) = 0;
    virtual void SetTextCursor(int32_t x, int32_t y) = 0;
    virtual void GetTextCursor(POINT* out) = 0;
    // cx: font height + character spacing; cy: font height + line spacing (0 without font).
    virtual void GetCharPitch(SIZE* out) = 0;
    // Colours in the text engine's order, 0x00BBGGRR, stored and returned unchanged.
    virtual uint32_t GetTextColor() = 0;
    virtual uint32_t GetOutlineColor() = 0;
    virtual uint32_t GetShadowColor() = 0;
    virtual void SetTextColor(uint32_t colour) = 0;
    virtual void SetOutlineColor(uint32_t colour) = 0;
    virtual void SetShadowColor(uint32_t colour) = 0;
    // Replaces the font: character spacing 0, the line spacing stored, a new font of the
    // face (null: kDefaultMessFace) at height. A face that cannot be opened draws nothing;
    // while a display is open (from the per-character callback) nothing changes.
    virtual void SetFont(int32_t height, int32_t lineSpacing, const char16_t* face) = 0;
    // The text state's second user word (0 after ShowElements).
    virtual uint32_t GetTextTag() = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    // Draws an element list: colour given as 0xRRGGBB becomes the text colour, the wait
    // (ms), callback and user data are stored and the wait switch turned on. owner is
    // not used.
    virtual void ShowElements(const void* owner, uint32_t colour, int32_t charWait, const TextElement* elements,
                              MessCharCallback callback, intptr_t userData) = 0;
    // BuildTextElements of text into a 1024-element array, then ShowElements; the array
    // is freed on every way out.
    virtual void ShowText(const void* owner, uint32_t colour, int32_t charWait, const char16_t* text,
                          MessCharCallback callback, intptr_t userData);
    // Runs the elements up to TE_END with the settings as they are.
    virtual void RenderElements(const void* owner, const TextElement* elements) = 0;
    // Runs the click-wait task to its end; its input flags.
    virtual uint32_t WaitClick(int style, int channel) = 0;
    virtual void SetTextFlags(uint32_t flags) = 0;
    virtual uint32_t GetTextFlags() = 0;
    // A new click-wait task for the cursor style (0 or 1) and voice channel (-1: none);
    // its owner runs it once per frame until its finish word is ACT_FINISHED and frees it.
    virtual ACT* MakeClickWaitTask(int style, int channel) = 0;

    MessCharCallback m_pfnCharCallback = nullptr;
    intptr_t m_nCallbackData = 0;
    int32_t m_nCharWait = 0;  // ms after each drawn character
    int32_t m_bWaitOn = 1;    // 0: characters are drawn without waiting
    int32_t m_nAutoWait = 0;  // ms: the click wait's timeout (0: none)
};

class DxMessView2 : public DxMessBase, public DxDraw::DxSurfaceSprite32 {
public:
    // A width x height sprite of its own transparent surface at (0, 0) drawn with
    // ModeSrcTransparent; white text in the box (0, 0, width, height) with TS_BOLD and
    // TS_SHADOW. No font yet: SetFont comes before any text.
    DxMessView2(int32_t width, int32_t height);
    // Releases the font (the sprite and surface go with the object).
    ~DxMessView2() override;

    void Clear(uint32_t colour) override;
    void SetTextCursor(int32_t x, int32_t y) override;
    void GetTextCursor(POINT* out) override;
    void GetCharPitch(SIZE* out) override;
    uint32_t GetTextColor() override { return m_TextState.m_crText; }
    uint32_t GetOutlineColor() override { return m_TextState.m_crOutline; }
    uint32_t GetShadowColor() override { return m_TextState.m_crShadow; }
    void SetTextColor(uint32_t colour) override { m_TextState.m_crText = colour; }
    void SetOutlineColor(uint32_t colour) override { m_TextState.m_crOutline = colour; }
    void SetShadowColor(uint32_t colour) override { m_TextState.m_crShadow = colour; }
    void SetFont(int32_t height, int32_t lineSpacing, const char16_t* face) override;
    uint32_t GetTextTag() override { return m_TextState.m_dwUser[1]; }
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    // The sprite's own Show and Hide (through SetFlags, so the screen redraws it).
    void Hide() override;
    void Show() override;
    void ShowElements(const void* owner, uint32_t colour, int32_t charWait, const TextElement* elements,
                      MessCharCallback callback, intptr_t userData) override;
    void RenderElements(const void* owner, const TextElement* elements) override;
    uint32_t WaitClick(int style, int channel) override;
    void SetTextFlags(uint32_t flags) override { m_TextState.m_dwFlags = flags; }
    uint32_t GetTextFlags() override { return m_TextState.m_dwFlags; }
    ACT* MakeClickWaitTask(int style, int channel) override;

    // The parts picture the click-wait cursor is cut from (one reference is kept); without
    // one the cursor draws nothing.
    void SetPartsPicture(DxDraw::DxSurface* parts);
    DxDraw::DxSurface* GetPartsPicture() const { return m_pParts.Get(); }

    DxDraw::TextState m_TextState;
    uint16_t m_wPendingHigh = 0;  // a high surrogate waiting for its low half, 0 when none

private:
    // Draws one character (a pending surrogate pair joined) and waits after it.
    void RenderChar(uint16_t unit);

    ComPtr<DxDraw::DxSurface> m_pParts;
};

}  // namespace TextScript

// The owner's message that asks a click-wait task for its result: other null, parameter
// a uint32_t* that receives the input flags.
constexpr unsigned ACTM_CLICK_RESULT = 7;
