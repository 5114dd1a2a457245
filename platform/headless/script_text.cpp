// The text helpers of the headless scripts (see script_text.h).
#include "platform/headless/script_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/file.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::vector<std::string> SplitOutsideQuotes(const std::string& text, const char* separators) {
    std::vector<std::string> parts;
    std::string current;
    bool quoted = false, any = false;
    for (char c : text) {
        // The quote only flips the state and is then copied like any other character. After a
        // quote that is never closed, the rest of the text is one part.
        if (c == '"') quoted = !quoted;
        if (!quoted && std::strchr(separators, c)) {
            parts.push_back(current);
            current.clear();
            any = true;
            continue;
        }
        current += c;
    }
    // Once a separator was met, the part after the last one counts even when empty: "a," gives "a"
    // and "", while an empty text gives no parts at all.
    if (!current.empty() || any) parts.push_back(current);
    return parts;
}

std::string Unquote(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '"') out += c;
    return out;
}

std::string StripComment(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

std::string TrimBlanks(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    // For a text of blanks alone begin has reached the end, and the result is empty.
    return text.substr(begin, end - begin);
}

// *out is written only on success, so a caller's default survives a bad number.
bool ParseBoundedInt(const std::string& text, long long low, long long high, long long* out) {
    std::string t = TrimBlanks(text);
    // Checked here because strtoll would read an empty text as 0 without complaint.
    if (t.empty()) return false;
    // strtoll sets errno on overflow but never clears it, so an old error would make a good number
    // fail.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(t.c_str(), &end, 10);
    // *end must be the terminator, which turns down "12x" although strtoll reads 12 from it.
    if (errno != 0 || *end != 0 || value < low || value > high) return false;
    *out = value;
    return true;
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return text;
}

bool ForEachScriptLine(const std::string& text, const char* headName, const ScriptHeadFn& fn, std::string* error) {
    std::istringstream in(text);
    std::string raw;
    // Skipped lines are counted too, so the number in an error is the line's place in the file.
    for (int number = 1; std::getline(in, raw); ++number) {
        std::string line = TrimBlanks(StripComment(raw));
        if (line.empty()) continue;
        // The first colon ends the head; later ones belong to the rest, which fn gets untrimmed.
        size_t colon = line.find(':');
        std::optional<std::string> fault;
        if (colon != std::string::npos) fault = fn(TrimBlanks(line.substr(0, colon)), line.substr(colon + 1));
        // Reached both by a line without a colon and by a head fn answered with nothing; an empty
        // answer means the line was accepted.
        if (!fault) fault = std::string("a line starts with ") + headName + " ('" + line + "')";
        if (!fault->empty()) {
            if (error) *error = "line " + std::to_string(number) + ": " + *fault;
            return false;
        }
    }
    return true;
}

bool ForEachScriptLine(const std::string& text, long long maxHead, const char* headName, const ScriptLineFn& fn,
                       std::string* error) {
    auto numbered = [&](const std::string& head, const std::string& rest) -> std::optional<std::string> {
        long long value = 0;
        // A head that is no number in range is reported as an unknown head, with headName telling
        // what was expected.
        if (!ParseBoundedInt(head, 0, maxHead, &value)) return std::nullopt;
        return fn(value, rest);
    };
    return ForEachScriptLine(text, headName, numbered, error);
}

bool LoadScriptFromFile(const std::string& path, const char* what,
                        const std::function<bool(const std::string& text, std::string* error)>& load,
                        std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, &bytes)) {
        if (error) *error = std::string("cannot read the ") + what + " '" + path + "'";
        return false;
    }
    std::string inner;
    if (load(std::string(bytes.begin(), bytes.end()), &inner)) return true;
    if (error) *error = std::string(what) + " '" + path + "' " + inner;
    return false;
}

}  // namespace platform
