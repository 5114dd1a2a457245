// The headless window's picture.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/file.h"
#include "platform/present.h"

namespace platform {

// A width or height of zero or less gives an empty picture, which CopyRect then leaves alone; the
// product is taken in size_t so that large sizes do not overflow int.
HeadlessPresentTarget::HeadlessPresentTarget(int width, int height)
    : m_nWidth(width > 0 ? width : 0),
      m_nHeight(height > 0 ? height : 0),
      m_vPicture(static_cast<size_t>(m_nWidth) * m_nHeight, 0) {}

// The rectangle counts in the same coordinates for the source and the window, so it is clipped
// against both and one left/top pair serves the two. With both 640x480, {-5, 0, 700, 10} is copied
// as {0, 0, 640, 10}.
void HeadlessPresentTarget::CopyRect(const uint8_t* pixels, ptrdiff_t pitch, int width, int height, const RECT& rect) {
    int left = rect.left > 0 ? rect.left : 0;
    int top = rect.top > 0 ? rect.top : 0;
    int right = rect.right < width ? rect.right : width;
    int bottom = rect.bottom < height ? rect.bottom : height;
    if (right > m_nWidth) right = m_nWidth;
    if (bottom > m_nHeight) bottom = m_nHeight;
    // Must come before the copy: an empty picture has no element to index, and right - left would
    // wrap as a size_t.
    if (!pixels || left >= right || top >= bottom) return;
    for (int y = top; y < bottom; ++y) {
        const uint8_t* src = pixels + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(left) * 4;
        std::memcpy(&m_vPicture[static_cast<size_t>(y) * m_nWidth + left], src, static_cast<size_t>(right - left) * 4);
    }
    // The clipped rectangle is recorded, and a copy that moved nothing leaves no record.
    m_vCopies.push_back({left, top, right, bottom});
}

bool HeadlessPresentTarget::SaveBmp(const std::string& path) const {
    // Four bytes a pixel keep each row a multiple of four, as BMP demands, so no padding is
    // written.
    const uint32_t rowBytes = static_cast<uint32_t>(m_nWidth) * 4;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(m_nHeight);
    uint8_t header[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // The pixels follow 54 bytes of headers, 14 for the file and 40 for the image: 640x480 gives
    // 1228800 + 54 = 1228854.
    put32(2, 54 + imageBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(m_nWidth));
    // A positive height declares the rows bottom-up, matching the loop below.
    put32(22, static_cast<uint32_t>(m_nHeight));
    header[26] = 1;
    header[28] = 32;
    put32(34, imageBytes);
    std::vector<uint8_t> data(header, header + 54);
    data.resize(54 + imageBytes);
    // Bottom-up rows; the window has no transparency, so every pixel is opaque.
    for (int y = 0; y < m_nHeight; ++y) {
        uint8_t* dst = &data[54 + static_cast<size_t>(m_nHeight - 1 - y) * rowBytes];
        for (int x = 0; x < m_nWidth; ++x) {
            uint32_t p = m_vPicture[static_cast<size_t>(y) * m_nWidth + x];
            dst[x * 4 + 0] = static_cast<uint8_t>(p);
            dst[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
            dst[x * 4 + 2] = static_cast<uint8_t>(p >> 16);
            dst[x * 4 + 3] = 0xFF;
        }
    }
    File file;
    return file.Open(path, File::Mode::WriteCreate) && file.Write(data.data(), data.size());
}

// False means either that this frame was not wanted or that saving it failed. A requested capture
// still needs VELM_CAPTURE, but not the frame list.
bool HeadlessPresentTarget::CaptureFrame(uint64_t frame, bool requested) const {
    const char* dir = std::getenv("VELM_CAPTURE");
    const char* frames = std::getenv("VELM_CAPTURE_FRAMES");
    if (!dir || !*dir || (!frames && !requested)) return false;
    std::stringstream list(frames ? frames : "");
    std::string item;
    bool wanted = requested;
    while (!wanted && std::getline(list, item, ','))
        if (!item.empty() && std::strtoull(item.c_str(), nullptr, 10) == frame) wanted = true;
    if (!wanted) return false;
    char name[32];
    // The longest 64-bit number has 20 digits, which fills the 32 bytes exactly: 7 + 20 + 4 and
    // the terminator.
    std::snprintf(name, sizeof(name), "/frame_%06llu.bmp", static_cast<unsigned long long>(frame));
    return SaveBmp(std::string(dir) + name);
}

}  // namespace platform
