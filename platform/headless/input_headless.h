// The headless input source: a script of changes (VELM_INPUT) played back as the keyboard
// and mouse, so that a test can drive the whole game frame by frame.
// Script: one line per change, "HEAD: ITEM ...", holding from the frame it takes effect;
// lines take effect in order, each no sooner than the one before it. Heads:
//   FRAME               at that frame
//   +N                  N frames after the line before took effect (the first line: frame N)
//   when STATE [+N]     N frames (default 0) after the frame following the one in which the
//                       game published STATE (platform/wait_state.h); only states published
//                       after the line before took effect count, and the state the game
//                       waits for when the line is reached, if it came after the last FRAME
//                       or when line took effect (a click on a "+N" line before, whose
//                       release follows on another, opened it at once). STATE as the state log
//                       writes it: none, title, page N, choice K, dialog ID, box, backlog,
//                       album, replay, ending; a choice matches by its count, rectangles
//                       are not written.
// Items: key=NAME[,NAME...] (SDL scancode names, quoted with " when they hold a blank or a
// comma), mouse=X,Y, buttons=L[,R,M], wheel=N (notches, that frame only), char=TEXT
// (typed at that frame), menu=ID (the menu item chosen at that frame, as a click would
// choose it; the window carries it out in its next pump, as it does a key), capture (the
// picture saved after that frame is drawn, as VELM_CAPTURE_FRAMES would save it); an item
// not named keeps its value, "key=" and "buttons=" with nothing release all; "#" outside
// quotes starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/wait_state.h"

namespace platform {

class HeadlessInputSource : public IInputSource, public IWaitStateListener {
public:
    // One line of the script, as parsed.
    struct Change {
        enum class Start { AtFrame, AfterLine, WhenState };
        Start start = Start::AtFrame;
        uint64_t frame = 0;                  // AtFrame: the frame; AfterLine and WhenState: the offset N
        WaitKind waitKind = WaitKind::None;  // WhenState: the state waited for
        int waitNumber = 0;
        bool setKeys = false;
        std::vector<int> keys;  // keyboard codes held from this frame
        bool setMouse = false;
        POINT mouse{0, 0};
        bool setButtons = false;
        uint8_t buttons = 0;  // bit 0 left, 1 right, 2 middle
        int32_t wheel = 0;
        std::u16string text;
        std::vector<int> menus;  // menu items chosen at this frame
        bool capture = false;
    };

    HeadlessInputSource() = default;
    ~HeadlessInputSource() override;
    // Listens for the game's states by its address.
    HeadlessInputSource(const HeadlessInputSource&) = delete;
    HeadlessInputSource& operator=(const HeadlessInputSource&) = delete;

    // Parses a script; false with *error ("line N: ...") on the first bad line, and the
    // source keeps what it had. A FRAME must not come before the earliest frame the line
    // before it can take effect.
    bool LoadScript(const std::string& text, std::string* error);
    // Reads and parses the file; false with *error when it does not open or parse.
    bool LoadScriptFile(const std::string& path, std::string* error);

    // While inactive, the keyboard and the mouse cannot be read (as with a window in the
    // background). Active at start.
    void SetActive(bool active) { m_bActive = active; }

    void BeginFrame(uint64_t frame) override;
    bool ReadKeyboard(uint8_t state[kKeyboardCodes]) override;
    bool ReadMouse(MouseReading* reading) override;
    POINT CursorPosition() override { return m_ptMouse; }
    std::u16string TakeTypedText() override;
    void Reacquire() override {}

    // The menu items chosen at the current frame, which the call takes away.
    std::vector<int> TakeMenuChoices();
    // True when a line that took effect at the current frame asked for a capture; the call
    // takes the request away.
    bool TakeCaptureRequest();

    // A state the game published in frame: the line waiting for it is due.
    void OnWaitState(const WaitState& state, uint64_t frame) override;

    const std::vector<Change>& Changes() const { return m_vChanges; }

private:
    void Restart();
    void Apply(const Change& change);
    // Works out when the line m_nNext takes effect, where that is known yet.
    void ScheduleNext();
    static bool Matches(const Change& change, const WaitState& state);
    // The when line takes effect its offset after the frame after the state's frame.
    void DueAfterState(const Change& change, uint64_t frame);

    std::vector<Change> m_vChanges;
    size_t m_nNext = 0;        // first change not applied yet
    bool m_bDueKnown = false;  // the frame m_nNext takes effect is known (a state came)
    uint64_t m_nDue = 0;
    uint64_t m_nLastApplied = 0;  // the frame the line before m_nNext took effect
    WaitState m_lastState;        // the state published last, in m_nLastStateFrame
    uint64_t m_nLastStateFrame = 0;
    bool m_bLastStateFresh = false;  // it came after the last FRAME or when line took effect
    bool m_bStarted = false;         // BeginFrame was called since the last restart
    uint64_t m_nFrame = 0;
    bool m_bActive = true;
    uint8_t m_keys[kKeyboardCodes] = {};
    uint8_t m_nButtons = 0;
    POINT m_ptMouse{0, 0};
    POINT m_ptLastRead{0, 0};
    int64_t m_nWheel = 0;  // notches of this frame not read yet
    std::u16string m_strText;
    std::vector<int> m_vMenus;  // chosen at the current frame, not taken yet
    bool m_bCapture = false;    // asked for at the current frame, not taken yet
};

}  // namespace platform
