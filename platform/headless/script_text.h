// The small text helpers of the headless scripts (input and dialogs): splitting outside
// double quotes, comments, blanks and bounded numbers. Internal to the platform layer.
#pragma once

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

}  // namespace platform
