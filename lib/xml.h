// The engine's small XML reader for "config.xml": an event parser over a character
// source (XmlParser, XmlCallbacks), a Shift-JIS source in memory, and the tree builder
// behind LoadXmlFromMemory, whose XmlNode tree the application queries by name.
// A subset of XML: elements, attributes, text, CDATA, comments, processing instructions
// and a DOCTYPE internal subset declaring general entities. Failure is a null result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace XML {

// A source of UTF-16 units.
class IReader {
public:
    virtual ~IReader() = default;
    // The next unit of the input; 0 at its end (and ever after).
    virtual char16_t GetChar() = 0;
};

}  // namespace XML

// Shift-JIS bytes in memory (not copied; they must outlive the reader). A lead byte and
// its trail byte make one unit (a pair without a character becomes U+30FB); a lead byte
// that is the last byte ends the input; half-width katakana 0xA1-0xDF become
// U+FF61-U+FF9F; other bytes below 0x80 are themselves (so the parser takes a NUL byte
// for the end of the input).
class CMemoryReaderSJIS : public XML::IReader {
public:
    CMemoryReaderSJIS(const void* data, uint32_t size);
    char16_t GetChar() override;

private:
    const uint8_t* m_pCursor;
    uint32_t m_nLeft;
};

// One attribute, or one entity of the parser's table.
struct XmlAttribute {
    std::u16string name;
    std::u16string value;
};
using XmlAttributeList = std::vector<XmlAttribute>;

class XmlNode {
public:
    enum : int32_t { kElement = 0, kText = 1 };

    XmlNode(XmlNode* parent, int32_t type) : m_pParent(parent), m_nType(type) {}
    // Deletes the subtree without recursion, so a deep document cannot exhaust the stack.
    ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    // The first direct child with exactly this name, else null.
    XmlNode* FindChild(const std::u16string& name) const;
    // All direct children with this name, in document order.
    std::vector<XmlNode*> FindChildren(const std::u16string& name) const;
    // The first attribute with this name, else null.
    const XmlAttribute* FindAttribute(const std::u16string& name) const;
    // The texts of the direct text children, joined in order.
    std::u16string GetText() const;

    XmlNode* m_pParent;                                 // null for the root
    int32_t m_nType;                                    // kElement or kText
    std::u16string m_strName;                           // empty for text nodes
    XmlAttributeList m_vAttributes;                     // document order, duplicate names kept
    std::vector<std::unique_ptr<XmlNode>> m_vChildren;  // elements and texts mixed, owned
    std::u16string m_strText;                           // empty for elements
};

class XmlParser;

// The parser's events. Each receives the parser and the caller's context and returns
// true to go on; a null callback counts as true.
struct XmlCallbacks {
    bool (*StartDocument)(XmlParser* parser, void* context);
    bool (*Text)(XmlParser* parser, void* context, const std::u16string& text);
    bool (*StartElement)(XmlParser* parser, void* context, const std::u16string& name,
                         const XmlAttributeList& attributes);
    bool (*EndElement)(XmlParser* parser, void* context, const std::u16string& name);
    // A comment or processing instruction, delimiters included.
    bool (*Comment)(XmlParser* parser, void* context, const std::u16string& text);
};

enum : int {
    XML_OK = 0,
    XML_STOPPED = 1,  // a callback returned false
    XML_SYNTAX = 2,   // a syntax error, or entities expanding beyond kXmlMaxExpansion
};
// Flag bit 0: text lines are trimmed of blanks and joined by one LF.
enum : int { XML_TRIM_TEXT = 1 };

// Units that entity references may add to one document, in definitions and in content
// together. Entities expand where they are defined, so nested definitions double with
// every level; a config file needs a few hundred units.
constexpr size_t kXmlMaxExpansion = size_t(1) << 22;

class XmlParser {
public:
    // Parses the reader's units to their end: XML_OK, XML_STOPPED or XML_SYNTAX. Each call
    // starts with only the five predefined entities.
    int Parse(XML::IReader* reader, const XmlCallbacks& callbacks, void* context, int flags);

    // Adds an entity unless the name is taken (the first definition wins).
    void AddEntity(const std::u16string& name, const std::u16string& value);
    // The value of an entity; "?" for a name not in the table (character references too).
    std::u16string LookupEntity(const std::u16string& name) const;

private:
    struct Abort {
        int result;
    };

    char16_t GetChar();
    void UnGetChar(char16_t c) { m_vPutBack.push_back(c); }
    void SkipBlanks();
    std::u16string ReadName();
    // After "&": the value of the reference up to ";", counted against the expansion bound.
    std::u16string ReadReference();
    std::u16string ReadQuoted(char16_t quote);
    void Expect(char16_t c);
    [[noreturn]] void SyntaxError();
    void Call(bool goOn);

    bool ParseContent();
    void EndLine(std::u16string& line, bool lineFeed);
    // The line without leading and trailing tabs, LFs and spaces.
    static std::u16string TrimText(const std::u16string& line);
    void ParseTag();
    void ParseProcessingInstruction();
    void ParseComment();
    void ParseCData();
    void ParseInternalSubset();
    void ParseEndTag();
    void ParseStartTag();

    XML::IReader* m_pReader = nullptr;
    const XmlCallbacks* m_pCallbacks = nullptr;
    void* m_pContext = nullptr;
    int m_nFlags = 0;
    int m_nDepth = 0;
    bool m_bSeenStartTag = false;
    size_t m_nExpanded = 0;
    std::u16string m_strPending;
    std::vector<char16_t> m_vPutBack;
    std::unordered_map<std::u16string, std::u16string> m_mapEntities;
};

// The tree-building callbacks' context: the open elements and the root.
class XmlTreeBuilder {
public:
    static bool OnStartElement(XmlParser* parser, void* context, const std::u16string& name,
                               const XmlAttributeList& attributes);
    static bool OnText(XmlParser* parser, void* context, const std::u16string& text);
    static bool OnEndElement(XmlParser* parser, void* context, const std::u16string& name);

    std::vector<XmlNode*> m_vStack;
    std::unique_ptr<XmlNode> m_pRoot;
};

// The callbacks that accept an event and do nothing.
bool XmlAccept(XmlParser* parser, void* context);
bool XmlAccept(XmlParser* parser, void* context, const std::u16string& text);

// Parses Shift-JIS data into a tree; the root element, or null on a syntax error or
// when the document holds no element. Flags: XML_TRIM_TEXT.
std::unique_ptr<XmlNode> LoadXmlFromMemory(const void* data, uint32_t size, int flags);
