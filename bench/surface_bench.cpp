// The 32-bit kernel sets over a whole 800 x 600 picture against pixman doing the same work
// (OVER with a solid mask for the blend, OVER with per-pixel alpha for the transparent copy,
// OVER through an a8 mask for the soft rule, pixman_fill for the fill) and memcpy of the same
// bytes as the floor. After the runs a table gives every time as a ratio to pixman and memcpy.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "dxdraw/blend.h"
#include "dxdraw/cpu.h"
#include "dxdraw/pixelop32.h"

namespace {

using namespace DxDraw;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kPitch = kWidth * 4;
constexpr size_t kBytes = static_cast<size_t>(kPitch) * kHeight;

enum class Alpha { Opaque, Varied, TextLike, Gradient };

// A picture in the engine's layout (T = 255 - opacity); for pixman the fourth byte is
// inverted into alpha. The text-like picture is mostly clear with strokes and soft edges.
std::vector<uint32_t> Picture(Alpha alpha, uint32_t seed) {
    std::vector<uint32_t> p(static_cast<size_t>(kWidth) * kHeight);
    uint32_t state = seed;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            uint32_t colour = (state >> 8) & 0xFFFFFF;
            uint32_t t = 0;
            switch (alpha) {
            case Alpha::Opaque: t = 0; break;
            case Alpha::Varied: t = state >> 24; break;
            case Alpha::TextLike: {
                const int cell = (x % 24) + (y % 32) * 3;
                t = (cell % 17 == 0) ? 0 : (cell % 17 == 1 ? 128 : 255);
                break;
            }
            case Alpha::Gradient: t = static_cast<uint32_t>((x + y) * 255 / (kWidth + kHeight)); break;
            }
            p[static_cast<size_t>(y) * kWidth + x] = t << 24 | colour;
        }
    return p;
}

std::vector<uint32_t> ToPixman(const std::vector<uint32_t>& engine) {
    std::vector<uint32_t> p(engine.size());
    for (size_t i = 0; i < p.size(); ++i) p[i] = engine[i] ^ 0xFF000000u;
    return p;
}

// One kernel over the whole picture; the vector set is given an even width, as the blit does.
void RunKernel(benchmark::State& state, const PixelOpFunc* table, uint32_t op, uint32_t mode, int level, Alpha alpha) {
    std::vector<uint32_t> src = Picture(alpha, 1), dst = Picture(Alpha::Opaque, 2), mask = Picture(Alpha::Opaque, 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) mask[static_cast<size_t>(y) * kWidth + x] = (x * 255 / kWidth) & 0xFF;
    BlendRecord r;
    r.flags = MakeBlendOp(op, 0) | mode;
    r.level = static_cast<int16_t>(level);
    r.mask = 0xFFFFFFFF;
    const PixelOpFunc k = table[MakeBlendOp(op, 0)];
    for (auto _ : state) {
        k(dst.data(), src.data(), mask.data(), kWidth, &r, kPitch, kPitch, kPitch, kHeight);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}

pixman_image_t* Wrap(std::vector<uint32_t>& pixels, pixman_format_code_t format) {
    return pixman_image_create_bits(format, kWidth, kHeight, pixels.data(), kPitch);
}

// pixman OVER: with a solid mask of the given alpha, with an a8 mask image, or without mask.
enum class PixmanMask { None, Solid, Gradient };

void RunPixman(benchmark::State& state, PixmanMask maskKind, int level, Alpha alpha) {
    std::vector<uint32_t> srcPixels = ToPixman(Picture(alpha, 1)), dstPixels = ToPixman(Picture(Alpha::Opaque, 2));
    pixman_image_t* src = Wrap(srcPixels, alpha == Alpha::Opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8);
    pixman_image_t* dst = Wrap(dstPixels, PIXMAN_x8r8g8b8);
    std::vector<uint8_t> gradient(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            gradient[static_cast<size_t>(y) * kWidth + x] = static_cast<uint8_t>(x * 255 / kWidth);
    pixman_image_t* mask = nullptr;
    if (maskKind == PixmanMask::Solid) {
        const uint16_t a = static_cast<uint16_t>(level * 0xFFFF / 256);
        pixman_color_t c{0, 0, 0, a};
        mask = pixman_image_create_solid_fill(&c);
    } else if (maskKind == PixmanMask::Gradient) {
        mask =
            pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight, reinterpret_cast<uint32_t*>(gradient.data()), kWidth);
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}

using FillFunc = void (*)(void*, int32_t, int32_t, uint32_t, int32_t);

void FillEngine(benchmark::State& state, FillFunc fill) {
    std::vector<uint32_t> dst(static_cast<size_t>(kWidth) * kHeight);
    for (auto _ : state) {
        fill(dst.data(), kWidth, kPitch, 0x00123456, kHeight);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}

void FillPixman(benchmark::State& state) {
    std::vector<uint32_t> dst(static_cast<size_t>(kWidth) * kHeight);
    for (auto _ : state) {
        pixman_fill(dst.data(), kWidth, 32, 0, 0, kWidth, kHeight, 0x00123456);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}

void Memcpy(benchmark::State& state) {
    std::vector<uint32_t> src = Picture(Alpha::Varied, 1), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}

// Every case as a group of peers: NAME/scalar, NAME/sse2, NAME/avx2 (where the processor has
// it), NAME/pixman.
struct Case {
    const char* name;
    uint32_t op, mode;
    int level;
    Alpha alpha;
    PixmanMask pixmanMask;
};
const Case kCases[] = {
    {"Blend1", OpBlend, 0, 1, Alpha::Opaque, PixmanMask::Solid},
    {"Blend128", OpBlend, 0, 128, Alpha::Opaque, PixmanMask::Solid},
    {"Blend255", OpBlend, 0, 255, Alpha::Opaque, PixmanMask::Solid},
    {"CopyTransparentVaried", OpCopy, ModeSrcTransparent, 0, Alpha::Varied, PixmanMask::None},
    {"CopyTransparentText", OpCopy, ModeSrcTransparent, 0, Alpha::TextLike, PixmanMask::None},
    {"SoftRuleGradient", OpSoftRule, 0, 256, Alpha::Opaque, PixmanMask::Gradient},
};

void RegisterAll() {
    const bool avx2 = HasAvx2();
    if (!avx2) std::printf("this processor has no AVX2: no avx2 rows\n");
    for (const Case& c : kCases) {
        const std::string n = c.name;
        benchmark::RegisterBenchmark((n + "/scalar").c_str(), [c](benchmark::State& s) {
            RunKernel(s, PixelOpTable32, c.op, c.mode, c.level, c.alpha);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((n + "/sse2").c_str(), [c](benchmark::State& s) {
            RunKernel(s, PixelOpTable32Sse2, c.op, c.mode, c.level, c.alpha);
        })->Unit(benchmark::kMicrosecond);
        if (avx2)
            benchmark::RegisterBenchmark((n + "/avx2").c_str(), [c](benchmark::State& s) {
                RunKernel(s, PixelOpTable32Avx2, c.op, c.mode, c.level, c.alpha);
            })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((n + "/pixman").c_str(), [c](benchmark::State& s) {
            RunPixman(s, c.pixmanMask, c.level, c.alpha);
        })->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("Fill/scalar", [](benchmark::State& s) {
        FillEngine(s, FillRect32);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Fill/sse2", [](benchmark::State& s) {
        FillEngine(s, FillRect32Sse2);
    })->Unit(benchmark::kMicrosecond);
    if (avx2)
        benchmark::RegisterBenchmark("Fill/avx2", [](benchmark::State& s) {
            FillEngine(s, FillRect32Avx2);
        })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Fill/pixman", FillPixman)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Memcpy", Memcpy)->Unit(benchmark::kMicrosecond);
}

// After the console report, the ratios: each time over pixman's for the same case and over
// memcpy of the same bytes.
void PrintRatios(const velm_bench::RunTimes& t) {
    double memcpyTime = t.Of("Memcpy");
    std::printf("\n%-28s %12s %10s %10s\n", "case", "time (us)", "/ pixman", "/ memcpy");
    for (const auto& [name, time] : t.All()) {
        double peer = t.Of(name.substr(0, name.find('/')) + "/pixman");
        std::printf("%-28s %12.1f", name.c_str(), time);
        if (peer > 0) std::printf(" %10.2f", time / peer);
        else std::printf(" %10s", "-");
        if (memcpyTime > 0) std::printf(" %10.2f", time / memcpyTime);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAll();
    return velm_bench::RunWithRatios(argc, argv, PrintRatios);
}
