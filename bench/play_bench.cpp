// Whole frames of the game playing the demo, headless and unpaced, beside the peer that
// matters to a player: one frame of a 60 Hz display (16.7 ms). The game runs in a child
// process, exactly as the velm program runs (RunVelm), driven by an input script; the frame
// step's announcement of each frame (platform::BeginFrame) is wrapped at link time to stamp
// the time, so each frame's length is the time between two announcements. The playthrough
// runs on every processor the benchmark may use (goal: every frame within half a 60 Hz
// frame, 8.3 ms) and pinned to the first of them alone, as `taskset -c 0` would run it, with
// the picture workers sharing that processor with the game (goal: within one 60 Hz frame);
// the two alternate, and each stretch's slowest frame is the median of the runs'. Also
// measured: the time from the process's start to the end of the brand logo's first frame
// (goal 300 ms) and the peak resident memory of the whole run (goal 80 MB).
//   build/release/bench/velm_bench_play [--benchmark_filter=...]
// The demo's data must be built (./run.sh play, or ctest -R velm_demo_build) into
// build/release/data, where the program looks ("../data/" of this program's folder).
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/program/game_main.h"

namespace {

constexpr double kFrameGoalMs = 1000.0 / 60.0;
constexpr double kAllProcessorsGoalMs = kFrameGoalMs / 2;
constexpr int kPlayRuns = 5;  // of each kind, alternating
constexpr double kStartGoalMs = 300.0;
constexpr double kMemoryGoalMb = 80.0;
constexpr size_t kMaxStamps = 1 << 16;

// Shared with the child: the start time and each frame's announcement time.
struct Stamps {
    double start;
    uint64_t count;
    double at[kMaxStamps];
};
Stamps* g_stamps = nullptr;

double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

}  // namespace

// The frame step's announcement, wrapped (-Wl,--wrap): the stamp, then the real one.
extern "C" void __real__ZN8platform10BeginFrameEm(uint64_t frame);
extern "C" void __wrap__ZN8platform10BeginFrameEm(uint64_t frame) {
    if (g_stamps && g_stamps->count < kMaxStamps) g_stamps->at[g_stamps->count++] = NowMs();
    __real__ZN8platform10BeginFrameEm(frame);
}

namespace {

// A stretch of the playthrough, in frames, whose slowest frame is reported on its own.
struct Stretch {
    const char* name;
    int from, to;
};

// The playthrough (frames of 16 ms): the logo fades in by itself and its hold is clicked
// away; the title fades in; a new game: the message window opens and the first text is
// typed; the next page fades its picture in; the backlog button, the wheel scrolling the
// backlog, a right click out; the menu's return to the title; the extras menu and the CG
// album's first page, left with a right click.
const char kPlayInput[] =
    "0: mouse=400,300\n"
    "100: buttons=L\n102: buttons=\n"                // the hold ends; the fade out follows
    "220: mouse=644,360 buttons=L\n222: buttons=\n"  // はじめから
    "640: mouse=400,250 buttons=L\n642: buttons=\n"  // the first page ends
    "900: mouse=776,452 buttons=L\n902: buttons=\n"  // the backlog
    "920: wheel=1\n930: wheel=1\n940: wheel=1\n950: wheel=1\n960: wheel=-1\n970: wheel=-1\n"
    "1000: buttons=R\n1002: buttons=\n"                // out of the backlog
    "1040: menu=40003\n"                               // back to the title
    "1140: mouse=644,504 buttons=L\n1142: buttons=\n"  // おまけ
    "1170: mouse=644,312 buttons=L\n1172: buttons=\n"  // the CG album
    "1300: buttons=R\n1302: buttons=\n";

const Stretch kStretches[] = {
    {"logo_fade", 2, 64},          {"title_fade", 160, 220},    {"typing_text", 240, 640}, {"picture_fade", 640, 900},
    {"backlog_scroll", 905, 1000}, {"extras_menu", 1140, 1169}, {"album", 1170, 1300},     {"whole_run", 2, 1400},
};

struct Result {
    std::vector<double> frameMs;  // frame n's length at n - 1
    double firstFrameMs = 0;      // process start to the end of frame 1
    double peakMb = 0;
    int exitCode = -1;
};

// The first processor the benchmark may run on, for the pinned runs; -1 when unknown.
int FirstProcessor() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) return cpu;
    return -1;
}

// Runs the game once in a child with the input script, on that processor alone when
// pinTo is not -1; false when it could not run.
bool RunGame(const std::string& input, int frames, Result* out, int pinTo = -1) {
    if (!g_stamps) {
        void* shared = mmap(nullptr, sizeof(Stamps), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) return false;
        g_stamps = static_cast<Stamps*>(shared);
    }
    char folder[] = "/tmp/velm_bench_play_XXXXXX";
    if (!mkdtemp(folder)) return false;
    const std::string root = folder;
    std::filesystem::create_directories(root + "/home/Documents");
    std::filesystem::create_directories(root + "/run");
    std::ofstream(root + "/input.txt") << input;
    g_stamps->count = 0;
    g_stamps->start = NowMs();
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        if (pinTo >= 0) {
            // The threads the game starts inherit the mask.
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(pinTo, &one);
            if (sched_setaffinity(0, sizeof(one), &one) != 0) _exit(126);
        }
        setenv("VELM_HEADLESS", "1", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("VELM_FRAME_MS", "16", 1);
        setenv("VELM_MAX_FRAMES", std::to_string(frames).c_str(), 1);
        setenv("VELM_INPUT", (root + "/input.txt").c_str(), 1);
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root + "/home/Documents").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
        unsetenv("VELM_CAPTURE");
        unsetenv("VELM_SOUND_OUT");
        const char* argv[] = {"velm", nullptr};
        _exit(RunVelm(1, argv));
    }
    int status = 0;
    rusage usage{};
    bool ran = child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status);
    std::filesystem::remove_all(root);
    if (!ran) return false;
    out->exitCode = WEXITSTATUS(status);
    out->peakMb = usage.ru_maxrss / 1024.0;
    out->frameMs.clear();
    for (uint64_t i = 1; i < g_stamps->count; ++i) out->frameMs.push_back(g_stamps->at[i] - g_stamps->at[i - 1]);
    out->firstFrameMs = g_stamps->count > 1 ? g_stamps->at[1] - g_stamps->start : 0;
    return true;
}

// The slowest frame of a stretch: its length, and its number in *frame.
double Slowest(const Result& r, int from, int to, int* frame = nullptr) {
    double slowest = 0;
    for (int f = std::max(from, 1); f <= to && f - 1 < static_cast<int>(r.frameMs.size()); ++f) {
        if (r.frameMs[f - 1] <= slowest) continue;
        slowest = r.frameMs[f - 1];
        if (frame) *frame = f;
    }
    return slowest;
}

// The slowest frame of one stretch over the runs of one kind: the median run's.
struct Median {
    double ms = 0;
    int frame = 0;
};

Median MedianSlowest(const std::vector<Result>& runs, const Stretch& s) {
    std::vector<Median> each;
    for (const Result& r : runs) {
        Median m;
        m.ms = Slowest(r, s.from, s.to, &m.frame);
        each.push_back(m);
    }
    std::sort(each.begin(), each.end(), [](const Median& a, const Median& b) { return a.ms < b.ms; });
    return each.empty() ? Median{} : each[each.size() / 2];
}

// The run's slowest frames, slowest first, as "frame ms" pairs.
std::string SlowestFrames(const Result& r, size_t count) {
    std::vector<std::pair<double, int>> frames;
    for (size_t i = 1; i < r.frameMs.size(); ++i) frames.push_back({r.frameMs[i], static_cast<int>(i) + 1});
    count = std::min(count, frames.size());
    std::partial_sort(frames.begin(), frames.begin() + count, frames.end(), std::greater<>());
    std::string out;
    char item[32];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(item, sizeof(item), "%s%d %.2f", i ? ", " : "", frames[i].second, frames[i].first);
        out += item;
    }
    return out;
}

// Each stretch's slowest frame beside the 60 Hz frame, on every processor and on one.
void BM_PlayFrames(benchmark::State& state) {
    const int processor = FirstProcessor();
    if (processor < 0) {
        state.SkipWithError("no processor to pin the game to");
        return;
    }
    std::vector<Result> all, one;
    for (auto _ : state) {
        for (int run = 0; run < kPlayRuns; ++run) {
            Result r;
            if (!RunGame(kPlayInput, 1400, &r)) {
                state.SkipWithError("the game did not run");
                return;
            }
            all.push_back(r);
            if (!RunGame(kPlayInput, 1400, &r, processor)) {
                state.SkipWithError("the game did not run on one processor");
                return;
            }
            one.push_back(r);
        }
    }
    double peakMb = 0;
    for (const std::vector<Result>* runs : {&all, &one})
        for (const Result& r : *runs) peakMb = std::max(peakMb, r.peakMb);
    for (const Stretch& s : kStretches) {
        state.counters[std::string(s.name) + "_slowest_ms"] = MedianSlowest(all, s).ms;
        state.counters[std::string(s.name) + "_one_core_slowest_ms"] = MedianSlowest(one, s).ms;
    }
    state.counters["goal_frame_ms"] = kFrameGoalMs;
    state.counters["frames"] = static_cast<double>(all.front().frameMs.size());
    state.counters["peak_rss_mb"] = peakMb;
    state.counters["goal_rss_mb"] = kMemoryGoalMb;
    std::printf(
        "%zu frames run, %d runs on every processor and %d on processor %d alone; each stretch's slowest\n"
        "frame, the median of the runs'. Goal: within half a 60 Hz frame (%.1f ms) on every processor,\n"
        "within one (%.1f ms) on one\n",
        all.front().frameMs.size(), kPlayRuns, kPlayRuns, processor, kAllProcessorsGoalMs, kFrameGoalMs);
    std::printf("  %-15s %-11s %-26s %s\n", "stretch", "frames", "every processor", "one processor");
    for (const Stretch& s : kStretches) {
        const Median a = MedianSlowest(all, s), o = MedianSlowest(one, s);
        std::printf("  %-15s %4d-%4d   %6.2f ms (frame %4d) %-6s %6.2f ms (frame %4d) %s\n", s.name, s.from, s.to, a.ms,
                    a.frame, a.ms <= kAllProcessorsGoalMs ? "within" : "OVER", o.ms, o.frame,
                    o.ms <= kFrameGoalMs ? "within" : "OVER");
    }
    const Stretch& whole = kStretches[std::size(kStretches) - 1];
    auto medianRun = [&](const std::vector<Result>& runs) -> const Result& {
        std::vector<size_t> order(runs.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return Slowest(runs[a], whole.from, whole.to) < Slowest(runs[b], whole.from, whole.to);
        });
        return runs[order[order.size() / 2]];
    };
    std::printf("slowest frames of the median run (frame ms), every processor: %s\n",
                SlowestFrames(medianRun(all), 5).c_str());
    std::printf("slowest frames of the median run (frame ms), one processor:   %s\n",
                SlowestFrames(medianRun(one), 5).c_str());
    std::printf("peak memory %.1f MB (goal under %.0f MB)\n", peakMb, kMemoryGoalMb);
}
BENCHMARK(BM_PlayFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

// From the process's start to the end of the first frame, the brand logo's, beside the
// goal; the run ends after the second frame.
void BM_StartToLogo(benchmark::State& state) {
    Result r;
    std::vector<double> times;
    for (auto _ : state) {
        if (!RunGame("", 2, &r)) {
            state.SkipWithError("the game did not run");
            return;
        }
        times.push_back(r.firstFrameMs);
    }
    std::sort(times.begin(), times.end());
    double median = times.empty() ? 0 : times[times.size() / 2];
    state.counters["start_to_logo_ms"] = median;
    state.counters["goal_ms"] = kStartGoalMs;
    std::printf("start to the logo's first frame: %.1f ms, median of %zu (goal under %.0f ms)\n", median, times.size(),
                kStartGoalMs);
}
BENCHMARK(BM_StartToLogo)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
