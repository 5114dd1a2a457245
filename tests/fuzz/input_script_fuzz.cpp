// The headless input script over arbitrary text, played for a few frames while the game
// publishes a state in each, so that lines waiting for states take effect too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/frames.h"
#include "platform/headless/input_headless.h"
#include "platform/wait_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The order is the order of publication, one entry per frame. None stands between some of the
    // states, so the source also sees a state go away before the next one.
    static const platform::WaitKind kKinds[] = {
        platform::WaitKind::Title,  platform::WaitKind::Page,   platform::WaitKind::None,   platform::WaitKind::Choice,
        platform::WaitKind::Dialog, platform::WaitKind::Box,    platform::WaitKind::None,   platform::WaitKind::Backlog,
        platform::WaitKind::Album,  platform::WaitKind::Replay, platform::WaitKind::Ending,
    };
    platform::HeadlessInputSource source;
    std::string error;
    if (!source.LoadScript(std::string(reinterpret_cast<const char*>(data), size), &error)) return 0;
    uint8_t keys[platform::kKeyboardCodes];
    platform::MouseReading mouse{};
    // Twelve frames over eleven kinds bring Title round again: frame 0 publishes it with number 0,
    // frame 11 with number 2. Both BeginFrame calls take the same value, which runs from 0 to 33.
    for (uint64_t frame = 0; frame < 12; ++frame) {
        platform::BeginFrame(frame * 3);
        source.BeginFrame(frame * 3);
        source.ReadKeyboard(keys);
        source.ReadMouse(&mouse);
        source.CursorPosition();
        source.TakeTypedText();
        source.TakeMenuChoices();
        source.TakeCaptureRequest();
        platform::WaitState state;
        state.kind = kKinds[frame % (sizeof(kKinds) / sizeof(kKinds[0]))];
        state.number = static_cast<int>(frame % 3);
        // Publishing comes after the reads, so the next frame is the first whose reads can follow
        // this state.
        platform::PublishWaitState(state);
    }
    // The published state outlives this call. Without the reset, the next input would start with
    // the Title state left by frame 11.
    platform::PublishWaitState(platform::WaitState{});
    return 0;
}
