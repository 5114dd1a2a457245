// Message boxes. The engine asks with the Win32 style bits below and gets a button id
// back; a host decides how the box is shown. The headless host answers from a list
// (VELM_ANSWERS or set by a test) and logs every box (VELM_BOX_LOG); until a window
// exists, boxes go to stderr and take their default button.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Button sets, icons and default buttons, combined as in Win32.
enum : uint32_t {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};

// The answers.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// The buttons of a style, in the order they are shown.
std::vector<int> MessageBoxButtons(uint32_t style);
// The default button of a style (the first one when the index is past the set).
int MessageBoxDefault(uint32_t style);
// "ok", "cancel", "abort", "retry", "ignore", "yes", "no" for a button id.
const char* MessageBoxAnswerName(int id);

// Shows a box; the owner is the window the box belongs to, or null.
class IMessageBoxHost {
public:
    virtual ~IMessageBoxHost() = default;
    virtual int Show(void* owner, const std::u16string& caption, const std::u16string& text, uint32_t style) = 0;
};

// Shows a box through the current host and returns the button pressed.
int ShowMessageBox(void* owner, const std::u16string& caption, const std::u16string& text, uint32_t style);

// Replaces the host; null restores the start-up choice (headless when VELM_HEADLESS=1,
// else stderr). The caller keeps ownership and keeps the host alive while installed.
void SetMessageBoxHost(IMessageBoxHost* host);
// The host installed by SetMessageBoxHost, or null (the start-up choice).
IMessageBoxHost* GetMessageBoxHost();

// The headless host: answers in order from a list ("yes", "no", "ok", "cancel", "abort",
// "retry", "ignore", "default"), then "default"; an answer the box has no button for
// takes the default. Each box is appended to the log file, when one is set, as
// frame<TAB>caption<TAB>text<TAB>answer (UTF-8, LF as "\n"), and published as the state
// "box" while it is answered.
class HeadlessMessageBoxHost : public IMessageBoxHost {
public:
    // Reads VELM_ANSWERS and VELM_BOX_LOG.
    HeadlessMessageBoxHost();
    int Show(void* owner, const std::u16string& caption, const std::u16string& text, uint32_t style) override;

    // The next answer of the list ("default" past its end), taken as a box would take it.
    std::string TakeAnswer();
    // Appends one line of fields, tab-separated (UTF-8, LF as "\n"), to the log file.
    void Log(const std::vector<std::u16string>& fields);
    // The frame number of the log lines.
    static uint64_t Frame();

    void SetAnswers(const std::string& commaList);
    void SetLogPath(const std::string& path);
    // The frame number written in the log; the frame step keeps it current.
    static void SetFrame(uint64_t frame);

    struct Entry {
        std::u16string caption, text;
        int answer;
    };
    const std::vector<Entry>& Shown() const { return m_vShown; }

private:
    std::vector<std::string> m_vAnswers;
    size_t m_nNext = 0;
    std::string m_strLogPath;
    std::vector<Entry> m_vShown;
};

// The process-wide headless host, also used by the start-up choice.
HeadlessMessageBoxHost& GetHeadlessMessageBoxHost();
// The headless host that answers now: the installed host when it is a headless one, else
// the process-wide one.
HeadlessMessageBoxHost& CurrentHeadlessMessageBoxHost();

}  // namespace platform
