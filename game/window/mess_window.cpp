// The message window and its animations (see mess_window.h).
#include "game/window/mess_window.h"

#include <algorithm>
#include <memory>

#include "app/settings.h"
#include "app/speed.h"
#include "game/state/game_state.h"
#include "game/window/holders.h"
#include "game/window/task_run.h"
#include "lib/act.h"

using TextScript::DxMessWindow;

namespace TextScript {

DxMessWindow::DxMessWindow(int32_t width, int32_t height, int32_t marginLeft, int32_t marginRight, int32_t marginTop,
                           int32_t marginBottom, int antialias) {
    auto* frame = new DxDraw::DxSurfaceSprite32(width, height);
    frame->Fill(nullptr, 0, 255);
    frame->m_Blend.flags = DxDraw::OpBlend;
    frame->m_Blend.level = 128;
    AddChild(frame);
    m_pFrame = frame;

    auto* view =
        new DxMessView2(std::max(0, width - marginLeft - marginRight), std::max(0, height - marginTop - marginBottom));
    view->SetPosXY(marginLeft, marginTop);
    view->SetTextCursor(0, 0);
    if (antialias) view->SetTextFlags(view->GetTextFlags() | DxDraw::TS_ANTIALIAS);
    AddChild(view);
    m_pView = view;
}

int32_t DxMessWindow::GetCharWait() const { return m_nCharDelayBase * MessageSpeed / 100; }

}  // namespace TextScript

namespace {

// The side buttons' frames: stacked in the parts picture from (752, 288), in the same
// column as the buttons stand in the window.
constexpr int32_t kButtonPartsTop = 288;
// The page cursor: its part of the parts picture and its place in the window.
constexpr RECT kPageCursorPart = {752, 408, 776, 432};
constexpr int32_t kPageCursorX = 752;
constexpr int32_t kPageCursorY = 160;

// The part of the parts picture the painted frame is made from.

using DxDraw::PartFrame;

constexpr int kFadeStep = 2;
constexpr int kWipeStep = 8;

// The band of a wipe along one axis of the frame: [lo, hi) of the frame's source extent,
// placed at pos; remaining counts the steps' pixels left.
struct Band {
    int32_t lo = 0, hi = 0;
    int32_t pos = 0;
    int32_t remaining = 0;
};

// What an animation task keeps.
struct AnimRecord {
    int32_t value = 0;               // the level of a fade
    int32_t target = 0;              // the level an opening fade ends at
    DxDraw::SpriteFrame frame;       // the frame sprite's frame as it is being shown
    DxDraw::SpriteFrame savedFrame;  // what a closing wipe puts back
    float savedPos[2] = {0, 0};
    Band band;
    int32_t extent = 0;  // the frame's source width (horizontal) or height (vertical)
};

DxMessWindow* WindowOf(ACT* task) { return static_cast<DxMessWindow*>(task->m_pData); }
AnimRecord* RecordOf(ACT* task) { return reinterpret_cast<AnimRecord*>(task->m_nUser); }

bool Vertical(const DxMessWindow* w) { return w->m_nAnimMode == TextScript::MWA_WIPE_V; }

int32_t SourceStart(const DxDraw::SpriteFrame& f, bool vertical) { return vertical ? f.source.top : f.source.left; }
int32_t SourceExtent(const DxDraw::SpriteFrame& f, bool vertical) {
    return vertical ? f.source.bottom - f.source.top : f.source.right - f.source.left;
}

// The frame showing [lo, hi) of base's source along the axis; its extent the band's when
// fitted, else base's own.
DxDraw::SpriteFrame BandFrame(const DxDraw::SpriteFrame& base, const Band& b, bool vertical, bool fitted) {
    DxDraw::SpriteFrame f = base;
    const int32_t start = SourceStart(base, vertical);
    if (vertical) {
        f.source.top = start + b.lo;
        f.source.bottom = start + b.hi;
        if (fitted) f.height = static_cast<int16_t>(b.hi - b.lo);
    } else {
        f.source.left = start + b.lo;
        f.source.right = start + b.hi;
        if (fitted) f.width = static_cast<int16_t>(b.hi - b.lo);
    }
    return f;
}

// Places the frame sprite with its band position on the axis.
void PlaceFrame(DxDraw::DxSprite* frame, const Band& b, bool vertical) {
    const float* p = frame->m_fPos;
    if (vertical) frame->SetPosF(p[0], static_cast<float>(b.pos));
    else frame->SetPosF(static_cast<float>(b.pos), p[1]);
}

int32_t FramePos(const DxDraw::DxSprite* frame, bool vertical) {
    return static_cast<int32_t>(frame->m_fPos[vertical ? 1 : 0]);
}

// One wipe step: the band grows (opening, sign -1 on lo) or shrinks (closing); what goes
// past the last step is given back so the band ends exactly.
void StepBand(Band* b, int sign) {
    b->lo += sign * kWipeStep;
    b->pos += sign * kWipeStep;
    b->hi -= sign * kWipeStep;
    b->remaining -= kWipeStep;
    if (b->remaining < 0) {
        const int32_t over = -b->remaining;
        b->lo -= sign * over;
        b->pos -= sign * over;
        b->hi += sign * over;
        b->remaining = 0;
    }
}

// The first band of an opening: the middle one or two pixels; remaining what lies on
// the band's left.
Band MiddleBand(int32_t extent, int32_t framePos) {
    Band b;
    if (extent % 2) {
        b.lo = extent / 2;
        b.hi = extent / 2 + 1;
    } else {
        b.lo = extent / 2 - 1;
        b.hi = extent / 2 + 1;
    }
    if (b.lo < 0) b.lo = 0, b.hi = extent;  // nothing to wipe
    b.remaining = b.lo;
    b.pos = framePos + b.lo;
    return b;
}

void Finish(ACT* task) { task->m_nFinish = ACT_FINISHED; }

void CreateOpen(ACT* task, DxMessWindow* w, AnimRecord* r) {
    DxDraw::DxSurfaceSprite32* frame = w->m_pFrame;
    switch (w->m_nAnimMode) {
    case TextScript::MWA_FADE:
        w->m_pView->Hide();
        r->value = 0;
        r->target = frame->m_Blend.level;
        break;
    case TextScript::MWA_WIPE_H:
    case TextScript::MWA_WIPE_V: {
        const bool vertical = Vertical(w);
        frame->GetFrame(&r->frame);
        w->m_pView->Hide();
        r->extent = SourceExtent(r->frame, vertical);
        r->band = MiddleBand(r->extent, FramePos(frame, vertical));
        break;
    }
    default:
        Finish(task);
        w->Show();
        w->m_pView->Show();
        break;
    }
}

void RunOpen(ACT* task, DxMessWindow* w, AnimRecord* r) {
    DxDraw::DxSurfaceSprite32* frame = w->m_pFrame;
    if (w->m_nAnimMode == TextScript::MWA_FADE) {
        w->Show();
        r->value = std::min(r->value, r->target);
        frame->m_Blend.level = static_cast<int16_t>(r->value);
        frame->SetDirty(DxDraw::DIRTY_WHOLE);
        if (r->value == r->target) {
            w->m_pView->Show();
            Finish(task);
        } else {
            r->value += kFadeStep;
        }
        return;
    }
    const bool vertical = Vertical(w);
    PlaceFrame(frame, r->band, vertical);
    const DxDraw::SpriteFrame shown = BandFrame(r->frame, r->band, vertical, true);
    frame->SetFrame(&shown);
    w->Show();
    if (r->band.remaining == 0) {
        w->m_pView->Show();
        Finish(task);
    } else {
        StepBand(&r->band, -1);
    }
}

void CreateClose(ACT* task, DxMessWindow* w, AnimRecord* r) {
    DxDraw::DxSurfaceSprite32* frame = w->m_pFrame;
    switch (w->m_nAnimMode) {
    case TextScript::MWA_FADE:
        w->m_pView->Hide();
        r->value = r->target = frame->m_Blend.level;
        break;
    case TextScript::MWA_WIPE_H:
    case TextScript::MWA_WIPE_V: {
        const bool vertical = Vertical(w);
        frame->GetFrame(&r->frame);
        r->savedFrame = r->frame;
        w->m_pView->Hide();
        r->extent = SourceExtent(r->frame, vertical);
        r->savedPos[0] = frame->m_fPos[0];
        r->savedPos[1] = frame->m_fPos[1];
        r->band.lo = 0;
        r->band.hi = r->extent;
        r->band.pos = FramePos(frame, vertical);
        r->band.remaining = std::max(0, r->extent % 2 ? r->extent / 2 : r->extent / 2 - 1);
        break;
    }
    default:
        Finish(task);
        w->Hide();
        break;
    }
}

void RunClose(ACT* task, DxMessWindow* w, AnimRecord* r) {
    DxDraw::DxSurfaceSprite32* frame = w->m_pFrame;
    if (w->m_nAnimMode == TextScript::MWA_FADE) {
        r->value = std::max(r->value, 0);
        frame->m_Blend.level = static_cast<int16_t>(r->value);
        frame->SetDirty(DxDraw::DIRTY_WHOLE);
        if (r->value == 0) {
            w->Hide();
            frame->m_Blend.level = static_cast<int16_t>(r->target);  // ready for the next opening
            w->m_pView->Show();
            Finish(task);
        } else {
            r->value -= kFadeStep;
        }
        return;
    }
    const bool vertical = Vertical(w);
    PlaceFrame(frame, r->band, vertical);
    frame->SetFrame(&r->frame);
    w->Show();
    if (r->band.remaining == 0) {
        w->m_pView->Show();
        w->Hide();
        frame->SetFrame(&r->savedFrame);
        frame->SetPosF(r->savedPos[0], r->savedPos[1]);
        Finish(task);
    } else {
        // The frame keeps its full size: only the shrinking band of the source is drawn.
        StepBand(&r->band, 1);
        r->frame = BandFrame(r->savedFrame, r->band, vertical, false);
    }
}

using AnimStep = void (*)(ACT*, DxMessWindow*, AnimRecord*);

// The task procedure of both animations: on creation the window's state decides whether
// there is anything to do; each run takes one step.
int AnimationTask(ACT* task, unsigned message, bool opening, AnimStep create, AnimStep run) {
    DxMessWindow* w = WindowOf(task);
    switch (message) {
    case ACTM_CREATE: {
        task->m_nFinish = 0;
        if (!w || w->IsVisible() == opening) {
            Finish(task);
            break;
        }
        auto record = std::make_unique<AnimRecord>();
        create(task, w, record.get());
        task->m_nUser = reinterpret_cast<intptr_t>(record.release());
        break;
    }
    case ACTM_DESTROY:
        delete RecordOf(task);
        task->m_nUser = 0;
        break;
    case ACTM_RUN_BEGIN:
        if (task->m_nFinish != ACT_FINISHED && RecordOf(task)) run(task, w, RecordOf(task));
        break;
    default: break;
    }
    return 0;
}

int OpenAnimationTaskProc(ACT* task, unsigned message, ACT*, void*) {
    return AnimationTask(task, message, true, CreateOpen, RunOpen);
}

int CloseAnimationTaskProc(ACT* task, unsigned message, ACT*, void*) {
    return AnimationTask(task, message, false, CreateClose, RunClose);
}

}  // namespace

MessageWindow::MessageWindow(int32_t width, int32_t height, int32_t marginLeft, int32_t marginRight, int32_t marginTop,
                             int32_t marginBottom, DxDraw::DxSurface* parts)
    : DxMessWindow(width, height, marginLeft, marginRight, marginTop, marginBottom, 0) {
    if (parts) parts->AddRef();
    m_pParts.Reset(parts);
    m_pView->SetPartsPicture(parts);
    for (int i = 0; i < kButtonCount; ++i) {
        const int32_t partsTop = kButtonPartsTop + kButtonHeight * i;
        const DxDraw::SpriteFrame f =
            PartFrame(RECT{kButtonX, partsTop, kButtonX + kButtonWidth, partsTop + kButtonHeight});
        auto* button = new DxDraw::DxSprite(parts, &f, DxDraw::OpBlend | DxDraw::ModeSrcTransparent);
        const int32_t y = kButtonTop + kButtonHeight * i;
        button->SetPosXY(kButtonX, y);
        button->m_Blend.level = kButtonIdleLevel;
        button->SetDirty(DxDraw::DIRTY_WHOLE);
        AddChild(button);
        m_pButtons[i] = button;
        m_rcButtons[i] = ButtonScreenRect(i);
    }
}

void MessageWindow::SetButtonLevel(int index, int16_t level) {
    if (index < 0 || index >= kButtonCount) return;
    DxDraw::DxSprite* button = m_pButtons[index];
    if (button->m_Blend.level == level) return;
    button->m_Blend.level = level;
    button->SetDirty(DxDraw::DIRTY_WHOLE);
}

ViewHolder<DxDraw::DxSprite> MessageWindow::AddPageCursor() {
    const DxDraw::SpriteFrame f = PartFrame(kPageCursorPart);
    ViewHolder<DxDraw::DxSprite> cursor(new DxDraw::DxSprite(m_pParts.Get(), &f, DxDraw::ModeSrcTransparent));
    cursor->SetPosXY(kPageCursorX, kPageCursorY);
    cursor->SetDirty(DxDraw::DIRTY_WHOLE);
    AddChild(cursor.Get());
    return cursor;
}

ACT* StartOpenAnimation(DxMessWindow* window) { return MakeACT(OpenAnimationTaskProc, window); }

ACT* StartCloseAnimation(DxMessWindow* window) { return MakeACT(CloseAnimationTaskProc, window); }

void RunOpenAnimation(DxMessWindow* window) {
    ActPtr task(StartOpenAnimation(window));
    RunTaskToEnd(task.get());
}

void RunCloseAnimation(DxMessWindow* window) {
    ActPtr task(StartCloseAnimation(window));
    RunTaskToEnd(task.get());
}

void MessageWindow::CloseAtOnce() {
    const int32_t mode = m_nAnimMode;
    m_nAnimMode = TextScript::MWA_INSTANT;
    RunCloseAnimation(this);
    m_nAnimMode = mode;
}

MessageWindow* StoryWindow() { return dynamic_cast<MessageWindow*>(Game().Scene.GameMessageWindow); }

ViewHolder<ISceneWindow> CreateGameMessageWindow() {
    ViewHolder<MessageWindow> window(new MessageWindow(800, 200, 8, 24, 44, 16, Game().Session.PartsPicture));
    window->SetPosXY(0, 400);
    TextScript::DxMessView2* view = window->GetView();
    view->SetFont(32, 3, GameSettings.m_szFontFace);
    view->SetTextFlags(view->GetTextFlags() | DxDraw::TS_PROPORTIONAL);
    window->Hide();
    window->m_nCharDelayBase = 10;
    return ViewHolder<ISceneWindow>(window.Forget());
}
