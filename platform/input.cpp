// The choice between the two forms of the input source, made once at start-up.
#include "platform/input.h"

#include <cstdlib>
#include <cstring>

#include "platform/headless/input_headless.h"
#include "platform/sdl/input_sdl.h"

namespace platform {

std::unique_ptr<IInputSource> OpenInputSource(std::string* error) {
    const char* headless = std::getenv("VELM_HEADLESS");
    if (!headless || std::strcmp(headless, "1") != 0) return std::make_unique<SdlInputSource>();
    auto source = std::make_unique<HeadlessInputSource>();
    const char* script = std::getenv("VELM_INPUT");
    if (script && script[0] && !source->LoadScriptFile(script, error)) return nullptr;
    return source;
}

}  // namespace platform
