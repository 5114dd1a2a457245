// velm-tool xml: prints the tree the engine's XML reader makes of a Shift-JIS file, the
// way the game reads config.xml (lines trimmed).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/xml.h"
#include "platform/text.h"
#include "tools/tool.h"

namespace {

// Attribute values and texts in double quotes, with \\ \" \n \r \t.
std::string Quoted(const std::u16string& text) {
    std::string out = "\"";
    for (char c : platform::Utf16ToUtf8(text)) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

std::string NodeLine(const XmlNode& node) {
    if (node.m_nType == XmlNode::kText) return Quoted(node.m_strText);
    std::string line = "<" + platform::Utf16ToUtf8(node.m_strName);
    for (const XmlAttribute& attribute : node.m_vAttributes)
        line += " " + platform::Utf16ToUtf8(attribute.name) + "=" + Quoted(attribute.value);
    return line + ">";
}

// One node a line, children two spaces deeper; an explicit stack, as documents nest
// without limit.
void PrintTree(const XmlNode& root) {
    std::vector<std::pair<const XmlNode*, size_t>> stack = {{&root, 0}};
    while (!stack.empty()) {
        const XmlNode* node = stack.back().first;
        size_t depth = stack.back().second;
        stack.pop_back();
        std::string line = std::string(depth * 2, ' ') + NodeLine(*node) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        for (size_t i = node->m_vChildren.size(); i-- > 0;) stack.push_back({node->m_vChildren[i].get(), depth + 1});
    }
}

int Dump(const std::string& path) {
    std::vector<uint8_t> data;
    if (!tool::ReadInput(path, tool::kMaxTextFileBytes, &data)) return 1;
    std::unique_ptr<XmlNode> root = LoadXmlFromMemory(data.data(), static_cast<uint32_t>(data.size()), XML_TRIM_TEXT);
    if (!root) {
        std::fprintf(stderr, "xml: no document\n");
        return 1;
    }
    PrintTree(*root);
    return 0;
}

int XmlMain(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
    return tool::Fail("usage: velm-tool xml dump FILE");
}

}  // namespace

VELM_TOOL_GROUP(xml, "xml", "read XML the way the game reads config.xml",
                "velm-tool xml dump FILE   print the tree of a Shift-JIS XML file\n", XmlMain);
