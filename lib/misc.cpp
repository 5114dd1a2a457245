// The small helpers of misc.h and the formatting behind the error record.
#include "lib/misc.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/debug.h"
#include "platform/format.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace velm_detail {

// A null text is written as an empty string. The text goes in as an argument of "%s" and not as
// the format, so a percent sign in it is copied as it stands.
void CopyUnits(char16_t* out, size_t capacity, const char16_t* text) {
    platform::Format(out, capacity, u"%s", text ? text : u"");
}

size_t FormatUnitsV(char16_t* out, size_t capacity, const char16_t* format, va_list args) {
    return platform::FormatV(out, capacity, format, args);
}

}  // namespace velm_detail

namespace {

void* g_mainWindow = nullptr;

// Reads the tracer's process id from the status file that Linux keeps for the running process.
// When the file does not open or has no such line, the loop runs out and the answer is false.
bool DebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 10, "TracerPid:") == 0) return std::atoi(line.c_str() + 10) != 0;
    return false;
}

}  // namespace

// Only the pointer is stored and nothing here takes ownership of it; AssertBox hands it on as the
// owner of its box.
void SetMainWindowHandle(void* window) { g_mainWindow = window; }
void* GetMainWindowHandle() { return g_mainWindow; }

int AssertBox(const char* expression, const char* file, int line, const char* message) {
    char16_t text[256];
    if (message) platform::Format(text, 256, u"Assert(%hs);\nFile %hs, line %d.  %hs", expression, file, line, message);
    else platform::Format(text, 256, u"Assert(%hs);\nFile %hs, line %d.", expression, file, line);
    int answer =
        platform::ShowMessageBox(g_mainWindow, u"VELM", text, platform::MB_ABORTRETRYIGNORE | platform::MB_ICONERROR);
    // The finished text is passed through "%s" because a checked expression may itself hold a
    // percent sign, as in "n % 4 == 0", which would otherwise be read as a format.
    if (answer == platform::IDABORT)
        throw ExceptionHandle().SetSource(u"misc", 55).Format(kErrorTypeError, nullptr, u"%s", text);
    if (answer == platform::IDRETRY) {
        // Without a debugger a trap would kill the process; Retry then just returns.
        if (DebuggerAttached()) std::raise(SIGTRAP);
        return 0;
    }
    // Whatever answer is neither Abort nor Retry counts as Ignore.
    return 1;
}

void ReportAssertion(const char* expression, const char* file, int line) {
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, file, line);
    // AssertFailed calls abort right after this, and abort need not write out buffered streams, so
    // the report is flushed first.
    std::fflush(stderr);
}

void AssertFailed(const char* expression, const char* file, int line) {
    ReportAssertion(expression, file, line);
    std::abort();
}

void DebugPrint(const char16_t* format, ...) {
    // Script errors carry messages of up to 1024 units plus a file name and a line.
    char16_t text[2048];
    va_list args;
    va_start(args, format);
    platform::FormatV(text, 2048, format, args);
    va_end(args);
    platform::DebugOutput(text);
}

int MessageBoxFormat(void* owner, const char16_t* caption, const char16_t* format, ...) {
    char16_t text[1024];
    va_list args;
    va_start(args, format);
    platform::FormatV(text, 1024, format, args);
    va_end(args);
    return platform::ShowMessageBox(owner, caption ? caption : u"", text, platform::MB_OK);
}

int EncodeUtf16(char16_t* out, uint32_t codePoint) {
    if (codePoint < 0x10000) {
        out[0] = static_cast<char16_t>(codePoint);
        return 1;
    }
    // 0xD7C0 is 0xD800 less 0x10000 >> 10, which folds the subtraction of 0x10000 into the
    // constant. U+1F600 gives 0xD7C0 + 0x7D = 0xD83D here and 0xDC00 | 0x200 = 0xDE00 below. The
    // caller must have room for two units.
    out[0] = static_cast<char16_t>(0xD7C0 + (codePoint >> 10));
    out[1] = static_cast<char16_t>(0xDC00 | (codePoint & 0x3FF));
    return 2;
}

const char16_t* DecodeUtf16(const char16_t* text, int length, uint32_t* codePoint) {
    if (length == 0) return nullptr;
    uint32_t unit = text[0];
    bool highSurrogate = unit >= 0xD800 && unit <= 0xDBFF;
    // With no limit given, reading text[1] after a high surrogate stays inside a NUL-terminated
    // text: at worst it is the NUL, which is no low surrogate.
    bool pairAvailable = length < 0 || length >= 2;
    if (highSurrogate && pairAvailable && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
        // The reverse of EncodeUtf16: 0xD83D, 0xDE00 gives 0x7D << 10 = 0x1F400, and with 0x200
        // that is 0x1F600.
        if (codePoint) *codePoint = ((unit - 0xD7C0) << 10) | (text[1] - 0xDC00u);
        return text + 2;
    }
    if (codePoint) *codePoint = unit;
    return text + 1;
}

int GetDisplayWidth(const char16_t* text) {
    int width = 0;
    // DecodeUtf16 steps over a NUL like any other unit when the length is negative, so the loop
    // itself has to look for the end. A null text has width 0.
    for (const char16_t* p = text; p && *p;) {
        uint32_t cp;
        p = DecodeUtf16(p, -1, &cp);
        width += (cp <= 0xFF || (cp >= 0xFF61 && cp <= 0xFF9F)) ? 1 : 2;
    }
    return width;
}

int SjisToWide(char16_t* dest, int destUnits, const char* source, int sourceLength) {
    if (!source || destUnits < 0) return 0;
    // The added 1 takes in the NUL, so the result is terminated if it fits. A destination too
    // small cuts the text and gets no NUL of its own.
    size_t length = sourceLength < 0 ? std::strlen(source) + 1 : static_cast<size_t>(sourceLength);
    std::u16string wide = platform::SjisToUtf16(source, length);
    // Measuring leaves dest untouched, so it may be null in such a call.
    if (destUnits == 0) return static_cast<int>(wide.size());
    size_t n = wide.size() < static_cast<size_t>(destUnits) ? wide.size() : static_cast<size_t>(destUnits);
    std::memcpy(dest, wide.data(), n * sizeof(char16_t));
    return static_cast<int>(n);
}

uint64_t SeekFile64(platform::File& file, int64_t distance, int method) {
    // The range is checked before the cast, so that no value outside the three origins reaches
    // Seek.
    if (method < 0 || method > 2) return ~0ull;
    int64_t pos = file.Seek(distance, static_cast<platform::SeekOrigin>(method));
    return pos < 0 ? ~0ull : static_cast<uint64_t>(pos);
}

std::string PathToUtf8(const char16_t* path) {
    return path ? platform::Utf16ToUtf8(path, platform::U16Length(path)) : "";
}

platform::File CreateFileForWrite(const char16_t* path) {
    platform::File file;
    file.Open(PathToUtf8(path), platform::File::Mode::WriteCreate);
    return file;
}

bool ReadWholeFile(const char16_t* path, std::vector<uint8_t>* out) {
    return platform::ReadFileBytes(PathToUtf8(path), out);
}

std::u16string MakePathFromParts(const char16_t* path, const char16_t* drive, const char16_t* folder,
                                 const char16_t* name, const char16_t* extension) {
    std::u16string in = path ? path : u"";
    size_t slash = in.find_last_of(u"/\\");
    size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
    size_t dot = in.find_last_of(u'.');
    // A dot before the name belongs to a folder: in "a.b/c" the name starts at 4 and the dot is at
    // 1, so the extension is empty and starts at the end of the path.
    if (dot == std::u16string::npos || dot < nameStart) dot = in.size();
    // "save/data.bin" splits into "", "save/", "data" and ".bin"; with the extension argument
    // "txt" the result is "save/data.txt".
    std::u16string parts[4] = {u"", in.substr(0, nameStart), in.substr(nameStart, dot - nameStart), in.substr(dot)};
    const char16_t* replace[4] = {drive, folder, name, extension};
    // Null keeps a part, while an empty string removes it.
    for (int i = 0; i < 4; ++i)
        if (replace[i]) parts[i] = replace[i];
    std::u16string out = parts[0] + parts[1];
    // A separator is added only between a folder or drive and a name that is there, so a bare file
    // name does not turn into a path from the root.
    if (!out.empty() && out.back() != u'/' && out.back() != u'\\' && !parts[2].empty()) out += u'/';
    out += parts[2];
    if (!parts[3].empty() && parts[3][0] != u'.') out += u'.';
    return out + parts[3];
}

// Where rectangles overlap, the one with the lowest index wins. A rectangle of no width or height
// holds no point.
int FindRectAt(const RECT* rects, int count, int x, int y) {
    for (int i = 0; i < count; ++i)
        if (x >= rects[i].left && x < rects[i].right && y >= rects[i].top && y < rects[i].bottom) return i;
    return -1;
}

void SwapMemory(void* a, void* b, uint32_t bytes) {
    unsigned char* p = static_cast<unsigned char*>(a);
    unsigned char* q = static_cast<unsigned char*>(b);
    uint32_t words = bytes / 4;
    // The words are moved with memcpy, so neither block needs to be aligned.
    for (uint32_t i = 0; i < words; ++i, p += 4, q += 4) {
        uint32_t x, y;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, q, 4);
        std::memcpy(p, &y, 4);
        std::memcpy(q, &x, 4);
    }
    // p and q already stand past the whole words. For 10 bytes the loop above moves 8 and this one
    // the last 2.
    for (uint32_t i = 0; i < bytes % 4; ++i) {
        unsigned char t = p[i];
        p[i] = q[i];
        q[i] = t;
    }
}

namespace {

// Guards g_randState for both functions below. Without it two threads could read the same state
// and draw the same number, which would change the sequence.
std::mutex g_randLock;
uint32_t g_randState = 1;

}  // namespace

int SyncRand() {
    std::lock_guard<std::mutex> guard(g_randLock);
    // From state 1 this gives 214013 + 2531011 = 2745024, and 2745024 >> 16 is 41, the first
    // number of the sequence.
    g_randState = g_randState * 214013u + 2531011u;  // unsigned: wraps the same as the 32-bit original
    return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

void SeedSyncRand(uint32_t seed) {
    std::lock_guard<std::mutex> guard(g_randLock);
    g_randState = seed;
}
