// How the picture decoders pass on what the image libraries say: errors in a message box
// with no owner (headless runs log it), warnings to the debug output. Errors may be kept
// quiet on one thread.
#pragma once

#include <cstdint>

namespace DxDraw {

// The library's narrow text (system code page) followed by `suffix`, in a box with caption.
void ShowLibraryError(const char16_t* caption, const char* text, const char16_t* suffix, uint32_t style);
// "caption: text\n" to the debug output.
void DebugLibraryWarning(const char16_t* caption, const char* text);

// While one lives, the errors of the decoders on this thread show no box: for a decode on a
// worker thread, whose failure the game's own thread meets again and reports.
class QuietLibraryErrors {
public:
    QuietLibraryErrors();
    ~QuietLibraryErrors();
    QuietLibraryErrors(const QuietLibraryErrors&) = delete;
    QuietLibraryErrors& operator=(const QuietLibraryErrors&) = delete;

private:
    bool m_bBefore;
};

}  // namespace DxDraw
