// The 16-bit blend over a whole 800 x 600 screen, scalar set against the vector set; and
// the save thumbnail's stretch of a screen to 140 x 105 against pixman's scaled composite
// with a box filter. The ratio of each pair is printed after the runs.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "dxdraw/pixelop16.h"
#include "dxdraw/surface.h"

namespace {

// Two independent pairs are timed here. Blend16 is registered once for each function table and
// runs entry 2 of it over identically seeded pixels; the two thumbnail functions shrink the same
// RandomScreen pixels, with their setup outside the timed loop. The callback in main looks times
// up by name, so its strings must match the registered names, including the "/scalar" and
// "/vector" that BENCHMARK_CAPTURE appends.
constexpr int kWidth = 800, kHeight = 600;

void Blend16(benchmark::State& state, const DxDraw::PixelOpFunc* table) {
    DxDraw::BuildBlendTables();
    std::mt19937 rng(1);
    std::vector<uint16_t> src(kWidth * kHeight), dst(kWidth * kHeight);
    // Both tables get the same pixels because the seed is fixed and src is filled before dst; the
    // mask leaves bit 15 clear in all of them.
    for (auto& p : src) p = static_cast<uint16_t>(rng() & 0x7FFF);
    for (auto& p : dst) p = static_cast<uint16_t>(rng() & 0x7FFF);
    DxDraw::BlendRecord record{};
    record.flags = 0x10000 | 2;  // OpBlend, rule 0, flagged source pixels skipped
    record.level = 12;
    // Bottom-up, as the surfaces are.
    const int32_t pitch = -kWidth * 2;
    // Starts at pixel 479200, the first of the last row in memory; the pitch of -1600 bytes then
    // leads back to pixel 0 after 599 steps.
    uint16_t* d = dst.data() + kWidth * (kHeight - 1);
    const uint16_t* s = src.data() + kWidth * (kHeight - 1);
    for (auto _ : state) {
        table[2](d, s, nullptr, kWidth, &record, pitch, pitch, 0, kHeight);
        benchmark::ClobberMemory();
    }
    // Counts 480000 pixels an iteration, so the reported rate is in pixels per second.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK_CAPTURE(Blend16, scalar, DxDraw::PixelOpTable16)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Blend16, vector, DxDraw::PixelOpTable16Mmx)->Unit(benchmark::kMicrosecond);

constexpr int kThumbWidth = 140, kThumbHeight = 105;

std::vector<uint32_t> RandomScreen() {
    std::mt19937 rng(2);
    std::vector<uint32_t> screen(kWidth * kHeight);
    for (auto& p : screen) p = static_cast<uint32_t>(rng());
    return screen;
}

void StretchToThumbnail(benchmark::State& state) {
    const std::vector<uint32_t> pixels = RandomScreen();
    DxDraw::DxSurface* screen = DxDraw::CreateSurface(32);
    DxDraw::DxSurface* thumb = DxDraw::CreateSurface(32);
    screen->Create(kWidth, kHeight);
    thumb->Create(kThumbWidth, kThumbHeight);
    // Copies 1920000 bytes in one go, which relies on the rows lying together, 3200 bytes each.
    // Create must come first.
    std::memcpy(screen->GetBits(), pixels.data(), pixels.size() * 4);
    for (auto _ : state) {
        thumb->StretchBlt(nullptr, screen, nullptr);
        benchmark::ClobberMemory();
    }
    thumb->Release();
    screen->Release();
}

void PixmanToThumbnail(benchmark::State& state) {
    std::vector<uint32_t> screen = RandomScreen();
    std::vector<uint32_t> thumb(kThumbWidth * kThumbHeight);
    // The image uses the vector's memory directly, so screen must outlive src; the last argument
    // is the row stride in bytes.
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, screen.data(), kWidth * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kThumbWidth, kThumbHeight, thumb.data(), kThumbWidth * 4);
    // The transform maps destination to source, so shrinking needs a factor above 1: 800 / 140 is
    // about 5.714, and column 70 falls at source 400. Integer division would give 5.
    const pixman_fixed_t sx = pixman_double_to_fixed(double{kWidth} / kThumbWidth);
    const pixman_fixed_t sy = pixman_double_to_fixed(double{kHeight} / kThumbHeight);
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, sx, sy);
    pixman_image_set_transform(src, &transform);
    int count = 0;
    // The box kernels average about 5.7 source pixels along each axis, and the two zeros ask for a
    // single filter phase.
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &count, sx, sy, PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 0, 0);
    pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
    // pixman_image_set_filter keeps its own copy of params, so the array can be freed at once.
    free(params);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kThumbWidth, kThumbHeight);
        benchmark::ClobberMemory();
    }
    // Both images are dropped while the vectors they point into still exist.
    pixman_image_unref(dst);
    pixman_image_unref(src);
}

BENCHMARK(StretchToThumbnail)->Unit(benchmark::kMicrosecond);
BENCHMARK(PixmanToThumbnail)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Above 1: the first named is faster.
    return velm_bench::RunWithRatios(argc, argv, [](const velm_bench::RunTimes& t) {
        t.PrintRatio("Blend16/scalar / Blend16/vector", "Blend16/scalar", "Blend16/vector");
        t.PrintRatio("PixmanToThumbnail / StretchToThumbnail", "PixmanToThumbnail", "StretchToThumbnail");
    });
}
