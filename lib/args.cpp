// ArgIterator over the command line and over response files.
#include "lib/args.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lib/misc.h"
#include "platform/format.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace {

bool IsBlank(char16_t c, bool lineFeedEnds) { return c == u' ' || c == u'\t' || (lineFeedEnds && c == u'\n'); }

// Where a token (and a quoted part) stops: the end of the text, and in a response file
// the end of the line as well.
bool EndsQuote(char16_t c, bool lineFeedEnds) { return c == 0 || (lineFeedEnds && c == u'\n'); }

// A response file as the runtime's text mode reads it: Shift-JIS decoded, CR LF read as
// LF. The text ends at its first NUL, as the command line does.
std::u16string DecodeResponseFile(const std::vector<uint8_t>& bytes) {
    std::u16string wide = platform::SjisToUtf16(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::u16string text;
    text.reserve(wide.size());
    for (size_t i = 0; i < wide.size() && wide[i] != 0; ++i)
        if (!(wide[i] == u'\r' && i + 1 < wide.size() && wide[i + 1] == u'\n')) text.push_back(wide[i]);
    return text;
}

}  // namespace

ArgIterator::ArgIterator(const char16_t* commandLine)
    : m_pCursor(commandLine ? commandLine : u""), m_nState(kCommandLine) {
    m_strToken.reserve(256);
}

ArgIterator::~ArgIterator() = default;

const char16_t* ArgIterator::Next() {
    for (;;) {
        if (m_nState == kFinished) return nullptr;
        if (m_nState == kResponseFile) {
            // Tokens from a response file are returned as they stand, "@" or not.
            if (ReadFileToken()) return m_strToken.c_str();
            m_strFileText.clear();
            m_pFileCursor = nullptr;
            m_nState = kCommandLine;
            continue;
        }
        if (!ReadLineToken()) return nullptr;
        if (m_strToken[0] != u'@') return m_strToken.c_str();
        OpenResponseFile(m_strToken.c_str() + 1);
    }
}

bool ArgIterator::ReadLineToken() {
    bool got = ReadToken(m_pCursor, false);
    if (!got || *m_pCursor == 0) m_nState = kFinished;
    return got;
}

bool ArgIterator::ReadFileToken() { return ReadToken(m_pFileCursor, true); }

bool ArgIterator::ReadToken(const char16_t*& cursor, bool lineFeedEnds) {
    const char16_t* p = cursor;
    while (IsBlank(*p, lineFeedEnds)) ++p;
    if (*p == 0) {
        cursor = p;
        return false;
    }
    m_strToken.clear();
    for (;;) {
        char16_t c = *p;
        if (c == u'\t' || EndsQuote(c, lineFeedEnds)) break;
        if (c == u'\\') {
            // \" is a quote; any other backslash stands for itself and the unit after
            // it is read normally.
            ++p;
            if (*p == u'"') {
                m_strToken.push_back(u'"');
                ++p;
            } else {
                m_strToken.push_back(u'\\');
            }
        } else if (c == u'"') {
            ++p;
            while (*p != u'"' && !EndsQuote(*p, lineFeedEnds)) m_strToken.push_back(*p++);
            if (*p == u'"') ++p;
        } else {
            m_strToken.push_back(c);
            ++p;
        }
        if (*p == u' ') {
            ++p;
            break;
        }
    }
    cursor = p;
    return true;
}

void ArgIterator::OpenResponseFile(const char16_t* name) {
    std::vector<uint8_t> bytes;
    if (!platform::ReadFileBytes(PathToUtf8(name), &bytes)) {
        char16_t text[1024];
        platform::Format(text, 1024, u"File not found '%s'", name);
        // MB_ICONWARNING is the exclamation icon.
        platform::ShowMessageBox(nullptr, u"Error", text, platform::MB_OK | platform::MB_ICONWARNING);
        std::exit(1);
    }
    m_strFileText = DecodeResponseFile(bytes);
    m_pFileCursor = m_strFileText.c_str();
    m_nState = kResponseFile;
}
