// velm-tool image: pictures through the engine's own loaders.
//   decode IN OUT.bmp [--depth 16|32]   IN into an image of that depth (default 32), the way
//                                       the game loads pictures, written as a 32-bit BMP
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dxdraw/dximage.h"
#include "dxdraw/loaders.h"
#include "platform/text.h"
#include "tools/tool.h"

namespace {

const char kUsage[] = "velm-tool image decode IN OUT.bmp [--depth 16|32]";

bool HasExtension(const std::string& path, const char* ext) {
    size_t n = std::char_traits<char>::length(ext);
    if (path.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = path[path.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ext[i]) return false;
    }
    return true;
}

// JPEG and TIFF pictures are told by their names, as the game finds them; every other
// picture by its first bytes.
int DecodeInto(DxDraw::DxImage& image, const std::string& name, const std::vector<uint8_t>& data) {
    std::unique_ptr<DxDraw::PackedDib> dib;
    if (HasExtension(name, ".jpg") || HasExtension(name, ".jpeg"))
        dib = DxDraw::LoadJpegToDib(data.data(), data.size());
    else if (HasExtension(name, ".tif") || HasExtension(name, ".tiff"))
        dib = DxDraw::LoadTiffToDib(data.data(), data.size());
    else return image.LoadFromMemory(data.data(), data.size());
    return dib ? image.LoadFromDib(*dib) : 0;
}

int Decode(const std::vector<std::string>& args) {
    std::vector<std::string> paths;
    int depth = 32;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--depth") {
            if (i + 1 >= args.size() || (args[i + 1] != "16" && args[i + 1] != "32"))
                return tool::Fail("--depth takes 16 or 32");
            depth = std::stoi(args[++i]);
        } else {
            paths.push_back(args[i]);
        }
    }
    if (paths.size() != 2) return tool::Fail(std::string("usage: ") + kUsage);
    const std::string& in = paths[0];
    const std::string& out = paths[1];
    std::vector<uint8_t> data;
    if (!tool::ReadInput(in, tool::kMaxPictureFileBytes, &data)) return 1;
    DxDraw::DxImage image(depth);
    if (data.empty() || !DecodeInto(image, in, data)) return tool::Fail("cannot decode '" + in + "'");
    // The writer replaces the file atomically: on failure nothing of ours is left and
    // whatever was there before stays.
    std::u16string outPath = platform::Utf8ToUtf16(out);
    if (!image.SaveBmp32(outPath.c_str())) return tool::Fail(tool::CannotWrite(out));
    return 0;
}

int ImageMain(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "decode") return Decode(std::vector<std::string>(args.begin() + 1, args.end()));
    return tool::Fail(std::string("usage: ") + kUsage);
}

VELM_TOOL_GROUP(image, "image", "decode pictures with the engine's loaders", kUsage, ImageMain);

}  // namespace
