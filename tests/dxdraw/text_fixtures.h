// Fixtures of the text engine tests: fonts opened from one pinned file of the Debian
// package (so that no result depends on the machine's other fonts), counted surfaces and
// font handles, and pixel access.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "dxdraw/font.h"
#include "dxdraw/surface.h"
#include "dxdraw/textstate.h"
#include "lib/refptr.h"
#include "platform/font.h"

namespace text_fixtures {

inline const platform::FontLocation kMincho = {"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 0};
// Its proportional sister from the same package, where widths differ per letter.
inline const platform::FontLocation kMinchoP = {"/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf", 0};

using FontPtr = RefPtr<DxDraw::Font>;
using SurfacePtr = RefPtr<DxDraw::DxSurface>;

// A font of a pinned face at a cell height.
inline FontPtr PinnedFont(int32_t height, const platform::FontLocation& face = kMincho) {
    FontPtr font(new DxDraw::Font);
    DxDraw::LOGFONTW lf = font->GetLogFont();
    lf.lfHeight = height;
    EXPECT_EQ(font->CreateObjects(lf, face), 1);
    return font;
}

// A 32-bit surface with every pixel set to value (bytes blue, green, red, T).
inline SurfacePtr Surface32(int32_t width, int32_t height, uint32_t value) {
    SurfacePtr s(DxDraw::CreateSurface(32));
    s->Create(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) std::memcpy(s->PixelAddress(x, y), &value, 4);
    s->ClearChangedRect();
    return s;
}

inline uint32_t PixelAt(const DxDraw::DxSurface& s, int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, s.PixelAddress(x, y), 4);
    return v;
}

// Whether two surfaces of the same size hold the same pixels.
inline bool SamePixels(const DxDraw::DxSurface& a, const DxDraw::DxSurface& b) {
    for (int32_t y = 0; y < std::abs(a.GetHeight()); ++y)
        if (std::memcmp(a.PixelAddress(0, y), b.PixelAddress(0, y), static_cast<size_t>(a.GetWidth()) * 4) != 0)
            return false;
    return true;
}

// A text state over a box with a font.
inline DxDraw::TextState MakeState(DxDraw::Font* font, RECT box, uint32_t flags) {
    DxDraw::TextState ts;
    ts.Init();
    ts.m_pFont = font;
    ts.m_rcBox = box;
    ts.m_dwFlags = flags;
    return ts;
}

// "{left,top,right,bottom}", for comparing rectangles with readable failures.
inline std::string RectText(const RECT& r) {
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "}";
}

}  // namespace text_fixtures
