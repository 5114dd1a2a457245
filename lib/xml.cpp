// The XML reader: the Shift-JIS source, the event parser in its three modes (content,
// tag, internal subset) and the tree builder.
#include "lib/xml.h"

#include "lib/misc.h"
#include "platform/text.h"

namespace {

bool IsBlank(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

// Hyphens and full stops end a name here, unlike in full XML.
bool IsNameUnit(char16_t c) {
    // Units from 256 up are accepted as a group, which admits Japanese names. A digit may also
    // come first in a name.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u':' ||
           c >= 256;
}

// What text lines are trimmed of: tab, LF and space (not CR).
bool IsTrimmed(char16_t c) { return c == u'\t' || c == u'\n' || c == u' '; }

// Decides whether a line is kept when XML_TRIM_TEXT is not set. A CR counts as content here.
bool HoldsNonBlank(const std::u16string& line) {
    for (char16_t c : line)
        if (!IsTrimmed(c)) return true;
    return false;
}

// One unit of a Shift-JIS text of a byte or two, as the code page converts it.
char16_t ConvertSjis(const uint8_t* bytes, int count) {
    // There is room for more than one unit so that a longer result shows up in n. Anything but
    // exactly one unit becomes the replacement character, since GetChar has to return one unit per
    // character.
    char16_t units[4];
    int n = SjisToWide(units, 4, reinterpret_cast<const char*>(bytes), count);
    return n == 1 ? units[0] : platform::kSjisReplacement;
}

}  // namespace

// The bytes are read in place and not copied, so they must outlive the reader. Null data counts as
// empty whatever the size says.
CMemoryReaderSJIS::CMemoryReaderSJIS(const void* data, uint32_t size)
    : m_pCursor(static_cast<const uint8_t*>(data)), m_nLeft(data ? size : 0) {}

// Returns 0 at the end of the input and again on later calls. The parser takes 0 as the end, so a
// zero byte in the data also ends a document.
char16_t CMemoryReaderSJIS::GetChar() {
    if (m_nLeft == 0) return 0;
    uint8_t b = *m_pCursor;
    if (platform::IsSjisLeadByte(b)) {
        if (m_nLeft < 2) {  // a lead byte cut off at the end ends the input
            m_nLeft = 0;
            return 0;
        }
        char16_t unit = ConvertSjis(m_pCursor, 2);
        m_pCursor += 2;
        m_nLeft -= 2;
        return unit;
    }
    ++m_pCursor;
    --m_nLeft;
    if (b < 0x80) return b;
    // The range maps in order: 0xB1 gives 0xFF61 + 0x10 = 0xFF71.
    if (b >= 0xA1 && b <= 0xDF) return static_cast<char16_t>(0xFF61 + (b - 0xA1));  // half-width katakana
    return ConvertSjis(&b, 1);                                                      // 0x80, 0xA0, 0xFD-0xFF
}

// Takes the subtree apart with a list instead of letting each node destroy its children. Recursion
// would need stack for each level of nesting, and a deeply nested document could exhaust it.
XmlNode::~XmlNode() {
    std::vector<std::unique_ptr<XmlNode>> pending;
    pending.swap(m_vChildren);
    while (!pending.empty()) {
        std::unique_ptr<XmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<XmlNode>& child : node->m_vChildren) pending.push_back(std::move(child));
        // Moving the children out leaves null pointers behind. The node is destroyed at the end of
        // this pass, and its own destructor would follow those nulls if they were still in the
        // vector.
        node->m_vChildren.clear();
    }
}

// Looks at direct children only and returns the first match in document order. The tree keeps
// ownership, so the pointer is good only while the node lives.
XmlNode* XmlNode::FindChild(const std::u16string& name) const {
    for (const std::unique_ptr<XmlNode>& child : m_vChildren)
        if (child->m_strName == name) return child.get();
    return nullptr;
}

std::vector<XmlNode*> XmlNode::FindChildren(const std::u16string& name) const {
    std::vector<XmlNode*> found;
    for (const std::unique_ptr<XmlNode>& child : m_vChildren)
        if (child->m_strName == name) found.push_back(child.get());
    return found;
}

// The result points into the attribute vector, so changing that vector can invalidate it. If a
// name occurs twice, the first one is found.
const XmlAttribute* XmlNode::FindAttribute(const std::u16string& name) const {
    for (const XmlAttribute& attribute : m_vAttributes)
        if (attribute.name == name) return &attribute;
    return nullptr;
}

// Joins the direct text children with nothing between them and leaves out the text of nested
// elements: "<a>x<b>y</b>z</a>" gives "xz" for a.
std::u16string XmlNode::GetText() const {
    std::u16string text;
    for (const std::unique_ptr<XmlNode>& child : m_vChildren)
        if (child->m_nType == kText) text += child->m_strText;
    return text;
}

// --- the parser ---

int XmlParser::Parse(XML::IReader* reader, const XmlCallbacks& callbacks, void* context, int flags) {
    // The reader, callbacks and context are kept as plain pointers and must stay valid until Parse
    // returns. The state below is reset because an aborted run can leave put-back units, pending
    // text and entities behind.
    m_pReader = reader;
    m_pCallbacks = &callbacks;
    m_pContext = context;
    m_nFlags = flags;
    m_nDepth = 0;
    m_bSeenStartTag = false;
    m_nExpanded = 0;
    m_strPending.clear();
    m_vPutBack.clear();
    m_mapEntities.clear();
    static const XmlAttribute kPredefined[] = {
        {u"lt", u"<"}, {u"gt", u">"}, {u"amp", u"&"}, {u"quot", u"\""}, {u"apos", u"'"},
    };
    // These go in before the document is read, and AddEntity does not replace an entry, so a
    // document cannot redefine them.
    for (const XmlAttribute& entity : kPredefined) AddEntity(entity.name, entity.value);
    try {
        // A callback that is null is skipped and counts as a wish to go on. The call stands inside
        // the try block because a refusal is thrown as an Abort.
        Call(!callbacks.StartDocument || callbacks.StartDocument(this, context));
        while (ParseContent()) {}
        // The input ended; every element must have been closed.
        return m_nDepth == 0 ? XML_OK : XML_SYNTAX;
    } catch (const Abort& abort) {
        return abort.result;
    }
}

void XmlParser::AddEntity(const std::u16string& name, const std::u16string& value) {
    // emplace leaves an existing entry alone, so the first declaration of a name holds.
    m_mapEntities.emplace(name, value);
}

std::u16string XmlParser::LookupEntity(const std::u16string& name) const {
    auto it = m_mapEntities.find(name);
    // An unknown name is no error and gives "?".
    return it == m_mapEntities.end() ? std::u16string(u"?") : it->second;
}

// Put-back units come first, the last one put back before the others. A CR LF pair arrives as a
// single LF, so line ends are counted once; a lone CR stays a CR.
char16_t XmlParser::GetChar() {
    if (!m_vPutBack.empty()) {
        char16_t c = m_vPutBack.back();
        m_vPutBack.pop_back();
        return c;
    }
    char16_t c = m_pReader->GetChar();
    if (c == u'\r') {
        char16_t next = m_pReader->GetChar();
        if (next == u'\n') return u'\n';
        // The unit after a lone CR has already been taken from the reader and would be lost if it
        // were not put back. This holds for the 0 at the end as well.
        UnGetChar(next);
    }
    return c;
}

void XmlParser::SkipBlanks() {
    char16_t c;
    while (IsBlank(c = GetChar())) {}
    // The unit that ended the run belongs to the caller, also when it is the 0 of the end.
    UnGetChar(c);
}

// Gives an empty string when the next unit cannot be in a name, so callers that need a name must
// test for it. Of "a-b" it reads "a" and leaves "-b".
std::u16string XmlParser::ReadName() {
    std::u16string name;
    char16_t c;
    while (IsNameUnit(c = GetChar())) name.push_back(c);
    UnGetChar(c);
    return name;
}

// Called after "&" has been read; the name runs to ";" or the end of the input. The value is
// returned as plain text and is not parsed again, so "&lt;b" gives the text "<b" and opens no tag.
std::u16string XmlParser::ReadReference() {
    std::u16string name;
    for (char16_t c = GetChar(); c != u';' && c != 0; c = GetChar()) name.push_back(c);
    std::u16string value = LookupEntity(name);
    // Adds up the replacement text of the whole document, not of one reference. Entity values may
    // refer to earlier entities, so ten references to a 10-unit entity make one of 100 units, ten
    // of those one of 1000, and a short document could otherwise fill the memory.
    m_nExpanded += value.size();
    if (m_nExpanded > kXmlMaxExpansion) SyntaxError();
    return value;
}

std::u16string XmlParser::ReadQuoted(char16_t quote) {
    std::u16string value;
    for (;;) {
        char16_t c = GetChar();
        // Only the quote that opened the value closes it, so the other kind may stand inside. A
        // tab, a line end or the end of the input closes it too and is consumed like the quote.
        if (c == quote || c == 0 || c == u'\t' || c == u'\n' || c == u'\r') return value;
        if (c == u'&') value += ReadReference();
        else value.push_back(c);
    }
}

void XmlParser::Expect(char16_t c) {
    if (GetChar() != c) SyntaxError();
}

// The exception leaves the nested parse functions at once; Parse catches it and returns its
// result.
void XmlParser::SyntaxError() { throw Abort{XML_SYNTAX}; }

void XmlParser::Call(bool goOn) {
    if (!goOn) throw Abort{XML_STOPPED};
}

// Content mode: collects lines of text up to the next tag, which it reads; false at the
// end of the input.
bool XmlParser::ParseContent() {
    std::u16string line;
    for (;;) {
        char16_t c = GetChar();
        switch (c) {
        // Text still collected at this point is not delivered, as only a following "<" hands text
        // over.
        case 0: return false;
        case u'&': line += ReadReference(); break;
        case u'\n': EndLine(line, true); break;
        case u'<':
            EndLine(line, false);
            // Text before the first start tag is never delivered.
            if (m_bSeenStartTag && !m_strPending.empty())
                Call(!m_pCallbacks->Text || m_pCallbacks->Text(this, m_pContext, m_strPending));
            m_strPending.clear();
            // The depth goes up for each "<", and the tag's own function corrects it: a start tag
            // leaves it, an end tag takes off 2, the rest take off 1. "<a><b/></a>" runs 1, 2, 1,
            // 2, 0, so 0 at the end means that each element was closed.
            ++m_nDepth;
            ParseTag();
            return true;
        default: line.push_back(c);
        }
    }
}

std::u16string XmlParser::TrimText(const std::u16string& line) {
    size_t first = 0, last = line.size();
    while (first < last && IsTrimmed(line[first])) ++first;
    while (last > first && IsTrimmed(line[last - 1])) --last;
    return line.substr(first, last - first);
}

// Adds one line to the pending text and empties it for the caller. For the lines "  a ", "" and "
// b", trimming gives "a" and "b" joined by a line feed; without trimming the blanks stay and only
// the empty line is dropped, along with its line feed.
void XmlParser::EndLine(std::u16string& line, bool lineFeed) {
    if (m_nFlags & XML_TRIM_TEXT) {
        std::u16string trimmed = TrimText(line);
        if (!trimmed.empty()) {
            // The separator is put before a line and not after it, so trimmed text does not end in
            // a line feed.
            if (!m_strPending.empty()) m_strPending.push_back(u'\n');
            m_strPending += trimmed;
        }
    } else if (HoldsNonBlank(line)) {
        m_strPending += line;
        if (lineFeed) m_strPending.push_back(u'\n');
    }
    line.clear();
}

// Tag mode: after "<".
void XmlParser::ParseTag() {
    char16_t c = GetChar();
    if (c == u'?') return ParseProcessingInstruction();
    if (c == u'/') return ParseEndTag();
    if (c == 0) SyntaxError();
    if (c != u'!') {
        UnGetChar(c);
        return ParseStartTag();
    }
    c = GetChar();
    if (c == u'-') {
        Expect(u'-');
        return ParseComment();
    }
    if (c == u'[') {
        if (ReadName() != u"CDATA") SyntaxError();
        Expect(u'[');
        return ParseCData();
    }
    // This unit may be the first letter of DOCTYPE, so it goes back for ReadName.
    UnGetChar(c);
    // Only a DOCTYPE with an internal subset is a declaration this reader knows.
    if (ReadName() != u"DOCTYPE") SyntaxError();
    SkipBlanks();
    // The document type's name is skipped and not compared with the root element.
    ReadName();
    SkipBlanks();
    Expect(u'[');
    ParseInternalSubset();
}

void XmlParser::ParseProcessingInstruction() {
    std::u16string text = u"<?";
    // The first ">" ends the instruction. It goes to the Comment callback with its delimiters, so
    // a receiver can tell it from a comment by the leading "<?".
    for (char16_t c = 0; c != u'>';) {
        if ((c = GetChar()) == 0) SyntaxError();
        text.push_back(c);
    }
    Call(!m_pCallbacks->Comment || m_pCallbacks->Comment(this, m_pContext, text));
    --m_nDepth;
}

void XmlParser::ParseComment() {
    std::u16string text = u"<!--";
    // The closing "-->" must follow the opening "<!--": "<!-->" is not a whole comment.
    while (text.size() < 7 || text.compare(text.size() - 3, 3, u"-->") != 0) {
        char16_t c = GetChar();
        if (c == 0) SyntaxError();
        text.push_back(c);
    }
    Call(!m_pCallbacks->Comment || m_pCallbacks->Comment(this, m_pContext, text));
    --m_nDepth;
}

void XmlParser::ParseCData() {
    std::u16string text;
    // Brackets are held back until the next unit shows whether they close the section. In "a]]]>"
    // three are counted at ">", two belong to the end mark and one is kept, giving "a]"; in "x]y"
    // the bracket is written back before the y.
    size_t brackets = 0;  // closing brackets read and not yet kept
    for (;;) {
        char16_t c = GetChar();
        if (c == 0) SyntaxError();
        if (c == u']') {
            ++brackets;
            continue;
        }
        if (c == u'>' && brackets >= 2) {
            text.append(brackets - 2, u']');
            break;
        }
        text.append(brackets, u']');
        brackets = 0;
        if (c == u'&') text += ReadReference();
        else text.push_back(c);
    }
    // A section is a Text call of its own: it is not trimmed, not joined to the text around it,
    // and delivered even when empty.
    Call(!m_pCallbacks->Text || m_pCallbacks->Text(this, m_pContext, text));
    --m_nDepth;
}

// Reads entity declarations and comments up to "]>". The depth drops by the one that the DOCTYPE's
// "<" added.
void XmlParser::ParseInternalSubset() {
    for (;;) {
        SkipBlanks();
        char16_t c = GetChar();
        if (c == u']') {
            SkipBlanks();
            Expect(u'>');
            --m_nDepth;
            return;
        }
        if (c != u'<') SyntaxError();
        Expect(u'!');
        c = GetChar();
        if (c == u'-') {  // a comment, skipped to the next ">"
            while ((c = GetChar()) != u'>')
                if (c == 0) SyntaxError();
            continue;
        }
        UnGetChar(c);
        if (ReadName() != u"ENTITY") SyntaxError();
        SkipBlanks();
        std::u16string name = ReadName();
        SkipBlanks();
        char16_t quote = GetChar();
        if (quote != u'"' && quote != u'\'') SyntaxError();
        // References in the value are expanded now, so it can use only entities known before this
        // declaration, and later use of the entity needs no second expansion.
        std::u16string value = ReadQuoted(quote);
        SkipBlanks();
        Expect(u'>');
        AddEntity(name, value);
    }
}

void XmlParser::ParseEndTag() {
    SkipBlanks();
    std::u16string name = ReadName();
    if (name.empty() || GetChar() != u'>') SyntaxError();
    // Names are not matched against the open element, but there must be one.
    if (m_nDepth < 2) SyntaxError();
    Call(!m_pCallbacks->EndElement || m_pCallbacks->EndElement(this, m_pContext, name));
    // One for this tag and one for the element it closes.
    m_nDepth -= 2;
}

// Collects the attributes in document order, repeated names included, and reports the element once
// the tag is complete.
void XmlParser::ParseStartTag() {
    SkipBlanks();
    std::u16string name = ReadName();
    if (name.empty()) SyntaxError();
    XmlAttributeList attributes;
    for (;;) {
        SkipBlanks();
        char16_t c = GetChar();
        if (c == 0) SyntaxError();
        if (c == u'>' || c == u'/') {
            if (c == u'/') Expect(u'>');
            // From here on ParseContent delivers text; before the first start tag it discards it.
            m_bSeenStartTag = true;
            Call(!m_pCallbacks->StartElement || m_pCallbacks->StartElement(this, m_pContext, name, attributes));
            // "<a/>" is reported as a start and an end, so receivers need no special case for it,
            // and the level that stayed open for a start tag is closed at once.
            if (c == u'/') {
                Call(!m_pCallbacks->EndElement || m_pCallbacks->EndElement(this, m_pContext, name));
                --m_nDepth;
            }
            return;
        }
        if (!IsNameUnit(c)) continue;  // anything else inside a tag is skipped
        // The unit is the first of the attribute's name, which ReadName must see again.
        UnGetChar(c);
        XmlAttribute attribute;
        attribute.name = ReadName();
        SkipBlanks();
        Expect(u'=');
        SkipBlanks();
        char16_t quote = GetChar();
        if (quote != u'"' && quote != u'\'') SyntaxError();
        attribute.value = ReadQuoted(quote);
        attributes.push_back(std::move(attribute));
    }
}

// --- the tree builder ---

bool XmlTreeBuilder::OnStartElement(XmlParser*, void* context, const std::u16string& name,
                                    const XmlAttributeList& attributes) {
    XmlTreeBuilder* builder = static_cast<XmlTreeBuilder*>(context);
    // The stack holds plain pointers to the open elements, innermost last. The nodes themselves
    // belong to their parent's child list or to m_pRoot.
    XmlNode* parent = builder->m_vStack.empty() ? nullptr : builder->m_vStack.back();
    auto node = std::make_unique<XmlNode>(parent, XmlNode::kElement);
    node->m_strName = name;
    node->m_vAttributes = attributes;
    // Taken before the move below, which leaves node null.
    XmlNode* raw = node.get();
    if (parent) parent->m_vChildren.push_back(std::move(node));
    else builder->m_pRoot = std::move(node);  // a second top-level element replaces the first
    builder->m_vStack.push_back(raw);
    return true;
}

bool XmlTreeBuilder::OnText(XmlParser*, void* context, const std::u16string& text) {
    XmlTreeBuilder* builder = static_cast<XmlTreeBuilder*>(context);
    if (builder->m_vStack.empty()) return true;  // text outside every element is dropped
    XmlNode* parent = builder->m_vStack.back();
    auto node = std::make_unique<XmlNode>(parent, XmlNode::kText);
    node->m_strText = text;
    parent->m_vChildren.push_back(std::move(node));
    return true;
}

bool XmlTreeBuilder::OnEndElement(XmlParser*, void* context, const std::u16string&) {
    XmlTreeBuilder* builder = static_cast<XmlTreeBuilder*>(context);
    // Closes the innermost open element whatever name the end tag carries, since the parser does
    // not compare names either.
    if (!builder->m_vStack.empty()) builder->m_vStack.pop_back();
    return true;
}

// These two fill the callback places the tree has no use for; returning true keeps the parser
// going.
bool XmlAccept(XmlParser*, void*) { return true; }
bool XmlAccept(XmlParser*, void*, const std::u16string&) { return true; }

// Returns null when parsing fails, and the part of the tree built so far goes with the builder. An
// input without an element parses without error and also gives null. The nodes hold their own
// strings, so data may be freed after the call.
std::unique_ptr<XmlNode> LoadXmlFromMemory(const void* data, uint32_t size, int flags) {
    CMemoryReaderSJIS reader(data, size);
    XmlTreeBuilder builder;
    XmlCallbacks callbacks = {XmlAccept, XmlTreeBuilder::OnText, XmlTreeBuilder::OnStartElement,
                              XmlTreeBuilder::OnEndElement, XmlAccept};
    XmlParser parser;
    if (parser.Parse(&reader, callbacks, &builder, flags) != XML_OK) return nullptr;
    // The root is a member of builder, which a return would not move by itself.
    return std::move(builder.m_pRoot);
}
