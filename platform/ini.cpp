// The document is kept as its lines; lookups classify a line when they meet it, so
// anything that is neither a section header nor a key line passes through untouched.
// A line is a header when it begins with "[" (after blanks), a comment when it begins
// with ";", and a key line when it holds "=" (the key is what stands before the first).
#include "platform/ini.h"

#include <algorithm>

#include "platform/atomicfile.h"
#include "platform/file.h"
#include "platform/text.h"

namespace platform {
namespace {

// Files larger than this are not settings files; refusing them keeps a damaged or
// mistaken file from being loaded whole.
constexpr int64_t kMaxIniBytes = 16 << 20;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f'; }

std::u16string Trim(const std::u16string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }

bool HasOuterQuotes(const std::u16string& value) {
    return value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
}

// The section named by a header line, or false when the line is not a header.
bool HeaderName(const std::u16string& line, std::u16string* name) {
    std::u16string t = Trim(line);
    if (t.empty() || t[0] != u'[') return false;
    size_t close = t.find(u']');
    *name = Trim(t.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1));
    return true;
}

// Splits a key line into its key and raw value, or false when the line is no key line.
bool SplitKeyLine(const std::u16string& line, std::u16string* key, std::u16string* value) {
    std::u16string t = Trim(line);
    if (t.empty() || t[0] == u';' || t[0] == u'[') return false;
    size_t eq = t.find(u'=');
    if (eq == std::u16string::npos) return false;
    *key = Trim(t.substr(0, eq));
    if (value) *value = t.substr(eq + 1);
    return true;
}

// Length of a valid UTF-8 sequence starting at p, or 0.
size_t Utf8SequenceLength(const uint8_t* p, size_t left) {
    uint8_t c = p[0];
    if (c < 0x80) return 1;
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || n > left || (n == 3 && c > 0xEF)) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if (n == 3 && ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0))) return 0;
    if (n == 4 && ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90))) return 0;
    return n;
}

bool IsValidUtf8(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size;) {
        size_t n = Utf8SequenceLength(data + i, size - i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::u16string DecodeUtf16(const uint8_t* data, size_t size, bool bigEndian) {
    std::u16string out;
    out.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2) {
        unsigned hi = data[bigEndian ? i : i + 1], lo = data[bigEndian ? i + 1 : i];
        out.push_back(static_cast<char16_t>(hi << 8 | lo));
    }
    return out;
}

std::u16string EncodeValue(const std::u16string& value) {
    std::u16string v = value;
    for (char16_t& c : v)
        if (c == u'\n' || c == u'\r') c = u' ';
    bool altered = !v.empty() && (IsBlank(v.front()) || IsBlank(v.back()) || HasOuterQuotes(v));
    return altered ? u"\"" + v + u"\"" : v;
}

}  // namespace

IniFile::LoadResult IniFile::Load(const std::string& path, std::string* error) {
    Parse(nullptr, 0);
    if (!FileExists(path)) {
        if (!DirectoryExists(path)) return LoadResult::Missing;
        if (error) *error = "'" + path + "' is a folder";
        return LoadResult::Failed;
    }
    File file;
    int64_t size = -1;
    if (file.Open(path, File::Mode::Read)) size = file.Size();
    if (size < 0 || size > kMaxIniBytes) {
        if (error)
            *error = size > kMaxIniBytes ? "'" + path + "' is too large for an ini file" : "cannot read '" + path + "'";
        return LoadResult::Failed;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (file.Read(bytes.data(), bytes.size()) != size) {
        if (error) *error = "cannot read '" + path + "'";
        return LoadResult::Failed;
    }
    Parse(bytes.data(), bytes.size());
    return LoadResult::Loaded;
}

// Lines are split on code units (bytes, or UTF-16 units after a UTF-16 BOM). A Shift-JIS
// trail byte is never CR or LF, so splitting before decoding is safe for every encoding.
void IniFile::Parse(const uint8_t* data, size_t size) {
    m_vLines.clear();
    m_strBom.clear();
    m_eEncoding = Encoding::Bytes;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        m_eEncoding = Encoding::Utf16Le;
        m_strBom = "\xFF\xFE";
    } else if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
        m_eEncoding = Encoding::Utf16Be;
        m_strBom = "\xFE\xFF";
    } else if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        m_strBom = "\xEF\xBB\xBF";
    }
    const bool wide = m_eEncoding != Encoding::Bytes;
    const size_t unit = wide ? 2 : 1;
    const uint8_t* p = data + m_strBom.size();
    size_t n = size - m_strBom.size();
    if (wide) n &= ~static_cast<size_t>(1);  // an odd last byte is no character
    auto unitAt = [&](size_t i) -> char16_t {
        if (!wide) return p[i];
        return m_eEncoding == Encoding::Utf16Le ? static_cast<char16_t>(p[i] | p[i + 1] << 8)
                                                : static_cast<char16_t>(p[i] << 8 | p[i + 1]);
    };
    m_strNewline.clear();
    for (size_t start = 0; start < n;) {
        size_t end = start;
        while (end < n && unitAt(end) != u'\r' && unitAt(end) != u'\n') end += unit;
        size_t breakSize = 0;
        if (end < n)
            breakSize = unitAt(end) == u'\r' && end + unit < n && unitAt(end + unit) == u'\n' ? 2 * unit : unit;
        Line line;
        line.raw.assign(reinterpret_cast<const char*>(p + start), end - start);
        line.ending.assign(reinterpret_cast<const char*>(p + end), breakSize);
        const uint8_t* bytes = p + start;
        if (wide) line.text = DecodeUtf16(bytes, end - start, m_eEncoding == Encoding::Utf16Be);
        else if (IsValidUtf8(bytes, end - start))
            line.text = Utf8ToUtf16(reinterpret_cast<const char*>(bytes), end - start);
        else line.text = SjisToUtf16(reinterpret_cast<const char*>(bytes), end - start);
        if (m_strNewline.empty()) m_strNewline = line.ending;
        m_vLines.push_back(std::move(line));
        start = end + breakSize;
    }
    if (m_strNewline.empty()) m_strNewline = MakeLine(u"\n").raw;
    // A byte-order mark left over in the text (a second one, or one of another encoding)
    // is no part of the first line's name; it stays in the bytes.
    if (!m_vLines.empty()) {
        std::u16string& first = m_vLines.front().text;
        first.erase(0, std::min(first.find_first_not_of(u'\uFEFF'), first.size()));
    }
}

IniFile::Line IniFile::MakeLine(const std::u16string& text) const {
    Line line;
    line.text = text;
    if (m_eEncoding == Encoding::Bytes) {
        line.raw = Utf16ToUtf8(text);
    } else {
        for (char16_t c : text) {
            char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
            line.raw += m_eEncoding == Encoding::Utf16Le ? std::string{lo, hi} : std::string{hi, lo};
        }
    }
    line.ending = m_strNewline;
    return line;
}

void IniFile::InsertLine(size_t at, const std::u16string& text) {
    if (at > 0 && m_vLines[at - 1].ending.empty()) m_vLines[at - 1].ending = m_strNewline;
    m_vLines.insert(m_vLines.begin() + static_cast<long>(at), MakeLine(text));
}

long IniFile::FindSection(const std::u16string& section) const {
    std::u16string name;
    for (size_t i = 0; i < m_vLines.size(); ++i)
        if (HeaderName(m_vLines[i].text, &name) && SameName(name, section)) return static_cast<long>(i);
    return -1;
}

long IniFile::FindKey(long header, const std::u16string& key, size_t* end) const {
    long found = -1;
    size_t last = static_cast<size_t>(header) + 1;
    std::u16string name;
    for (size_t i = last; i < m_vLines.size(); ++i) {
        if (HeaderName(m_vLines[i].text, &name)) break;
        if (!Trim(m_vLines[i].text).empty()) last = i + 1;
        if (found < 0 && SplitKeyLine(m_vLines[i].text, &name, nullptr) && SameName(name, key))
            found = static_cast<long>(i);
    }
    if (end) *end = last;
    return found;
}

bool IniFile::Get(const std::u16string& section, const std::u16string& key, std::u16string* value) const {
    long header = FindSection(section);
    if (header < 0) return false;
    long line = FindKey(header, key, nullptr);
    if (line < 0) return false;
    std::u16string name, raw;
    SplitKeyLine(m_vLines[static_cast<size_t>(line)].text, &name, &raw);
    raw = Trim(raw);
    *value = HasOuterQuotes(raw) ? raw.substr(1, raw.size() - 2) : raw;
    return true;
}

void IniFile::Set(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
    long header = FindSection(section);
    if (header < 0) {
        if (!m_vLines.empty() && !Trim(m_vLines.back().text).empty()) InsertLine(m_vLines.size(), u"");
        InsertLine(m_vLines.size(), u"[" + section + u"]");
        header = static_cast<long>(m_vLines.size()) - 1;
    }
    size_t end = 0;
    long found = FindKey(header, key, &end);
    if (found >= 0) {
        Line& line = m_vLines[static_cast<size_t>(found)];
        std::u16string name;
        SplitKeyLine(line.text, &name, nullptr);
        std::string ending = line.ending;
        line = MakeLine(name + u"=" + EncodeValue(value));
        line.ending = ending;
    } else {
        InsertLine(end, key + u"=" + EncodeValue(value));
    }
}

std::string IniFile::Serialize() const {
    std::string out = m_strBom;
    for (const Line& line : m_vLines) out += line.raw + line.ending;
    return out;
}

bool IniFile::Save(const std::string& path, std::string* error) const {
    std::string text = Serialize();
    return ReplaceFileAtomically(path, text.data(), text.size(), error);
}

}  // namespace platform
