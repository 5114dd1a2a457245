// A view that calls the test back once per frame from the frame step's update pass, so a
// headless test can look at a screen while the command or screen that shows it runs.
#pragma once

#include <functional>
#include <utility>

#include "app/frame.h"
#include "dxdraw/view.h"

namespace game_test {

class FrameProbe : public ssView {
public:
    explicit FrameProbe(std::function<void(uint64_t frame)> onFrame) : m_onFrame(std::move(onFrame)) {}
    int Update() override {
        if (m_onFrame) m_onFrame(FrameCount());
        return 0;
    }

private:
    std::function<void(uint64_t)> m_onFrame;
};

// The probe hung on a group for as long as the holder lives.
class ProbeInstalled {
public:
    ProbeInstalled(ssGroup* group, std::function<void(uint64_t)> onFrame)
        : m_pProbe(new FrameProbe(std::move(onFrame))) {
        group->AddChild(m_pProbe);
    }
    ~ProbeInstalled() { m_pProbe->Close(); }
    ProbeInstalled(const ProbeInstalled&) = delete;
    ProbeInstalled& operator=(const ProbeInstalled&) = delete;

private:
    FrameProbe* m_pProbe;
};

}  // namespace game_test
