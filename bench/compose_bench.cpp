// The picture commands' composition against one 60 Hz frame and against the bare decode
// of the same layers: a character picture (an 800 x 600 PNG background and two 800 x 600
// PNG layers with transparency) and a GRP picture (an 800 x 600 JPEG base and two PNG
// layers), both read from a DPK archive, composed with the layer cache off (every layer
// read and decoded again) and on (the layers of a picture shown before). After the run the
// times are printed as fractions of a frame (16.7 ms); the goal is well under 1.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "dxdraw/surface.h"
#include "game/media/compose.h"
#include "game/media/picture.h"
#include "game/state/game_state.h"
#include "lib/archive.h"
#include "lib/archivewriter.h"
#include "platform/text.h"
#include "tests/dxdraw/picture_fixtures.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr double kFrameNs = 1e9 / 60;

// A picture with gradients and a little noise, as painted art decodes; layers are opaque
// inside an ellipse (the figure) and transparent around it.
std::vector<std::vector<uint8_t>> PictureRows(int seed, bool figure) {
    std::vector<std::vector<uint8_t>> rows;
    uint32_t noise = static_cast<uint32_t>(seed);
    for (int y = 0; y < kHeight; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            double dx = (x - kWidth / 2) / 260.0, dy = (y - kHeight * 0.6) / 420.0;
            bool inside = dx * dx + dy * dy < 1;
            row.push_back(static_cast<uint8_t>(x * 255 / kWidth + (noise >> 30)));
            row.push_back(static_cast<uint8_t>(y * 255 / kHeight + seed * 40));
            row.push_back(static_cast<uint8_t>((x + y) / 6 + (noise >> 31)));
            if (figure) row.push_back(inside ? 255 : 0);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<uint8_t> Png(int seed, bool figure) {
    velm_test::PngPicture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.colorType = figure ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
    return velm_test::EncodePng(picture, PictureRows(seed, figure));
}

std::vector<uint8_t> Jpeg(int seed) {
    std::vector<uint8_t> rgb;
    for (const auto& row : PictureRows(seed, false)) rgb.insert(rgb.end(), row.begin(), row.end());
    return velm_test::EncodeJpeg(kWidth, kHeight, 3, rgb);
}

struct Fixture {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> members = {
        {"H010000.png", Png(1, false)}, {"a000200.png", Png(2, true)}, {"a000003.png", Png(3, true)},
        {"BGA0000.jpg", Jpeg(4)},       {"BGA1000.png", Png(5, true)}, {"BGA0200.png", Png(6, true)},
    };
    IArchive* archive = nullptr;
    DxDraw::DxSurface* picture = nullptr;

    Fixture() {
        DxDraw::InitBlendTables();  // as the start-up does: the SSE2 kernels where they run
        DpkNode root;
        root.directory = true;
        for (const auto& [name, bytes] : members) AddDpkMember(&root, name, bytes);
        std::vector<uint8_t> dpk;
        std::string error;
        WriteDpkArchive(root, DpkWriteOptions{6, DpkCompression::None, false}, &dpk, &error);
        std::string path = "/tmp/velm_compose_bench.dpk";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(dpk.data(), 1, dpk.size(), f);
            std::fclose(f);
        }
        archive = OpenArchiveFile(platform::Utf8ToUtf16(path).c_str());
        picture = DxDraw::CreateSurface(32);
        picture->Create(kWidth, kHeight);
        Game().Session.ScriptArchive = archive;
        Game().Scene.ScenePicture = picture;
        Game().Config.ChrPositions = {{u'A', 0}};
    }
    const std::vector<uint8_t>& Member(const std::string& name) const {
        for (const auto& m : members)
            if (m.first == name) return m.second;
        return members[0].second;
    }
};

Fixture& Pictures() {
    static Fixture fixture;
    return fixture;
}

void Compose(benchmark::State& state, bool character, bool cached) {
    Fixture& f = Pictures();
    if (!f.archive) {
        state.SkipWithError("no archive");
        return;
    }
    SetPictureCacheLimit(cached ? kPictureCacheBytes : 0);
    for (auto _ : state) {
        if (character) ComposeCharacterImage(u"a010203", 3);
        else ComposeGrpImage(u"BGA1200");
        benchmark::DoNotOptimize(f.picture->GetBits());
    }
    ClearPictureCache();
}

void BM_ComposeCharacter(benchmark::State& state) { Compose(state, true, false); }
void BM_ComposeCharacterCached(benchmark::State& state) { Compose(state, true, true); }
void BM_ComposeGrp(benchmark::State& state) { Compose(state, false, false); }
void BM_ComposeGrpCached(benchmark::State& state) { Compose(state, false, true); }

// The bare libraries decoding the same files from memory.
void BM_BareDecodeCharacter(benchmark::State& state) {
    Fixture& f = Pictures();
    for (auto _ : state)
        for (const char* name : {"H010000.png", "a000200.png", "a000003.png"}) {
            int w = 0, h = 0;
            benchmark::DoNotOptimize(velm_test::DecodePngWithLibrary(f.Member(name), &w, &h));
        }
}

void BM_BareDecodeGrp(benchmark::State& state) {
    Fixture& f = Pictures();
    for (auto _ : state) {
        int w = 0, h = 0;
        benchmark::DoNotOptimize(velm_test::DecodeJpegWithLibrary(f.Member("BGA0000.jpg"), &w, &h, false));
        for (const char* name : {"BGA1000.png", "BGA0200.png"})
            benchmark::DoNotOptimize(velm_test::DecodePngWithLibrary(f.Member(name), &w, &h));
    }
}

BENCHMARK(BM_ComposeCharacter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeCharacterCached)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareDecodeCharacter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeGrp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeGrpCached)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareDecodeGrp)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintFrames(const velm_bench::RunTimes& times) {
    // Real times are reported in the benchmarks' unit (milliseconds).
    for (const char* name : {"BM_ComposeCharacter", "BM_ComposeCharacterCached", "BM_BareDecodeCharacter",
                             "BM_ComposeGrp", "BM_ComposeGrpCached", "BM_BareDecodeGrp"}) {
        double ms = times.Of(std::string(name) + "/real_time");
        if (ms > 0) std::printf("%s: %.2f ms = %.2f of a 60 Hz frame\n", name, ms, ms * 1e6 / kFrameNs);
    }
    times.PrintRatio("character composition uncached / bare decode", "BM_ComposeCharacter/real_time",
                     "BM_BareDecodeCharacter/real_time");
    times.PrintRatio("GRP composition uncached / bare decode", "BM_ComposeGrp/real_time", "BM_BareDecodeGrp/real_time");
}

}  // namespace

int main(int argc, char** argv) { return velm_bench::RunWithRatios(argc, argv, PrintFrames); }
