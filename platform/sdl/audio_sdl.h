// The SDL audio output behind CreateSoundDevice.
#pragma once

#include <memory>

#include "platform/audio.h"

namespace platform {

// Null when SDL has no audio driver or the default output does not open.
std::unique_ptr<SoundDevice> CreateSdlSoundDevice();

}  // namespace platform
