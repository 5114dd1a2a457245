// Message box hosts: the dispatch, the stderr fallback used until a window exists, and
// the headless host of tests.
#include "platform/msgbox.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/text.h"
#include "platform/wait_state.h"

namespace platform {
namespace {

// Turns style bits into a button list and a default answer, and passes each box to the host that
// must answer it. ShowMessageBox picks the installed host or, when there is none, the start-up
// choice, and the host returns a button id. The headless host draws its answers from a list,
// checks them against the buttons of the box, and records and logs the result. The installed host
// pointer is guarded by one mutex, while the frame number is an atomic shared by all headless
// hosts.
struct ButtonSet {
    uint32_t type;
    std::vector<int> buttons;
};

const ButtonSet kButtonSets[] = {
    {MB_OK, {IDOK}},
    {MB_OKCANCEL, {IDOK, IDCANCEL}},
    {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
    {MB_YESNO, {IDYES, IDNO}},
    {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
};

struct AnswerName {
    int id;
    const char* name;
};

const AnswerName kAnswerNames[] = {
    {IDOK, "ok"},         {IDCANCEL, "cancel"}, {IDABORT, "abort"}, {IDRETRY, "retry"},
    {IDIGNORE, "ignore"}, {IDYES, "yes"},       {IDNO, "no"},
};

// Boxes on stderr, answered with their default button.
class StderrMessageBoxHost : public IMessageBoxHost {
public:
    int Show(void*, const std::u16string& caption, const std::u16string& text, uint32_t style) override {
        std::string line = "[" + Utf16ToUtf8(caption) + "] " + Utf16ToUtf8(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        return MessageBoxDefault(style);
    }
};

std::atomic<uint64_t> g_frame{0};
std::mutex g_hostMutex;
IMessageBoxHost* g_host = nullptr;

// Runs with g_hostMutex held by ShowMessageBox, so nothing called here may take that non-recursive
// lock again.
IMessageBoxHost& StartupHost() {
    static StderrMessageBoxHost stderrHost;
    const char* headless = std::getenv("VELM_HEADLESS");
    if (headless && std::strcmp(headless, "1") == 0) return GetHeadlessMessageBoxHost();
    return stderrHost;
}

// Keeps a record on one line and its columns intact: a tab inside a field would read as a
// separator, and dropping CR makes CR LF a single "\n". Going byte by byte is sound because UTF-8
// multi-byte sequences contain no ASCII bytes.
std::string EscapeForLog(const std::u16string& text) {
    std::string s = Utf16ToUtf8(text), out;
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') continue;
        else if (c == '\t') out += ' ';
        else out += c;
    }
    return out;
}

}  // namespace

std::vector<int> MessageBoxButtons(uint32_t style) {
    for (const ButtonSet& set : kButtonSets)
        if (set.type == (style & MB_TYPEMASK)) return set.buttons;
    // An unlisted type such as 0x6 gets a lone OK, so the list is never empty and
    // MessageBoxDefault can fall back on buttons[0].
    return {IDOK};
}

int MessageBoxDefault(uint32_t style) {
    std::vector<int> buttons = MessageBoxButtons(style);
    // MB_YESNO | MB_DEFBUTTON2 is 0x104, giving index 1 and IDNO; with MB_DEFBUTTON3 the index 2
    // is past the pair, so IDYES is taken.
    size_t index = (style & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons[0];
}

const char* MessageBoxAnswerName(int id) {
    for (const AnswerName& a : kAnswerNames)
        if (a.id == id) return a.name;
    return "default";
}

int ShowMessageBox(void* owner, const std::u16string& caption, const std::u16string& text, uint32_t style) {
    IMessageBoxHost* host;
    {
        // The lock covers only the choice: Show runs outside it, so a host may itself call the
        // functions that lock.
        std::lock_guard<std::mutex> lock(g_hostMutex);
        host = g_host ? g_host : &StartupHost();
    }
    return host->Show(owner, caption, text, style);
}

void SetMessageBoxHost(IMessageBoxHost* host) {
    std::lock_guard<std::mutex> lock(g_hostMutex);
    g_host = host;
}

IMessageBoxHost* GetMessageBoxHost() {
    std::lock_guard<std::mutex> lock(g_hostMutex);
    return g_host;
}

HeadlessMessageBoxHost::HeadlessMessageBoxHost() {
    if (const char* answers = std::getenv("VELM_ANSWERS")) SetAnswers(answers);
    if (const char* log = std::getenv("VELM_BOX_LOG")) m_strLogPath = log;
}

void HeadlessMessageBoxHost::SetAnswers(const std::string& commaList) {
    m_vAnswers.clear();
    m_nNext = 0;
    size_t start = 0;
    // With <=, a trailing comma yields a last empty answer: "yes," gives "yes" and "", which
    // matches no button and so takes the default. Blanks are not trimmed.
    while (start <= commaList.size() && !commaList.empty()) {
        size_t comma = commaList.find(',', start);
        if (comma == std::string::npos) comma = commaList.size();
        m_vAnswers.push_back(commaList.substr(start, comma - start));
        start = comma + 1;
    }
}

void HeadlessMessageBoxHost::SetLogPath(const std::string& path) { m_strLogPath = path; }

void HeadlessMessageBoxHost::SetFrame(uint64_t frame) { g_frame = frame; }

uint64_t HeadlessMessageBoxHost::Frame() { return g_frame.load(); }

std::string HeadlessMessageBoxHost::TakeAnswer() {
    return m_nNext < m_vAnswers.size() ? m_vAnswers[m_nNext++] : "default";
}

void HeadlessMessageBoxHost::Log(const std::vector<std::u16string>& fields) {
    if (m_strLogPath.empty()) return;
    std::string line = std::to_string(Frame());
    for (const std::u16string& field : fields) line += "\t" + EscapeForLog(field);
    line += "\n";
    // Opened and closed for each line, so earlier lines are already handed over if the run ends
    // abruptly; a failed open drops the line silently.
    if (FILE* f = std::fopen(m_strLogPath.c_str(), "a")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    }
}

int HeadlessMessageBoxHost::Show(void*, const std::u16string& caption, const std::u16string& text, uint32_t style) {
    WaitStateScope wait(WaitState::Of(WaitKind::Box));
    std::string answer = TakeAnswer();
    // Starts from the default and changes only on a match: "ok" for a yes/no box leaves it in
    // place, yet the answer is used up.
    int id = MessageBoxDefault(style);
    for (int button : MessageBoxButtons(style))
        if (answer == MessageBoxAnswerName(button)) id = button;
    m_vShown.push_back({caption, text, id});
    const char* name = MessageBoxAnswerName(id);
    Log({caption, text, std::u16string(name, name + std::strlen(name))});
    return id;
}

HeadlessMessageBoxHost& GetHeadlessMessageBoxHost() {
    // Built on first use, which is when the environment is read.
    static HeadlessMessageBoxHost host;
    return host;
}

HeadlessMessageBoxHost& CurrentHeadlessMessageBoxHost() {
    std::lock_guard<std::mutex> lock(g_hostMutex);
    // The cast gives null both for no installed host and for one of another kind.
    if (auto* headless = dynamic_cast<HeadlessMessageBoxHost*>(g_host)) return *headless;
    return GetHeadlessMessageBoxHost();
}

}  // namespace platform
