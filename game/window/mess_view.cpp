// The message view and its click wait (see mess_view.h).
#include "game/window/mess_view.h"

#include <cstdlib>
#include <memory>

#include "app/frame.h"
#include "app/input.h"
#include "dxdraw/view.h"
#include "game/window/holders.h"
#include "game/window/task_run.h"
#include "platform/clock.h"
#include "sound/sound.h"

namespace TextScript {
namespace {

using DxDraw::SpriteFrame;

// The four 16 x 16 cursor frames of a style, side by side in row 16 of the parts picture.
constexpr int kCursorFrames = 4;
constexpr int32_t kCursorSize = 16;
constexpr uint32_t kCursorFrameMs = 100;

// Style 1, index 2 gives left = (1 * 4 + 2) * 16 = 96, so the source is (96, 16) to (112, 32).
SpriteFrame CursorFrame(int style, int index) {
    SpriteFrame f;
    f.width = f.height = kCursorSize;
    const int32_t left = (style * kCursorFrames + index) * kCursorSize;
    f.source = RECT{left, kCursorSize, left + kCursorSize, 2 * kCursorSize};
    return f;
}

// What a click-wait task keeps; freed with the task, closing its cursor.
struct ClickWaitRecord {
    int frameIndex = 0;
    ViewHolder<DxDraw::DxSprite> cursor;
    int style = 0;
    int voicePlaying = 0;  // the channel's stream played when the task was made
    int channel = -1;
    // Holds the last cursor step while waiting for input, then the start of the auto wait.
    uint32_t time = 0;
    int32_t autoWait = 0;
    uint32_t result = 0;
};

// Null until MakeClickWaitTask has stored the record, and again after ACTM_DESTROY.
ClickWaitRecord* RecordOf(ACT* task) { return reinterpret_cast<ClickWaitRecord*>(task->m_nUser); }

// True only if a stream played when the task was made and has ended since; a wait made in silence
// never ends this way.
bool VoiceStopped(const ClickWaitRecord& r) { return r.voicePlaying && !IsStreamPlaying(GetChannelKey(r.channel)); }

void StepCursor(ClickWaitRecord& r) {
    const uint32_t now = platform::TimeGetTime();
    if (now - r.time < kCursorFrameMs) return;  // unsigned: across the clock's wrap-around
    r.time = now;
    r.frameIndex = (r.frameIndex + 1) % kCursorFrames;
    const SpriteFrame f = CursorFrame(r.style, r.frameIndex);
    if (r.cursor) r.cursor->SetFrame(&f);
}

// One frame of the wait: 0 waiting for input, 1 timing the auto wait, 2 finishing.
void RunClickWait(ACT* task, ClickWaitRecord& r) {
    switch (task->m_nFinish) {
    case 0:
        StepCursor(r);
        // Overwritten each frame, so the result ends up as the input of the last frame that ran
        // this case.
        r.result = InputState.m_uPressed;
        // Without an auto wait the right button and both Shift keys are cleared before the tests
        // below, so they neither end the wait nor reach the caller.
        if (r.autoWait == 0) r.result &= ~(IN_MOUSE_R | IN_SHIFT_L | IN_SHIFT_R);
        if (VoiceStopped(r)) {
            // The end of the voice is tested first and reports 0, even if a key was pressed in the
            // same frame.
            r.result = 0;
            task->m_nFinish = 2;
        } else if (r.result & (IN_OK | IN_CANCEL | IN_MOUSE_L)) {
            task->m_nFinish = 2;
        } else if (r.autoWait != 0 && (InputState.m_uHeld & IN_SKIP_MASK)) {
            // The clock is restarted for the timeout. Case 1 neither reads input nor steps the
            // cursor, so only the elapsed time ends it.
            r.time = platform::TimeGetTime();
            task->m_nFinish = 1;
        }
        break;
    case 1:
        // The unsigned difference holds across the clock's wrap: from 0xFFFFFF00 to 0x000000F4 it
        // is 256 + 244 = 500 ms.
        if (platform::TimeGetTime() - r.time >= static_cast<uint32_t>(r.autoWait)) task->m_nFinish = 2;
        break;
    case 2:
        // Cuts off a voice that a click ended early. If nothing played when the task was made, the
        // channel is left alone.
        if (r.voicePlaying) StopStreamChannel(r.channel);
        if (r.cursor) r.cursor->Hide();
        task->m_nFinish = ACT_FINISHED;
        break;
    default: break;
    }
}

int ClickWaitTaskProc(ACT* task, unsigned message, ACT* other, void* parameter) {
    switch (message) {
    case ACTM_CREATE:
        // The record is handed over only after the task exists, which is why the other cases test
        // for null.
        task->m_nUser = 0;
        task->m_nFinish = 0;
        break;
    case ACTM_DESTROY:
        // Frees the cursor holder too; a task that never got its record deletes null, which does
        // nothing.
        delete RecordOf(task);
        task->m_nUser = 0;
        break;
    case ACTM_CLICK_RESULT:
        // Without a record the caller's variable stays untouched, so the caller has to set it
        // beforehand.
        if (!other && parameter && RecordOf(task)) *static_cast<uint32_t*>(parameter) = RecordOf(task)->result;
        break;
    case ACTM_RUN_BEGIN:
        if (ClickWaitRecord* r = RecordOf(task)) RunClickWait(task, *r);
        break;
    default: break;
    }
    return 0;
}

// Ends a text display's font selection on every way out of it.
class TextBegin {
public:
    TextBegin(DxDraw::TextState* state, DxDraw::DxSurface* surface) : m_pState(state) { state->Begin(surface); }
    ~TextBegin() { m_pState->End(); }
    TextBegin(const TextBegin&) = delete;
    TextBegin& operator=(const TextBegin&) = delete;

private:
    DxDraw::TextState* m_pState;
};

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void SetFlag(uint32_t* flags, uint32_t flag, int32_t on) {
    if (on) *flags |= flag;
    else *flags &= ~flag;
}

}  // namespace

void DxMessBase::ShowText(const void* owner, uint32_t colour, int32_t charWait, const char16_t* text,
                          MessCharCallback callback, intptr_t userData) {
    std::unique_ptr<TextElement[]> elements(new TextElement[kTextElementLimit]());
    BuildTextElements(owner, elements.get(), kTextElementLimit, text);
    ShowElements(owner, colour, charWait, elements.get(), callback, userData);
}

DxMessView2::DxMessView2(int32_t width, int32_t height) : DxSurfaceSprite32(width, height) {
    m_Blend.flags = DxDraw::ModeSrcTransparent;
    m_TextState.Init();
    m_TextState.m_rcBox = RECT{0, 0, width, height};
    m_TextState.m_dwFlags = DxDraw::TS_BOLD | DxDraw::TS_SHADOW;
}

DxMessView2::~DxMessView2() {
    if (m_TextState.m_pFont) m_TextState.m_pFont->Release();
}

void DxMessView2::Clear(uint32_t colour) { Fill(nullptr, colour, 0); }

void DxMessView2::SetTextCursor(int32_t x, int32_t y) {
    m_TextState.m_nPenX = x;
    m_TextState.m_nPenY = y;
}

void DxMessView2::GetTextCursor(POINT* out) { *out = POINT{m_TextState.m_nPenX, m_TextState.m_nPenY}; }

void DxMessView2::GetCharPitch(SIZE* out) {
    // Without a font only the spacings remain. Height 24 with line spacing 6 gives 24 x 30, as
    // SetFont sets the character spacing to 0.
    const int32_t h = m_TextState.m_pFont ? m_TextState.m_pFont->GetHeight() : 0;
    *out = SIZE{h + m_TextState.m_nCharSpacing, h + m_TextState.m_nLineSpacing};
}

void DxMessView2::SetFont(int32_t height, int32_t lineSpacing, const char16_t* face) {
    // A font selected for a display in progress must outlive it.
    if (m_TextState.m_BeginCount != 0) return;
    if (m_TextState.m_pFont) m_TextState.m_pFont->Release();
    // Cleared before the new font is made, so that an exception on the way cannot lead the
    // destructor to release the old one again.
    m_TextState.m_pFont = nullptr;
    m_TextState.m_nCharSpacing = 0;
    m_TextState.m_nLineSpacing = lineSpacing;
    auto* font = new DxDraw::Font;
    font->Create(face ? face : kDefaultMessFace, height);
    m_TextState.m_pFont = font;
}

// The qualified call reaches the image base; unqualified, it would call this override again
// without end. The same goes for GetHeight, Hide and Show below.
int32_t DxMessView2::GetWidth() const { return DxImage::GetWidth(); }

// The image's height may carry a sign, so callers get its absolute value.
int32_t DxMessView2::GetHeight() const { return std::abs(DxImage::GetHeight()); }

void DxMessView2::Hide() { DxSurfaceSprite32::Hide(); }

void DxMessView2::Show() { DxSurfaceSprite32::Show(); }

void DxMessView2::ShowElements(const void* owner, uint32_t colour, int32_t charWait, const TextElement* elements,
                               MessCharCallback callback, intptr_t userData) {
    m_TextState.m_pfnCallback = nullptr;
    m_TextState.m_dwUser[0] = m_TextState.m_dwUser[1] = 0;
    // 0xRRGGBB given, 0x00BBGGRR kept.
    m_TextState.m_crText = (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    m_nCharWait = charWait;
    m_pfnCharCallback = callback;
    m_nCallbackData = userData;
    // An earlier text's TE_WAITON may have left the switch off. Bold, shadow and outline are not
    // reset, so their changes last into later texts.
    m_bWaitOn = 1;
    TextBegin begin(&m_TextState, this);
    RenderElements(owner, elements);
}

void DxMessView2::RenderElements(const void*, const TextElement* elements) {
    uint32_t& flags = m_TextState.m_dwFlags;
    // A null list draws nothing; otherwise the list must end with TE_END, as no length is passed.
    for (const TextElement* e = elements; e && e->kind != TE_END; ++e) {
        switch (e->kind) {
        case TE_CHAR: RenderChar(static_cast<uint16_t>(e->value)); break;
        case TE_WAIT: m_nCharWait = e->value; break;
        // Stored without conversion, unlike the 0xRRGGBB colour that ShowElements takes.
        case TE_COLOR: m_TextState.m_crText = static_cast<uint32_t>(e->value); break;
        case TE_BOLD: SetFlag(&flags, DxDraw::TS_BOLD, e->value); break;
        case TE_WAITON: m_bWaitOn = e->value; break;
        case TE_SHADOW: SetFlag(&flags, DxDraw::TS_SHADOW, e->value); break;
        case TE_OUTLINE: SetFlag(&flags, DxDraw::TS_OUTLINE, e->value); break;
        default: break;  // kinds the game does not make
        }
    }
}

void DxMessView2::RenderChar(uint16_t unit) {
    if (IsHighSurrogate(unit)) {
        // Returns without drawing, so a pair costs one wait, not two. The half is a member and
        // survives the end of a list; a second high half replaces it.
        m_wPendingHigh = unit;
        return;
    }
    // 0xD83D then 0xDE00 gives 0x3D << 10 | 0x200 = 0xF600, plus 0x10000 = 0x1F600. A low half
    // with none pending is drawn as it stands.
    uint32_t code = unit;
    // A pending high half joins only a low half; before anything else it is dropped.
    if (m_wPendingHigh && IsLowSurrogate(unit))
        code = ((static_cast<uint32_t>(m_wPendingHigh) - 0xD800) << 10 | (unit - 0xDC00)) + 0x10000;
    // Cleared before the callback and the wait, since either may throw and would leave a stale
    // half behind.
    m_wPendingHigh = 0;
    DxSurface32::DrawChar(&m_TextState, code);
    // With no wait due the callback is skipped as well. Held Ctrl, tested below, skips just the
    // wait.
    if (m_nCharWait <= 0 || !m_bWaitOn) return;
    if (m_pfnCharCallback) m_pfnCharCallback(m_nCallbackData);
    if (!(InputState.m_uHeld & (IN_CTRL_L | IN_CTRL_R))) WaitTimeOrInput(static_cast<uint32_t>(m_nCharWait), 3);
}

uint32_t DxMessView2::WaitClick(int style, int channel) {
    // The holder frees the task and its record even if a ScriptException leaves the run.
    ActPtr task(MakeClickWaitTask(style, channel));
    RunTaskToEnd(task.get());
    uint32_t flags = 0;
    // Asked before the task is freed, because the result lives in its record.
    SendACTMessage(task.get(), ACTM_CLICK_RESULT, nullptr, &flags);
    return flags;
}

ACT* DxMessView2::MakeClickWaitTask(int style, int channel) {
    auto record = std::make_unique<ClickWaitRecord>();
    // Styles other than 1 fall back to 0.
    record->style = style == 1 ? 1 : 0;
    const SpriteFrame first = CursorFrame(record->style, 0);
    record->cursor.Reset(new DxDraw::DxSprite(m_pParts.Get(), &first, DxDraw::ModeSrcTransparent));
    if (ssGroup* parent = GetParent()) {
        // Placed once, at the view's lower right corner: a 400 x 80 view at (100, 50) puts it at
        // (500, 130). Without a parent the cursor joins no group, but the wait still works.
        record->cursor->SetPosXY(static_cast<int>(m_fPos[0]) + GetWidth(), static_cast<int>(m_fPos[1]) + GetHeight());
        parent->AddChild(record->cursor.Get());
    }
    // A copy, so a later change of m_nAutoWait does not reach a wait already made.
    record->autoWait = m_nAutoWait;
    record->channel = channel;
    record->voicePlaying = channel != -1 && IsStreamPlaying(GetChannelKey(channel)) ? 1 : 0;
    record->time = platform::TimeGetTime();
    ACT* task = MakeACT(ClickWaitTaskProc, static_cast<DxMessBase*>(this));
    // Ownership passes only now; until here the unique_ptr frees the record if something throws.
    // ACTM_DESTROY deletes it from then on.
    task->m_nUser = reinterpret_cast<intptr_t>(record.release());
    return task;
}

void DxMessView2::SetPartsPicture(DxDraw::DxSurface* parts) {
    // The reference is added before the old one is dropped, so setting the same picture again
    // cannot free it in between.
    if (parts) parts->AddRef();
    m_pParts.Reset(parts);
}

}  // namespace TextScript
