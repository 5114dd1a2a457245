#include "platform/window.h"
namespace platform {
std::unique_ptr<IWindow> CreateSdlWindow(const std::u16string&, const std::u16string&, int, int, std::string* error) {
    *error = "no SDL window yet";
    return nullptr;
}
}  // namespace platform
