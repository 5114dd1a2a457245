// Library messages into message boxes and the debug output.
#include "dxdraw/library_messages.h"

#include <string>

#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace DxDraw {

void ShowLibraryError(const char16_t* caption, const char* text, const char16_t* suffix, uint32_t style) {
    std::u16string message = platform::SjisToUtf16(text ? std::string(text) : std::string());
    if (suffix) message += suffix;
    platform::ShowMessageBox(nullptr, caption, message, style);
}

void DebugLibraryWarning(const char16_t* caption, const char* text) {
    std::u16string line = caption;
    line += u": ";
    line += platform::SjisToUtf16(text ? std::string(text) : std::string());
    line += u"\n";
    platform::DebugOutput(line.c_str());
}

}  // namespace DxDraw
