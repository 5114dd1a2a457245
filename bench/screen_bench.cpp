// One frame of a story scene through the screen: an 800 x 600 background, two 400 x 600
// characters with transparent surroundings, an 800 x 200 message window blended at 128 and
// a 768 x 140 text view, presented to the headless window. Three frames: everything redrawn,
// one glyph typed into the text view, and an idle frame. The peer is memcpy of one whole
// 800 x 600 picture, the least a full redraw must move; every time is also given as a share
// of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_ratio.h"
#include "dxdraw/screen.h"
#include "dxdraw/sprite.h"
#include "platform/present.h"

namespace {

using namespace DxDraw;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A surface of varied colours; with soft, the outer quarter on each side fades out the way
// a character's surroundings do, and the middle stays opaque.
DxSurface* Picture(int w, int h, uint32_t seed, bool soft) {
    DxSurface* s = CreateSurface(32);
    s->Create(w, h);
    uint32_t state = seed;
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(s->PixelAddress(0, y));
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            uint32_t t = 0;
            if (soft) {
                const int edge = x < w / 4 ? w / 4 - x : (x >= w - w / 4 ? x - (w - w / 4) + 1 : 0);
                t = static_cast<uint32_t>(edge * 255 / (w / 4));
            }
            row[x] = t << 24 | ((state >> 8) & 0xFFFFFF);
        }
    }
    return s;
}

DxSprite* AddSprite(DxDrawGroup* parent, DxSurface* surface, uint32_t flags, int level, int x, int y) {
    DxSprite* s = new DxSprite(surface, nullptr, flags);
    s->m_bOwned = 1;
    s->m_Blend.level = static_cast<int16_t>(level);
    s->SetPosXY(x, y);
    parent->AddChild(s);
    return s;
}

struct Scene {
    Scene() {
        AllocMatrixStack(128);
        InitBlendTables();
        screen = new DxScreenSurface32;
        screen->CreateBackSurface(kWidth, kHeight);
        root.AddChild(screen);
        AddSprite(screen, Picture(kWidth, kHeight, 1, false), MakeBlendOp(OpCopy, 0), 32, 0, 0);
        AddSprite(screen, Picture(400, 600, 2, true), MakeBlendOp(OpCopy, 0) | ModeSrcTransparent, 32, 0, 0);
        AddSprite(screen, Picture(400, 600, 3, true), MakeBlendOp(OpCopy, 0) | ModeSrcTransparent, 32, 400, 0);
        AddSprite(screen, Picture(kWidth, 200, 4, false), MakeBlendOp(OpBlend, 0), 128, 0, 400);
        text = new DxSurfaceSprite32(768, 140);
        text->m_Blend.flags = MakeBlendOp(OpCopy, 0) | ModeSrcTransparent;
        text->SetPosXY(16, 440);
        screen->AddChild(text);
        glyph = Picture(16, 16, 5, true);
        context.pWindow = &window;
        root.Draw(&context);
    }
    ~Scene() {
        glyph->Release();
        screen->Close();
        FreeMatrixStack();
    }
    // Types the next glyph of a line into the text view, as the message view does.
    void TypeGlyph() {
        const int x = (column++ % 48) * 16;
        BlendRecord r;
        r.flags = MakeBlendOp(OpCopy, 0);
        text->Blt(x, 0, glyph, nullptr, nullptr, &r);
    }

    DrawGroup root;
    DxScreenSurface32* screen = nullptr;
    DxSurfaceSprite32* text = nullptr;
    DxSurface* glyph = nullptr;
    platform::HeadlessPresentTarget window{kWidth, kHeight};
    DrawContext context;
    int column = 0;
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void FullFrame(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.screen->OnMessage(VM_SETDIRTY, DIRTY_WHOLE, 0);
        scene.root.Draw(&scene.context);
    }
}

void OneGlyphFrame(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.TypeGlyph();
        scene.root.Draw(&scene.context);
    }
}

void IdleFrame(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) scene.root.Draw(&scene.context);
}

void Memcpy(benchmark::State& state) {
    std::vector<uint32_t> src(static_cast<size_t>(kWidth) * kHeight, 0x00123456), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * 4);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(FullFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneGlyphFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(IdleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Memcpy)->Unit(benchmark::kMicrosecond);

void PrintRatios(const velm_bench::RunTimes& times) {
    const double frame60 = 1e6 / 60;  // microseconds
    const double copy = times.Of("Memcpy");
    std::printf("\n%-14s %12s %12s %12s\n", "frame", "time (us)", "/ memcpy", "/ 60 Hz");
    for (const char* name : {"FullFrame", "OneGlyphFrame", "IdleFrame"}) {
        const double t = times.Of(name);
        if (t <= 0) continue;
        std::printf("%-14s %12.2f %12.2f %12.4f\n", name, t, copy > 0 ? t / copy : 0.0, t / frame60);
    }
}

}  // namespace

int main(int argc, char** argv) {
    TheScene();  // the scene and its pictures are made before any timing starts
    return velm_bench::RunWithRatios(argc, argv, PrintRatios);
}
