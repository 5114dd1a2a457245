// The backlog screen (see backlog.h). Its pieces are sprites added as the last children of
// the screen view and held by view holders, so a ScriptException leaving a wait takes
// them off the screen; the voice is stopped on every way out.
#include "game/screens/backlog.h"

#include <algorithm>
#include <memory>

#include "app/frame.h"
#include "app/input.h"
#include "app/settings.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "dxdraw/textstate.h"
#include "dxdraw/view.h"
#include "game/data/config.h"
#include "game/media/game_sound.h"
#include "game/media/screen_parts.h"
#include "game/window/mess_view.h"
#include "game/window/story_text.h"
#include "lib/combase.h"
#include "lib/misc.h"
#include "lib/xml.h"
#include "platform/text.h"
#include "platform/wait_state.h"
#include "sound/sound.h"

using DxDraw::DxSprite;
using DxDraw::DxSurface;
using DxDraw::DxSurfaceSprite32;
using DxDraw::PartFrame;
using DxDraw::SpriteFrame;
using TextScript::DxMessView2;

namespace {

constexpr int kShadeLevel = 192;
constexpr int kTextX = 124, kTextWidth = 576;
constexpr int kFontHeight = 24;
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

// The faces: a column of 48 x 48 cells in "title/backlogface", drawn at x 24.
constexpr int kFaceCell = 48;
constexpr int kFaceX = 24;

// The scroll bar of "SYSTEM": the track with its two arrows, and the thumb.
constexpr RECT kTrackPart = {0, 240, 32, 808};
constexpr int kTrackX = 688, kTrackY = 16;
constexpr RECT kThumbPart = {32, 240, 56, 272};
constexpr int kThumbX = 692, kThumbWidth = 24, kThumbHeight = 32;
constexpr int kThumbTop = 36, kThumbBottom = 532;  // the range of the thumb's top
constexpr int kThumbTravel = kThumbBottom - kThumbTop;
constexpr RECT kUpArrow = {688, 16, 720, 36};
constexpr RECT kDownArrow = {688, 564, 720, 584};

// Where the face assertion points, as the engine has always reported it.
constexpr const char* kFaceAssertSource = "script/scr_gui";
constexpr int kFaceAssertLine = 3573;

const uint32_t kOpBlend = DxDraw::MakeBlendOp(DxDraw::OpBlend, DxDraw::RuleSource);
const uint32_t kOpCopyTransparent =
    DxDraw::MakeBlendOp(DxDraw::OpCopy, DxDraw::RuleSource) | DxDraw::ModeSrcTransparent;

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

template <class V>
void AddToScreen(V* view, int x, int y) {
    view->SetPosXY(x, y);
    if (Game().Session.ScreenView) Game().Session.ScreenView->AddChild(view);
}

class BacklogScreen {
public:
    BacklogScreen()
        : m_vFaces(ReadFaces()),
          m_Layout(LayoutBacklog(Game().Run.BacklogList)),
          m_nMaxFirst(BacklogMaxFirstLine(static_cast<int>(m_Layout.lines.size()))),
          m_nFirst(m_nMaxFirst),
          m_pFaces(LoadScreenPicture(u"title/backlogface")),
          m_strFaceMessage(platform::Utf16ToSjis(std::u16string(u"ボイス番号が規定外です"))) {
        m_Shade.Reset(new DxSurfaceSprite32(kScreenWidth, kScreenHeight));
        m_Shade->m_Blend.flags = kOpBlend;
        m_Shade->m_Blend.level = kShadeLevel;
        AddToScreen(m_Shade.Get(), 0, 0);

        m_View.Reset(new DxMessView2(kTextWidth, kScreenHeight));
        m_View->SetFont(kFontHeight, 0, GameSettings.m_szFontFace);
        m_View->SetTextFlags(DxDraw::TS_ANTIALIAS | DxDraw::TS_PROPORTIONAL);
        AddToScreen(m_View.Get(), kTextX, 0);

        const SpriteFrame track = PartFrame(kTrackPart);
        m_Track.Reset(new DxSprite(Game().Session.PartsPicture, &track, DxDraw::ModeSrcTransparent));
        AddToScreen(m_Track.Get(), kTrackX, kTrackY);
        if (m_nMaxFirst > 0) {
            const SpriteFrame thumb = PartFrame(kThumbPart);
            m_Thumb.Reset(new DxSprite(Game().Session.PartsPicture, &thumb, DxDraw::ModeSrcTransparent));
            AddToScreen(m_Thumb.Get(), kThumbX, kThumbBottom);
        }
    }
    // The voice stops and a relayout this screen took is asked for again for the text
    // beneath, on every way out; the holders close the sprites.
    ~BacklogScreen() {
        StopStreamChannel(kVoiceChannel);
        if (m_bRelayoutTaken) Game().Modes.RedrawFlags |= RF_RELAYOUT;
    }
    BacklogScreen(const BacklogScreen&) = delete;
    BacklogScreen& operator=(const BacklogScreen&) = delete;

    // Until the player cancels.
    void Run() {
        for (;;) {
            WaitFrame();
            TakeRelayout();
            if (m_bRedraw) Redraw();
            if (m_bDragging) {
                Drag();
                continue;
            }
            if (Step()) return;
        }
    }

private:
    static std::vector<BacklogFace> ReadFaces() {
        std::unique_ptr<XmlNode> root = ReadConfigXml(Game().Session.ScriptArchive);
        return ReadBacklogFaces(*root);
    }

    void TakeRelayout() {
        if (!(Game().Modes.RedrawFlags & RF_RELAYOUT)) return;
        m_View->SetFont(kFontHeight, 0, GameSettings.m_szFontFace);
        Game().Modes.RedrawFlags &= ~RF_RELAYOUT;
        m_bRelayoutTaken = true;
        m_bRedraw = true;
    }

    // Lines F to F + 24 one character at a time, then the faces of the voices whose first
    // line is among them.
    void Redraw() {
        m_bRedraw = false;
        m_View->SetTextCursor(0, 0);
        m_View->Clear(0);
        m_Shade->Fill(nullptr, kBlack, 255);
        const int end = std::min<int>(m_nFirst + kBacklogVisibleLines, static_cast<int>(m_Layout.lines.size()));
        for (int i = m_nFirst; i < end; ++i) {
            for (char16_t unit : m_Layout.lines[static_cast<size_t>(i)]) DrawUnit(unit);
            DrawUnit(u'\n');
        }
        for (const BacklogLayout::Voice& voice : m_Layout.voices)
            if (IsVisible(voice)) DrawFace(voice);
        m_View->SetDirty(DxDraw::DIRTY_WHOLE);
        m_Shade->SetDirty(DxDraw::DIRTY_WHOLE);
    }

    void DrawUnit(char16_t unit) {
        const char16_t text[2] = {unit, 0};
        m_View->ShowText(nullptr, kWhite, 0, text, AbortIfRelayoutCallback, 0);
    }
    static void AbortIfRelayoutCallback(intptr_t data) { AbortIfRelayout(static_cast<int>(data)); }

    int TopOnScreen(const BacklogLayout::Voice& voice) const { return kBacklogLineHeight * (voice.line - m_nFirst); }
    bool IsVisible(const BacklogLayout::Voice& voice) const {
        const int top = TopOnScreen(voice);
        return top >= 0 && top < kBacklogLineHeight * (kBacklogVisibleLines - 1);
    }

    // The cell of the first face whose letter is the voice's first character; a voice
    // without one is reported and drawn without a face.
    void DrawFace(const BacklogLayout::Voice& voice) {
        const char16_t letter = voice.name.empty() ? char16_t(0) : voice.name[0];
        const auto face = std::find_if(m_vFaces.begin(), m_vFaces.end(),
                                       [letter](const BacklogFace& f) { return f.letter == letter; });
        if (face == m_vFaces.end()) {
            AssertBox("BackLog", kFaceAssertSource, kFaceAssertLine, m_strFaceMessage.c_str());
            return;
        }
        // A number past the picture's cells draws nothing.
        if (face->number < 0 || face->number >= m_pFaces->GetBounds().bottom / kFaceCell) return;
        const RECT cell{0, kFaceCell * face->number, kFaceCell, kFaceCell * (face->number + 1)};
        DxDraw::BlendRecord record;
        record.flags = kOpCopyTransparent;
        m_Shade->Blt(kFaceX, TopOnScreen(voice), m_pFaces.Get(), &cell, nullptr, &record);
    }

    RECT FaceRect(const BacklogLayout::Voice& voice) const {
        const int top = TopOnScreen(voice);
        return RECT{kFaceX, top, kFaceX + kFaceCell, top + kFaceCell};
    }

    void Drag() {
        if (!(InputState.m_uHeld & IN_MOUSE_L)) {
            m_bDragging = false;
            return;
        }
        MoveThumb(std::clamp(InputState.m_nMouseY - m_nGrabOffset, kThumbTop, kThumbBottom));
        const int first = static_cast<int>(static_cast<double>(m_nThumbTop - kThumbTop) / kThumbTravel * m_nMaxFirst);
        if (first != m_nFirst) {
            m_nFirst = first;
            m_bRedraw = true;
        }
    }

    void MoveThumb(int top) {
        m_nThumbTop = top;
        if (m_Thumb) m_Thumb->SetPosXY(kThumbX, top);
    }
    RECT ThumbRect() const { return RECT{kThumbX, m_nThumbTop, kThumbX + kThumbWidth, m_nThumbTop + kThumbHeight}; }

    // One frame of input outside a drag; true when the screen ends.
    bool Step() {
        const int x = InputState.m_nMouseX, y = InputState.m_nMouseY;
        const bool repeatL = (InputState.m_uRepeat & IN_MOUSE_L) != 0;
        if (repeatL && m_Thumb && Inside(ThumbRect(), x, y)) {
            m_bDragging = true;
            m_nGrabOffset = y - m_nThumbTop;
        }
        if (InputState.m_uPressed & IN_MOUSE_L) ClickVoice(x, y);

        const int lines = static_cast<int>(m_Layout.lines.size());
        const bool up =
            (InputState.m_uRepeat & IN_UP) || (repeatL && Inside(kUpArrow, x, y)) || InputState.m_nWheel > 0;
        const bool down =
            (InputState.m_uRepeat & IN_DOWN) || (repeatL && Inside(kDownArrow, x, y)) || InputState.m_nWheel < 0;
        if (m_nFirst > 0 && up) Scroll(-1);
        if (m_nFirst + kBacklogVisibleLines < lines && down) Scroll(1);

        return (InputState.m_uPressed & (IN_MOUSE_R | IN_CANCEL)) != 0;
    }

    // A face plays its voice again; a click anywhere else stops it.
    void ClickVoice(int x, int y) {
        for (const BacklogLayout::Voice& voice : m_Layout.voices) {
            if (IsVisible(voice) && Inside(FaceRect(voice), x, y)) {
                PlayBgmOrVoice(kVoiceChannel, voice.name.c_str(), 0);
                return;
            }
        }
        StopStreamChannel(kVoiceChannel);
    }

    void Scroll(int by) {
        m_nFirst += by;
        MoveThumb(static_cast<int>(static_cast<double>(m_nFirst) / m_nMaxFirst * kThumbTravel + kThumbTop));
        m_bRedraw = true;
    }

    std::vector<BacklogFace> m_vFaces;
    BacklogLayout m_Layout;
    int m_nMaxFirst;
    int m_nFirst;
    ComPtr<DxSurface> m_pFaces;
    std::string m_strFaceMessage;  // Shift-JIS, as the assertion box takes it
    ViewHolder<DxSurfaceSprite32> m_Shade;
    ViewHolder<DxMessView2> m_View;
    ViewHolder<DxSprite> m_Track;
    ViewHolder<DxSprite> m_Thumb;
    int m_nThumbTop = kThumbBottom;
    bool m_bDragging = false;
    int m_nGrabOffset = 0;
    bool m_bRedraw = true;
    bool m_bRelayoutTaken = false;
};

}  // namespace

BacklogLayout LayoutBacklog(const std::deque<BacklogEntry>& entries) {
    BacklogLayout layout;
    for (const BacklogEntry& entry : entries) {
        const int first = static_cast<int>(layout.lines.size());
        std::u16string line;
        auto endLine = [&] {
            layout.lines.push_back(line);
            line.clear();
        };
        for (char16_t unit : entry.text) {
            if (unit == u'\n') {
                endLine();
                continue;
            }
            line.push_back(unit);
            if (line.size() == static_cast<size_t>(kBacklogLineUnits)) endLine();
        }
        if (!line.empty()) endLine();
        layout.lines.emplace_back();  // the empty line after the entry
        if (!entry.voice.empty()) layout.voices.push_back({first, entry.voice});
    }
    return layout;
}

int BacklogMaxFirstLine(int lineCount) { return std::max(0, lineCount - kBacklogVisibleLines); }

void ShowBacklog() {
    {
        BacklogScreen screen;
        platform::WaitStateScope wait(platform::WaitState::Of(platform::WaitKind::Backlog));
        screen.Run();
    }
    WaitFrame();
}
