// The XML reader over arbitrary bytes, with and without trimming, and the tree's queries.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "lib/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    for (int flags = 0; flags <= 1; ++flags) {
        std::unique_ptr<XmlNode> root = LoadXmlFromMemory(data, static_cast<uint32_t>(size), flags);
        if (!root) continue;
        root->GetText();
        for (XmlNode* child : root->FindChildren(u"system")) child->FindAttribute(u"name");
    }
    return 0;
}
