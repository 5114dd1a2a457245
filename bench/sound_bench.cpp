// Four Ogg Vorbis streams at 44.1 kHz stereo, decoded by the update thread and mixed, per
// second of sound, against the bare decoder reading the same four streams. The counter
// "realtime" is wall seconds per second of sound: the fraction of real time the work takes.
// Compare FourChannelsDecodeAndMix with FourStreamsBareDecode.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/text.h"
#include "sound/sound.h"
#include "tests/sound/ogg_fixture.h"

namespace {

constexpr long kRate = 44100;

const std::string& StreamPath() {
    static const std::string path = [] {
        std::string p = "/tmp/velm_sound_bench.ogg";
        ogg_fixture::WriteFile(p, ogg_fixture::Encode(ogg_fixture::Tone(2, kRate, 5 * kRate), 2, kRate));
        return p;
    }();
    return path;
}

void SetRealtimeCounter(benchmark::State& state) {
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void FourChannelsDecodeAndMix(benchmark::State& state) {
    std::u16string name = platform::Utf8ToUtf16(StreamPath());
    platform::UseHeadlessSound(true);
    SoundConfig config = {1, kRate, 2, 16, 2, 0, 0};
    if (SoundInit(nullptr, config) != 0 || !IsSoundEnabled()) {
        state.SkipWithError("no sound output");
        return;
    }
    for (int c = 0; c < 4; ++c) PlayStream(nullptr, name.c_str(), c, 1, 4096, -1200, 0);
    platform::HeadlessSoundDevice* device = GetSoundDevice()->AsHeadless();
    std::vector<int16_t> out;
    out.reserve(2 * kRate);
    for (auto _ : state) {
        out.clear();
        device->Render(kRate, &out);
        benchmark::DoNotOptimize(out.data());
    }
    SoundShutdown();
    SetRealtimeCounter(state);
}

void FourStreamsBareDecode(benchmark::State& state) {
    OggVorbis_File files[4];
    for (OggVorbis_File& f : files) ov_fopen(StreamPath().c_str(), &f);
    std::vector<char> pcm(4 * kRate);
    for (auto _ : state) {
        for (OggVorbis_File& f : files) {
            size_t done = 0;
            int section;
            while (done < pcm.size()) {
                long n = ov_read(&f, pcm.data() + done, static_cast<int>(pcm.size() - done), 0, 2, 1, &section);
                if (n == 0) ov_pcm_seek(&f, 0);
                if (n > 0) done += static_cast<size_t>(n);
            }
        }
        benchmark::DoNotOptimize(pcm.data());
    }
    for (OggVorbis_File& f : files) ov_clear(&f);
    SetRealtimeCounter(state);
}

}  // namespace

BENCHMARK(FourChannelsDecodeAndMix)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FourStreamsBareDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
