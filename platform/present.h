// The window's picture. The screen view copies changed rectangles of its 32-bit back
// surface (bytes blue, green, red and a transparency byte the window ignores) into the
// window through this interface; the SDL window and the headless window implement it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

class IPresentTarget {
public:
    virtual ~IPresentTarget() = default;
    // Copies rect of a width x height picture whose top row starts at pixels, rows pitch
    // bytes apart (negative for bottom-up storage), to the same place in the window.
    // The rectangle is clipped to the picture and the window.
    virtual void CopyRect(const uint8_t* pixels, ptrdiff_t pitch, int width, int height, const RECT& rect) = 0;
};

// The window of headless runs: keeps the picture and records every copied rectangle.
class HeadlessPresentTarget : public IPresentTarget {
public:
    explicit HeadlessPresentTarget(int width = 800, int height = 600);
    void CopyRect(const uint8_t* pixels, ptrdiff_t pitch, int width, int height, const RECT& rect) override;

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // The picture, rows top to bottom, pixels as 0xTTRRGGBB.
    const std::vector<uint32_t>& GetPicture() const { return m_vPicture; }
    uint32_t PixelAt(int x, int y) const { return m_vPicture[static_cast<size_t>(y) * m_nWidth + x]; }
    // Every rectangle copied so far, after clipping (empty ones are not recorded).
    const std::vector<RECT>& GetCopies() const { return m_vCopies; }
    void ClearCopies() { m_vCopies.clear(); }

    // Writes the picture as a 32-bit BMP (opaque); false when the file cannot be written.
    bool SaveBmp(const std::string& path) const;
    // After frame n: saves DIR/frame_NNNNNN.bmp when VELM_CAPTURE names DIR and n is in
    // VELM_CAPTURE_FRAMES (a comma list) or requested is set. True when a file was written.
    bool CaptureFrame(uint64_t frame, bool requested = false) const;

private:
    int m_nWidth;
    int m_nHeight;
    std::vector<uint32_t> m_vPicture;
    std::vector<RECT> m_vCopies;
};

}  // namespace platform
