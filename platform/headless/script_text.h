// The small text helpers of the headless scripts (input and dialogs): splitting outside
// double quotes, comments, blanks and bounded numbers. Internal to the platform layer.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Splits text at separator characters that stand outside double quotes; the quotes stay.
std::vector<std::string> SplitOutsideQuotes(const std::string& text, const char* separators);
// The text without its double quotes.
std::string Unquote(const std::string& text);
// The line up to a "#" outside quotes.
std::string StripComment(const std::string& line);
// Without blanks, tabs and CR at either end.
std::string TrimBlanks(const std::string& text);
// A decimal number within low..high (blanks around allowed); false for anything else.
bool ParseBoundedInt(const std::string& text, long long low, long long high, long long* out);
// ASCII letters lowered.
std::string LowerAscii(std::string text);

// A script of "NUMBER: REST" lines: comments and blank lines are skipped, and each line's
// number (0..maxHead) and rest go to fn, which answers a fault text or "". False with
// *error "line N: ..." at the first fault; headName says what a line starts with.
using ScriptLineFn = std::function<std::string(long long head, const std::string& rest)>;
bool ForEachScriptLine(const std::string& text, long long maxHead, const char* headName, const ScriptLineFn& fn,
                       std::string* error);
// The same for heads of any form: fn gets the text before the first ':' (trimmed) and the
// rest, and answers a fault text, "", or nothing when the head is not one it knows.
using ScriptHeadFn = std::function<std::optional<std::string>(const std::string& head, const std::string& rest)>;
bool ForEachScriptLine(const std::string& text, const char* headName, const ScriptHeadFn& fn, std::string* error);
// Reads a script file and loads it with load; false with *error naming the file (what:
// "input script") when it does not open or load.
bool LoadScriptFromFile(const std::string& path, const char* what,
                        const std::function<bool(const std::string& text, std::string* error)>& load,
                        std::string* error);

}  // namespace platform
