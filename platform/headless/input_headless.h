// The headless input source: a script of changes by frame number (VELM_INPUT) played
// back as the keyboard and mouse, so that a test can drive the whole game frame by frame.
// Script: one line per change, "FRAME: ITEM ...", holding from that frame on; items
// key=NAME[,NAME...] (SDL scancode names, quoted with " when they hold a blank or a
// comma), mouse=X,Y, buttons=L[,R,M], wheel=N (notches, that frame only), char=TEXT
// (typed at that frame), menu=ID (the menu item chosen at that frame, as a click would
// choose it; the window carries it out in its next pump, as it does a key); an item not
// named keeps its value, "key=" and "buttons=" with nothing release all; "#" outside
// quotes starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"

namespace platform {

class HeadlessInputSource : public IInputSource {
public:
    // One line of the script, as parsed.
    struct Change {
        uint64_t frame = 0;
        bool setKeys = false;
        std::vector<int> keys;  // keyboard codes held from this frame
        bool setMouse = false;
        POINT mouse{0, 0};
        bool setButtons = false;
        uint8_t buttons = 0;  // bit 0 left, 1 right, 2 middle
        int32_t wheel = 0;
        std::u16string text;
        std::vector<int> menus;  // menu items chosen at this frame
    };

    // Parses a script; false with *error ("line N: ...") on the first bad line, and the
    // source keeps what it had. Frames must not decrease from line to line.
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

    const std::vector<Change>& Changes() const { return m_vChanges; }

private:
    void Restart();
    void Apply(const Change& change);

    std::vector<Change> m_vChanges;
    size_t m_nNext = 0;        // first change not applied yet
    bool m_bStarted = false;   // BeginFrame was called since the last restart
    uint64_t m_nFrame = 0;
    bool m_bActive = true;
    uint8_t m_keys[kKeyboardCodes] = {};
    uint8_t m_nButtons = 0;
    POINT m_ptMouse{0, 0};
    POINT m_ptLastRead{0, 0};
    int64_t m_nWheel = 0;  // notches of this frame not read yet
    std::u16string m_strText;
    std::vector<int> m_vMenus;  // chosen at the current frame, not taken yet
};

}  // namespace platform
