// Library messages into message boxes and the debug output.
#include "dxdraw/library_messages.h"

#include <string>

#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace DxDraw {

namespace {

// Each thread has its own flag, so silencing a decode on one leaves error boxes on the others.
thread_local bool t_quietErrors = false;

}  // namespace

QuietLibraryErrors::QuietLibraryErrors() : m_bBefore(t_quietErrors) { t_quietErrors = true; }
// Puts back the saved value instead of false: an inner guard saved true, so the outer one stays
// quiet after it ends.
QuietLibraryErrors::~QuietLibraryErrors() { t_quietErrors = m_bBefore; }

void ShowLibraryError(const char16_t* caption, const char* text, const char16_t* suffix, uint32_t style) {
    if (t_quietErrors) return;
    std::u16string message = platform::SjisToUtf16(text ? std::string(text) : std::string());
    if (suffix) message += suffix;
    platform::ShowMessageBox(nullptr, caption, message, style);
}

void DebugLibraryWarning(const char16_t* caption, const char* text) {
    // Unlike text, caption has no null check and must point to a terminated string.
    std::u16string line = caption;
    line += u": ";
    line += platform::SjisToUtf16(text ? std::string(text) : std::string());
    line += u"\n";
    platform::DebugOutput(line.c_str());
}

}  // namespace DxDraw
