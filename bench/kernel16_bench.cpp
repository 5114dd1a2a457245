// The 16-bit blend over a whole 800 x 600 screen, scalar set against the vector set; the
// ratio of the pair is printed after the runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dxdraw/pixelop16.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

void Blend16(benchmark::State& state, const DxDraw::PixelOp16* table) {
    DxDraw::BuildBlendTables();
    std::mt19937 rng(1);
    std::vector<uint16_t> src(kWidth * kHeight), dst(kWidth * kHeight);
    for (auto& p : src) p = static_cast<uint16_t>(rng() & 0x7FFF);
    for (auto& p : dst) p = static_cast<uint16_t>(rng() & 0x7FFF);
    DxDraw::PixelRecord16 record{};
    record.flags = 0x10000 | 2;  // OpBlend, rule 0, flagged source pixels skipped
    record.level = 12;
    // Bottom-up, as the surfaces are.
    const int32_t pitch = -kWidth * 2;
    uint16_t* d = dst.data() + kWidth * (kHeight - 1);
    const uint16_t* s = src.data() + kWidth * (kHeight - 1);
    for (auto _ : state) {
        table[2](d, s, nullptr, kWidth, &record, pitch, pitch, 0, kHeight);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK_CAPTURE(Blend16, scalar, DxDraw::PixelOpTable16)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Blend16, vector, DxDraw::PixelOpTable16Mmx)->Unit(benchmark::kMicrosecond);

// Keeps each run's time so that the pairs can be compared at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio(const std::string& ours, const std::string& peer) const {
        auto a = times_.find(ours), b = times_.find(peer);
        if (a == times_.end() || b == times_.end() || a->second <= 0) return;
        std::printf("%s / %s: %.2f (above 1: %s is faster)\n", peer.c_str(), ours.c_str(),
                    b->second / a->second, ours.c_str());
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Blend16/vector", "Blend16/scalar");
    benchmark::Shutdown();
    return 0;
}
