// The message window: DxMessWindow, a group of a translucent frame sprite and a message
// view inset by four margins, with its open and close animations as stand-alone tasks;
// MessageWindow, the story's window (800 x 200 at y 400) with its five side buttons cut
// from the parts picture (its frame is painted by text_background.h). The script runtime
// makes one per run (GameMessageWindow); the text and page commands use it. Main thread
// only.
#pragma once

#include <cstdint>

#include "dxdraw/dxdrawview.h"
#include "dxdraw/sprite.h"
#include "game/window/mess_view.h"
#include "game/window/scene_window.h"
#include "lib/combase.h"

struct ACT;

namespace TextScript {

// How the window opens and closes.
enum MessWindowAnimation : int32_t {
    MWA_INSTANT = 0,
    MWA_FADE = 1,    // the frame's level steps by 2 per frame
    MWA_WIPE_H = 2,  // a band growing from the middle by 8 pixels a side per frame
    MWA_WIPE_V = 3,
};

class DxMessWindow : public DxDraw::DxDrawGroup {
public:
    // The frame sprite (width x height, black at opacity 255, OpBlend at level 128) as
    // the first child and the view of the size inside the margins at (marginLeft,
    // marginTop), its cursor at (0, 0) and TS_ANTIALIAS with antialias, as the second.
    // Animation mode 0, character delay base 0. Close it (ssView::Close) to free it with
    // its children.
    DxMessWindow(int32_t width, int32_t height, int32_t marginLeft, int32_t marginRight, int32_t marginTop,
                 int32_t marginBottom, int antialias);

    DxDraw::DxSurfaceSprite32* GetFrameSprite() const { return m_pFrame; }
    DxMessView2* GetView() const { return m_pView; }
    // The view's character wait for message text: the delay base times MessageSpeed / 100.
    int32_t GetCharWait() const;

    DxDraw::DxSurfaceSprite32* m_pFrame = nullptr;  // the group's child
    DxMessView2* m_pView = nullptr;                 // the group's child
    int32_t m_nAnimMode = MWA_INSTANT;
    int32_t m_nCharDelayBase = 0;  // ms; times MessageSpeed / 100 gives the view's wait
};

}  // namespace TextScript

class MessageWindow : public TextScript::DxMessWindow, public ISceneWindow {
public:
    static constexpr int kButtonCount = 5;
    enum Button : int { kBacklog = 0, kSkip = 1, kAuto = 2, kQuickSave = 3, kQuickLoad = 4 };
    static constexpr int16_t kButtonIdleLevel = 128;
    static constexpr int16_t kButtonLitLevel = 255;
    // The buttons stand 48 x 24 in the window's column x 752 from y 40 down; the story's
    // window stands at y 400.
    static constexpr int32_t kButtonX = 752, kButtonWidth = 48, kButtonHeight = 24, kButtonTop = 40;
    static constexpr int32_t kWindowScreenY = 400;
    static constexpr RECT ButtonScreenRect(int index) {
        return RECT{kButtonX, kWindowScreenY + kButtonTop + kButtonHeight * index, kButtonX + kButtonWidth,
                    kWindowScreenY + kButtonTop + kButtonHeight * (index + 1)};
    }

    // DxMessWindow without antialias, then the five buttons of parts (their frames cut
    // from x 752, y 288 down, 48 x 24 each) at (752, 40 + 24 * index), OpBlend |
    // ModeSrcTransparent at level 128. Their screen rectangles are worked out for a window
    // at y 400. One reference to parts is kept, for the buttons, the view's click cursor
    // and the frame's painting; null parts draws no buttons and paints a plain frame.
    MessageWindow(int32_t width, int32_t height, int32_t marginLeft, int32_t marginRight, int32_t marginTop,
                  int32_t marginBottom, DxDraw::DxSurface* parts);

    // A button's level (kButtonIdleLevel or kButtonLitLevel), set dirty when it changes;
    // an index outside the five is ignored.
    void SetButtonLevel(int index, int16_t level);
    // The page cursor of a page end: the 24 x 24 part (752, 408) of parts with
    // ModeSrcTransparent, added to the window at (752, 160) and set dirty; closed when the
    // holder goes (the page end is over).
    ViewHolder<DxDraw::DxSprite> AddPageCursor();
    DxDraw::DxSurface* GetPartsPicture() const { return m_pParts.Get(); }

    // The scene's window: its own view, its close, the close at once, the frame.
    ssView* View() override { return this; }
    int Close() override { return DxMessWindow::Close(); }
    void CloseAtOnce() override;
    DxDraw::DxSprite* FrameSprite() override { return m_pFrame; }

    DxDraw::DxSprite* m_pButtons[kButtonCount] = {};  // the group's children
    RECT m_rcButtons[kButtonCount] = {};              // on the screen, for the window at y 400

private:
    ComPtr<DxDraw::DxSurface> m_pParts;
};

// A task that opens or closes the window (its finish word ACT_FINISHED at once when the
// window already is as asked); the caller runs it once per frame (RunACT, WaitFrame)
// until it is finished and frees it. The window must outlive the task.
ACT* StartOpenAnimation(TextScript::DxMessWindow* window);
ACT* StartCloseAnimation(TextScript::DxMessWindow* window);
// Make the task and step it to its end; the task is freed on every way out.
void RunOpenAnimation(TextScript::DxMessWindow* window);
void RunCloseAnimation(TextScript::DxMessWindow* window);

// The scene's window of a story run (the factory GameMain installs for the scene): a
// MessageWindow(800, 200, 8, 24, 44, 16) over the parts picture at (0, 400), the settings'
// face at 32 with line spacing 3 and TS_PROPORTIONAL, hidden, character delay base 10.
ViewHolder<ISceneWindow> CreateGameMessageWindow();
// The scene's window as a MessageWindow; null when there is none or it is of another kind.
MessageWindow* StoryWindow();
