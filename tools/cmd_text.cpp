// velm-tool text: text drawn by the engine's text engine.
//   render [--face NAME] [--height H] [--color RRGGBB] [--bold] [--shadow] [--outline]
//          [--width W] TEXT OUT.bmp
//     TEXT (UTF-8) typed antialiased into a W-pixel-wide (640) 32-bit surface over black,
//     wrapped as the game wraps, written as a 32-bit BMP. Defaults: "ＭＳ 明朝", 24, white.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dxdraw/dib.h"
#include "dxdraw/font.h"
#include "dxdraw/surface.h"
#include "dxdraw/textstate.h"
#include "lib/misc.h"
#include "lib/refptr.h"
#include "platform/text.h"
#include "tools/tool.h"

namespace {

using namespace DxDraw;

const char kUsage[] =
    "velm-tool text render [--face NAME] [--height H] [--color RRGGBB] [--bold] [--shadow] [--outline] "
    "[--width W] TEXT OUT.bmp";

struct RenderOptions {
    std::u16string face = u"ＭＳ 明朝";
    int32_t height = 24;
    uint32_t colour = 0xFFFFFF;  // as given, 0xRRGGBB
    uint32_t flags = TS_ANTIALIAS;
    int32_t width = 640;
};

// A whole decimal number in [low, high], or false.
bool ParseInt(const std::string& text, int32_t low, int32_t high, int32_t* out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < low || v > high) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

bool ParseColour(const std::string& text, uint32_t* out) {
    if (text.size() != 6) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    *out = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
    return true;
}

// 0xRRGGBB as the text engine's 0x00BBGGRR.
uint32_t ToColorRef(uint32_t rgb) { return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF); }

// Types the text into the surface through its own text state, as the message view does.
void Type(DxSurface* surface, Font* font, const RenderOptions& o, const std::u16string& text, RECT box, TextState* ts) {
    ts->Init();
    ts->m_pFont = font;
    ts->m_rcBox = box;
    ts->m_dwFlags = o.flags;
    ts->m_crText = ToColorRef(o.colour);
    ts->Begin(surface);
    const char16_t* end = text.data() + text.size();
    for (const char16_t* p = text.data(); p < end;) {
        uint32_t code = 0;
        p = DecodeUtf16(p, static_cast<int>(end - p), &code);
        surface->DrawChar(ts, code);
    }
    ts->End();
}

int Render(const std::vector<std::string>& args) {
    RenderOptions o;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--face") {
            if (!hasValue) return tool::Fail("--face takes a name");
            o.face = platform::Utf8ToUtf16(args[++i]);
        } else if (a == "--height") {
            if (!hasValue || !ParseInt(args[++i], 1, kMaxFontHeight, &o.height))
                return tool::Fail("--height takes a number from 1 to " + std::to_string(kMaxFontHeight));
        } else if (a == "--color") {
            if (!hasValue || !ParseColour(args[++i], &o.colour)) return tool::Fail("--color takes RRGGBB");
        } else if (a == "--width") {
            if (!hasValue || !ParseInt(args[++i], 1, kMaxPictureSide, &o.width))
                return tool::Fail("--width takes a number from 1 to " + std::to_string(kMaxPictureSide));
        } else if (a == "--bold") {
            o.flags |= TS_BOLD;
        } else if (a == "--shadow") {
            o.flags |= TS_SHADOW;
        } else if (a == "--outline") {
            o.flags |= TS_OUTLINE;
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() != 2) return tool::Fail(std::string("usage: ") + kUsage);
    const std::u16string text = platform::Utf8ToUtf16(rest[0]);
    const std::string& out = rest[1];

    RefPtr<Font> font(new Font);
    if (!font->Create(o.face.c_str(), o.height))
        return tool::Fail("no font face for '" + platform::Utf16ToUtf8(o.face) + "'");

    // A first pass into a one-row surface with a bottomless box finds how many lines the
    // text takes; the picture is then made that tall (within the picture limit, past which
    // the box scrolls as the game's does).
    TextState ts;
    RefPtr<DxSurface> probe(CreateSurface(32));
    probe->Create(o.width, 1);
    Type(probe.Get(), font.Get(), o, text, RECT{0, 0, o.width, INT32_MAX}, &ts);
    const int64_t effects = 3;  // shadow and outline reach below the cell
    const int64_t wanted = static_cast<int64_t>(ts.m_nPenY) + o.height + effects;
    int32_t height = static_cast<int32_t>(std::min<int64_t>(wanted, kMaxPictureSide));
    if (static_cast<size_t>(o.width) * height > kMaxPicturePixels)
        height = static_cast<int32_t>(kMaxPicturePixels / o.width);

    RefPtr<DxSurface> surface(CreateSurface(32));
    surface->Create(o.width, height);
    if (!surface->GetBits()) return tool::Fail("cannot make a picture of that size");
    surface->Fill(nullptr, 0, 255);
    Type(surface.Get(), font.Get(), o, text, RECT{0, 0, o.width, height}, &ts);

    // Replaced atomically: on failure nothing of ours is left and the old file stays.
    const std::u16string outPath = platform::Utf8ToUtf16(out);
    if (!surface->SaveBmp32(outPath.c_str())) return tool::Fail(tool::CannotWrite(out));
    return 0;
}

int TextMain(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "render") return Render(std::vector<std::string>(args.begin() + 1, args.end()));
    return tool::Fail(std::string("usage: ") + kUsage);
}

VELM_TOOL_GROUP(text, "text", "draw text with the engine's text engine", kUsage, TextMain);

}  // namespace
