// Blits, fills, opacity and duplication driven by arbitrary bytes: positions, rectangles,
// clips, BlendOp bytes, mode bits and levels far outside what the game passes, surfaces of
// both depths and orientations, masks missing, small or of the wrong depth. Every pointer a
// kernel is handed must stay inside its image.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dxdraw/cpu.h"
#include "dxdraw/pixelop32.h"
#include "dxdraw/surface.h"

namespace {

using namespace DxDraw;

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    int16_t Short() { return static_cast<int16_t>(Byte() | Byte() << 8); }
    uint32_t Word() { return static_cast<uint32_t>(Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24); }
    // Mostly small values near the surfaces, sometimes anything.
    int32_t Coord() {
        const uint8_t b = Byte();
        return (b & 0x80) ? Short() : static_cast<int32_t>(b & 0x3F) - 16;
    }
    RECT Rect() { return RECT{Coord(), Coord(), Coord(), Coord()}; }
    bool Done() const { return pos >= size; }
};

DxSurface* MakeSurface(Reader& in) {
    const uint8_t b = in.Byte();
    DxSurface* s = CreateSurface((b & 1) ? 16 : 32);
    const int32_t w = in.Byte() % 40, h = in.Byte() % 40;
    s->Create(w, (b & 2) ? -h : h);
    if (s->GetBits()) std::memset(s->GetBits(), b, s->GetBitsSize());
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    DetectMmx();
    const uint8_t sets = in.Byte();
    EnableMmx(sets & 1);
    // Either form of the vector set (the wider one only where the processor has it).
    if (!UseVectorForm32((sets & 2) ? VectorForm32::Avx2 : VectorForm32::Sse2)) UseVectorForm32(VectorForm32::Sse2);
    DxSurface* surfaces[4];
    for (DxSurface*& s : surfaces) s = MakeSurface(in);
    for (int step = 0; step < 32 && !in.Done(); ++step) {
        DxSurface* dst = surfaces[in.Byte() % 4];
        DxSurface* src = surfaces[in.Byte() % 4];
        const uint8_t what = in.Byte();
        BlendRecord r;
        r.flags = in.Word();
        r.level = in.Short();
        r.colorKey = in.Word();
        r.destKey = in.Word();
        r.mask = in.Word();
        const uint8_t m = in.Byte();
        r.maskSurface = m < 192 ? surfaces[m % 4] : nullptr;
        RECT srcRect = in.Rect(), clip = in.Rect();
        const int32_t x = in.Coord(), y = in.Coord();
        switch (what % 7) {
        case 0:
            dst->Blt(x, y, src, (what & 8) ? &srcRect : nullptr, (what & 16) ? &clip : nullptr,
                     (what & 32) ? &r : nullptr);
            break;
        case 1: {
            SpriteFrame f;
            f.originX = static_cast<int16_t>(in.Coord());
            f.originY = static_cast<int16_t>(in.Coord());
            f.source = srcRect;
            dst->BltSprite(x, y, src, &f, (what & 16) ? &clip : nullptr, &r);
            break;
        }
        case 2: dst->Fill((what & 8) ? &srcRect : nullptr, r.colorKey, r.mask); break;
        case 3: dst->FillXYWH(x, y, in.Coord(), in.Coord(), r.colorKey, r.mask); break;
        case 4: dst->SetOpacity((what & 8) ? &srcRect : nullptr, r.mask); break;
        case 5: {
            DxSurface* d = dst->Duplicate(what >> 4, (what & 8) ? &srcRect : nullptr);
            if (d) d->Release();
            break;
        }
        default: dst->AddChangedRect((what & 8) ? &srcRect : nullptr); break;
        }
    }
    for (DxSurface* s : surfaces) s->Release();
    EnableMmx(0);
    return 0;
}
