// Options come from two places: the command line, where a missing response file ends
// the start as it always has, and the ini's "Options" value, whose "@FILE" tokens are
// checked first. The ini text is split with every "@" masked by a private-use unit, so
// that ArgIterator never opens a file there itself; a response file that exists is then
// read through ArgIterator like one on the command line.
#include "app/options.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/settings.h"
#include "lib/args.h"
#include "lib/misc.h"
#include "platform/debug.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/format.h"
#include "platform/msgbox.h"
#include "platform/text.h"

std::u16string ProgramFolder;
std::u16string SettingsFolder;
std::u16string IniPath;

int OptionDebug, OptionUseArchives, OptionNoMmx, OptionChooseDriver, OptionE, OptionI;
std::u16string OptionText;

namespace {

char16_t ToUpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

bool EqualsIgnoringCase(const char16_t* a, const char16_t* b) {
    for (; *a && *b; ++a, ++b)
        if (ToUpperAscii(*a) != ToUpperAscii(*b)) return false;
    return *a == *b;
}

// The options that only raise or lower one value.
struct FlagOption {
    char16_t letter;
    int* target;
    int value;
};

const FlagOption kFlagOptions[] = {
    {u'A', &OptionUseArchives, 1}, {u'E', &OptionE, 1},     {u'I', &OptionI, 1},
    {u'M', &OptionNoMmx, 1},       {u'S', &SoundSwitch, 0},
};

std::u16string FolderOfPath(const std::u16string& path) {
    return MakePathFromParts(path.c_str(), nullptr, nullptr, u"", u"");
}

// The program's folder: the executable's own, else that of the path given (made
// absolute against the current folder); never empty.
std::u16string ProgramFolderFrom(const char16_t* programPath) {
    std::string exe = platform::GetExecutablePath();
    if (!exe.empty()) return FolderOfPath(platform::Utf8ToUtf16(exe));
    std::u16string path = programPath ? programPath : u"";
    if (path.empty() || path[0] != u'/') {
        char cwd[4096];
        std::u16string base = getcwd(cwd, sizeof(cwd)) ? platform::Utf8ToUtf16(cwd) : u".";
        path = base + u"/" + path;
    }
    std::u16string folder = FolderOfPath(path);
    return folder.empty() ? u"./" : folder;
}

void ApplyOption(const char16_t* token) {
    char16_t letter = token[1];
    if (letter == u'-') {
        if (EqualsIgnoringCase(token + 2, u"SELDRIVER")) OptionChooseDriver = 1;
        return;
    }
    letter = ToUpperAscii(letter);
    for (const FlagOption& option : kFlagOptions)
        if (option.letter == letter) *option.target = option.value;
    if (letter == u'D') OptionDebug = token[2] == u'2' ? 2 : 1;
    if (letter == u'O') OptionText = token + 2;
    if (letter == u'W') GameSettings.m_bFullScreen = 0;
}

void ApplyToken(const char16_t* token, bool* programSeen) {
    if (token[0] == u'-') {
        ApplyOption(token);
    } else if (!*programSeen) {
        *programSeen = true;
        ProgramFolder = ProgramFolderFrom(token);
    }
}

void ApplyAll(const char16_t* text, bool* programSeen) {
    ArgIterator it(text);
    while (const char16_t* token = it.Next()) ApplyToken(token, programSeen);
}

// One command-line token for arg: blanks go inside quotes, quotes get a backslash, and
// a backslash that would meet a quote is itself quoted.
std::u16string QuoteArgument(const std::u16string& arg) {
    if (arg.empty()) return u"\"\"";
    std::u16string out;
    for (size_t i = 0; i < arg.size(); ++i) {
        char16_t c = arg[i];
        bool blankNext = i + 1 < arg.size() && (arg[i + 1] == u' ' || arg[i + 1] == u'\t');
        if (c == u' ' || c == u'\t') out += std::u16string(u"\"") + c + u"\"";
        else if (c == u'"') out += u"\\\"";
        else if (c == u'\\' && blankNext) out += u"\"\\\"";
        else out += c;
    }
    return out;
}

// A private-use unit that text does not hold (it holds fewer than 6400 units).
char16_t FreeMark(const std::u16string& text) {
    char16_t mark = 0xE000;
    while (text.find(mark) != std::u16string::npos && mark < 0xF8FF) ++mark;
    return mark;
}

void ApplyIniOptions(const char16_t* options, bool* programSeen) {
    std::u16string text = options;
    if (text.size() > 6000) text.resize(6000);
    char16_t mark = FreeMark(text);
    for (char16_t& c : text)
        if (c == u'@') c = mark;
    ArgIterator it(text.c_str());
    while (const char16_t* masked = it.Next()) {
        std::u16string token = masked;
        for (char16_t& c : token)
            if (c == mark) c = u'@';
        if (token.empty() || masked[0] != mark) {
            ApplyToken(token.c_str(), programSeen);
            continue;
        }
        std::u16string name = token.substr(1);
        platform::File file;
        if (!file.Open(PathToUtf8(name.c_str()), platform::File::Mode::Read)) {
            platform::ShowMessageBox(nullptr, u"Error", platform::FormatString(u"File not found '%s'", name.c_str()),
                                     platform::MB_OK | platform::MB_ICONWARNING);
            continue;
        }
        std::u16string line = u"@" + QuoteArgument(name);
        ApplyAll(line.c_str(), programSeen);
    }
}

std::u16string WithoutTrailingSlash(std::u16string folder) {
    if (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
    return folder;
}

}  // namespace

std::u16string BuildCommandLine(int argc, const char* const* argv) {
    std::u16string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += u' ';
        line += QuoteArgument(platform::Utf8ToUtf16(argv[i] ? argv[i] : ""));
    }
    return line;
}

void GetProgramFolder(const char16_t* commandLine) {
    if (!platform::GetExecutablePath().empty()) {
        ProgramFolder = ProgramFolderFrom(nullptr);
        return;
    }
    ArgIterator it(commandLine);
    while (const char16_t* token = it.Next()) {
        if (token[0] != u'-') {
            ProgramFolder = ProgramFolderFrom(token);
            return;
        }
    }
    ProgramFolder = ProgramFolderFrom(nullptr);
}

void CreateDirectories(const char16_t* path) {
    std::u16string text = path ? path : u"";
    size_t slash = text.find_last_of(u'/');
    if (slash == std::u16string::npos) return;
    if (platform::CreateDirectories(PathToUtf8(text.substr(0, slash + 1).c_str()))) return;
    platform::ShowMessageBox(nullptr, u"エラー",
                             platform::FormatString(u"Error: 無効なディレクトリ名です。(%s)", text.c_str()),
                             platform::MB_OK | platform::MB_ICONWARNING);
    // At once, as promised: no destructors run, which would meet the sound thread still
    // running (a joinable thread ends the process with an abort) and write nothing back.
    std::fflush(nullptr);
    std::_Exit(1);
}

// A usable Documents folder holds the settings folder, which must then be made there (a
// failure ends the program); only where there is no Documents folder at all do the
// settings and saves stay beside the program, and the player is told where.
void SetupSettingsFolder() {
    const std::string documents = platform::GetDocumentsFolder();
    std::string reason = "neither XDG_DOCUMENTS_DIR nor HOME names one";
    if (!documents.empty() && platform::MakeDocumentsFolder(documents, &reason)) {
        SettingsFolder = platform::Utf8ToUtf16(documents + "/quorrin/velm_trial");
    } else {
        SettingsFolder = WithoutTrailingSlash(ProgramFolder.empty() ? u"." : ProgramFolder);
        const std::u16string which =
            documents.empty() ? u"" : platform::FormatString(u" \"%s\"", platform::Utf8ToUtf16(documents).c_str());
        platform::DebugOutput(platform::FormatString(u"velm: no usable Documents folder%s (%s); the settings and saves "
                                                     u"are kept in \"%s\"\n",
                                                     which.c_str(), platform::Utf8ToUtf16(reason).c_str(),
                                                     SettingsFolder.c_str())
                                  .c_str());
    }
    IniPath = SettingsFolder + u"/velm.ini";
    CreateDirectories((SettingsFolder + u"/").c_str());
}

void ParseOptions(const char16_t* commandLine, const char16_t* iniOptions) {
    OptionDebug = 0;
    bool programSeen = false;
    ApplyAll(commandLine, &programSeen);
    if (iniOptions && iniOptions[0]) ApplyIniOptions(iniOptions, &programSeen);
}

void ReadSettingsAndOptions(const std::u16string& commandLine) {
    GetProgramFolder(commandLine.c_str());
    SetupSettingsFolder();
    std::u16string options = ReadSettings(PathToUtf8(IniPath.c_str()));
    ParseOptions(commandLine.c_str(), options.c_str());
}

bool WriteSettingsBack() { return WriteSettings(PathToUtf8(IniPath.c_str())); }
