// Every picture loader over arbitrary bytes: BMP, PNG and HBM by their first bytes into 16-
// and 32-bit images, and the JPEG, TIFF and PNG decoders directly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "dxdraw/dximage.h"
#include "dxdraw/loaders.h"
#include "platform/debug.h"
#include "platform/msgbox.h"

namespace {

// The libraries' error boxes would otherwise all go to stderr.
class QuietBoxHost : public platform::IMessageBoxHost {
public:
    int Show(void*, const std::u16string&, const std::u16string&, uint32_t) override { return platform::IDOK; }
};

void LoadBoth(const DxDraw::PackedDib* dib) {
    if (!dib) return;
    DxDraw::DxImage image16(16), image32(32);
    image16.LoadFromDib(*dib);
    image32.LoadFromDib(*dib);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietBoxHost quiet;
    static bool installed = [] {
        platform::SetMessageBoxHost(&quiet);
        platform::SetDebugCapture([](const std::u16string&) {});
        return true;
    }();
    (void)installed;
    DxDraw::DxImage image16(16), image32(32);
    image16.LoadFromMemory(data, size);
    image32.LoadFromMemory(data, size);
    LoadBoth(DxDraw::LoadJpegToDib(data, size).get());
    LoadBoth(DxDraw::LoadTiffToDib(data, size).get());
    LoadBoth(DxDraw::DecodePng(data, size).get());
    return 0;
}
