// The headless sound output. Time moves only as Render is called; it renders in slices
// of the pacing period and, after each slice, lets the pacing thread (the engine's
// update thread) run one pass before the next slice, so every run mixes the same bytes.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/audio.h"

namespace platform {
namespace {

// A pacing thread that does not come back within this time is no longer waited for.
constexpr auto kPassTimeout = std::chrono::seconds(5);

}  // namespace

struct HeadlessSoundDevice::Pacing {
    std::mutex mutex;
    std::condition_variable cv;
    bool running = false;
    bool pacer = false;  // a thread paces itself with WaitPeriod
    uint32_t periodMs = 10;
    uint64_t periods = 0;    // slices rendered
    uint64_t seen = 0;       // slices the pacer had seen when it last left WaitPeriod
    uint64_t done = 0;       // slices whose following pass has finished
    uint32_t sliceLeft = 0;  // frames left in the current slice
    uint64_t frames = 0;
};

HeadlessSoundDevice::HeadlessSoundDevice() : m_pPacing(std::make_unique<Pacing>()) {}

HeadlessSoundDevice::~HeadlessSoundDevice() = default;

uint32_t HeadlessSoundDevice::StartOutput() {
    std::lock_guard<std::mutex> lock(m_pPacing->mutex);
    m_pPacing->running = true;
    return kSoundOk;
}

void HeadlessSoundDevice::StopOutput() {
    std::lock_guard<std::mutex> lock(m_pPacing->mutex);
    m_pPacing->running = false;
}

uint32_t HeadlessSoundDevice::ApplyRate(uint32_t) {
    std::lock_guard<std::mutex> lock(m_pPacing->mutex);
    m_pPacing->sliceLeft = 0;
    return kSoundOk;
}

void HeadlessSoundDevice::BeginPacing() {
    std::lock_guard<std::mutex> lock(m_pPacing->mutex);
    Pacing& p = *m_pPacing;
    p.pacer = true;
    p.seen = p.done = p.periods;
}

void HeadlessSoundDevice::WaitPeriod(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(m_pPacing->mutex);
    Pacing& p = *m_pPacing;
    p.pacer = true;
    p.periodMs = milliseconds ? milliseconds : 1;
    p.done = p.seen;
    p.cv.notify_all();
    // Without output the pacer still runs now and then, as its passes change nothing
    // while no cursor moves.
    p.cv.wait_for(lock, std::chrono::milliseconds(p.periodMs), [&] { return p.periods > p.seen; });
    p.seen = p.periods;
}

void HeadlessSoundDevice::EndPacing() {
    std::lock_guard<std::mutex> lock(m_pPacing->mutex);
    m_pPacing->pacer = false;
    m_pPacing->cv.notify_all();
}

uint64_t HeadlessSoundDevice::FramesRendered() const {
    std::lock_guard<std::mutex> lock(m_pPacing->mutex);
    return m_pPacing->frames;
}

void HeadlessSoundDevice::Render(size_t frames, std::vector<int16_t>* out) {
    Pacing& p = *m_pPacing;
    std::vector<int16_t> slice;
    while (frames > 0) {
        bool running;
        size_t n;
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            if (p.sliceLeft == 0) p.sliceLeft = std::max<uint32_t>(1, Mixer().Rate() * p.periodMs / 1000);
            n = std::min<size_t>(frames, p.sliceLeft);
            running = p.running;
        }
        slice.assign(n * 2, 0);
        if (running) MixOutput(slice.data(), n);
        if (out) out->insert(out->end(), slice.begin(), slice.end());
        frames -= n;

        std::unique_lock<std::mutex> lock(p.mutex);
        p.frames += n;
        p.sliceLeft -= static_cast<uint32_t>(n);
        if (p.sliceLeft > 0) continue;
        ++p.periods;
        p.cv.notify_all();
        uint64_t target = p.periods;
        p.cv.wait_for(lock, kPassTimeout, [&] { return !p.pacer || p.done >= target; });
    }
}

}  // namespace platform
