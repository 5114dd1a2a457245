#include "lib/xml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/tool_run.h"

namespace {

// A document written as UTF-8 here and handed to the reader as Shift-JIS.
std::string Sjis(const std::string& utf8) { return platform::Utf16ToSjis(platform::Utf8ToUtf16(utf8)); }

std::unique_ptr<XmlNode> Load(const std::string& sjis, int flags = XML_TRIM_TEXT) {
    return LoadXmlFromMemory(sjis.data(), static_cast<uint32_t>(sjis.size()), flags);
}

std::u16string U(const std::string& utf8) { return platform::Utf8ToUtf16(utf8); }

// A config file of the kind the game ships, with Japanese text, a comment, a processing
// instruction, entities and the usual nesting.
const char kConfig[] =
    "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
    "<!-- 夏空の約束 設定 -->\r\n"
    "<!DOCTYPE config [\r\n"
    "  <!ENTITY studio \"ｽﾀｼﾞｵ夏空\">\r\n"
    "]>\r\n"
    "<config>\r\n"
    "  <system>\r\n"
    "    <name first=\"高瀬\" last='悠斗'/>\r\n"
    "    <title menu=\"520,300\"/>\r\n"
    "    <ending credit=\"12\"/>\r\n"
    "    <bgm mode=\"title\" name=\"BGM01\"/>\r\n"
    "    <bgm mode=\"cgmode\" name=\"BGM12\"/>\r\n"
    "    <chr>\r\n"
    "      <pos name=\"a\" x=\"-40\"/>\r\n"
    "      <pos name=\"*\" x=\"400\"/>\r\n"
    "    </chr>\r\n"
    "    <backlog><face chr=\"HARUKA\" number=\"0\"/></backlog>\r\n"
    "  </system>\r\n"
    "  <cgalbum width=\"140\" height=\"105\" thumbsize=\"150,115\" exit=\"680,540,100,40,0,600,100,600\">\r\n"
    "    <page>\r\n"
    "      <cg pos=\"40,60\" flag=\"EV01A\">EV01A,EV01B,EV01C</cg>\r\n"
    "      <cg pos=\"190,60\" flag=\"EV02A\">\r\n"
    "        EV02A,\r\n"
    "        EV02B\r\n"
    "      </cg>\r\n"
    "    </page>\r\n"
    "  </cgalbum>\r\n"
    "  <sceneplay width=\"140\" height=\"105\">\r\n"
    "    <page><cg pos=\"40,60\" flag=\"SCENE01\">はじめての夏 &amp; &studio;</cg></page>\r\n"
    "  </sceneplay>\r\n"
    "</config>\r\n";

TEST(XmlReader, ReadsAConfigFile) {
    std::unique_ptr<XmlNode> root = Load(Sjis(kConfig));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_strName, u"config");
    EXPECT_EQ(root->m_pParent, nullptr);
    XmlNode* system = root->FindChild(u"system");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->m_pParent, root.get());
    XmlNode* name = system->FindChild(u"name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->FindAttribute(u"first")->value, U("高瀬"));
    EXPECT_EQ(name->FindAttribute(u"last")->value, U("悠斗"));
    EXPECT_EQ(name->FindAttribute(u"middle"), nullptr);
    std::vector<XmlNode*> bgm = system->FindChildren(u"bgm");
    ASSERT_EQ(bgm.size(), 2u);
    EXPECT_EQ(bgm[1]->FindAttribute(u"name")->value, u"BGM12");
    EXPECT_EQ(system->FindChild(u"chr")->FindChildren(u"pos")[0]->FindAttribute(u"x")->value, u"-40");
    EXPECT_TRUE(system->FindChildren(u"nothing").empty());
    EXPECT_EQ(system->FindChild(u"Name"), nullptr);  // names are case-sensitive

    std::vector<XmlNode*> cgs = root->FindChild(u"cgalbum")->FindChild(u"page")->FindChildren(u"cg");
    ASSERT_EQ(cgs.size(), 2u);
    EXPECT_EQ(cgs[0]->GetText(), u"EV01A,EV01B,EV01C");
    EXPECT_EQ(cgs[1]->GetText(), u"EV02A,\nEV02B");  // CR LF read as LF, lines trimmed
    XmlNode* scene = root->FindChild(u"sceneplay")->FindChild(u"page")->FindChild(u"cg");
    // Half-width katakana keep their own code points.
    EXPECT_EQ(scene->GetText(), U("はじめての夏 & ｽﾀｼﾞｵ夏空"));
    EXPECT_EQ(scene->m_vChildren[0]->m_nType, XmlNode::kText);
    EXPECT_EQ(scene->m_vChildren[0]->m_strName, u"");
}

TEST(XmlReader, TrimsTextLinesWithFlagOneAndKeepsThemWithFlagZero) {
    const std::string doc = "<a>\n\n  \n  x  \n\n  y\n</a>";
    std::unique_ptr<XmlNode> trimmed = Load(doc, 1);
    ASSERT_NE(trimmed, nullptr);
    ASSERT_EQ(trimmed->m_vChildren.size(), 1u);
    EXPECT_EQ(trimmed->GetText(), u"x\ny");
    std::unique_ptr<XmlNode> kept = Load(doc, 0);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->m_vChildren.size(), 1u);
    EXPECT_EQ(kept->GetText(), u"  x  \n  y\n");
    // A line ended by "<" gets no LF; a lone CR stays a CR and is not trimmed.
    EXPECT_EQ(Load("<a> p \r q</a>", 0)->GetText(), u" p \r q");
    EXPECT_EQ(Load("<a> p \r</a>", 1)->GetText(), u"p \r");
}

TEST(XmlReader, AttributesQuotesAndReferences) {
    std::unique_ptr<XmlNode> a = Load("<a b='1' c=\"&lt;2\" b=\"dup\" d='say \"hi\"' e=\"it's\"/>");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_strName, u"a");
    EXPECT_TRUE(a->m_vChildren.empty());
    ASSERT_EQ(a->m_vAttributes.size(), 5u);
    EXPECT_EQ(a->m_vAttributes[0].name, u"b");
    EXPECT_EQ(a->m_vAttributes[0].value, u"1");
    EXPECT_EQ(a->m_vAttributes[1].value, u"<2");
    EXPECT_EQ(a->m_vAttributes[2].value, u"dup");
    EXPECT_EQ(a->FindAttribute(u"b")->value, u"1");  // the first of duplicates
    EXPECT_EQ(a->FindAttribute(u"d")->value, u"say \"hi\"");
    EXPECT_EQ(a->FindAttribute(u"e")->value, u"it's");

    // A tab or line feed ends a value (the closing quote is then a stray unit); stray
    // units in a tag are skipped; blanks around "=".
    std::unique_ptr<XmlNode> b = Load("<b x = \"1\t\" ,; y=\"q\n\" ,w='3'>t</b>");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->m_vAttributes.size(), 3u);
    EXPECT_EQ(b->m_vAttributes[0].value, u"1");
    EXPECT_EQ(b->m_vAttributes[1].name, u"y");
    EXPECT_EQ(b->m_vAttributes[1].value, u"q");
    EXPECT_EQ(b->m_vAttributes[2].name, u"w");
    // Hyphens end names: the attribute "data" of "data-x" has no "=".
    EXPECT_EQ(Load("<c data-x=\"1\"/>"), nullptr);
}

TEST(XmlReader, EntityReferences) {
    struct Case {
        const char* doc;
        const char16_t* text;
    };
    const Case cases[] = {
        {"<r>&nobody;</r>", u"?"},
        {"<r>&#65;&#x41;</r>", u"??"},
        {"<r>&lt;&gt;&amp;&quot;&apos;</r>", u"<>&\"'"},
        {"<!DOCTYPE r [<!ENTITY who \"World\"><!ENTITY who 'Moon'>]><r>Hello &who;</r>", u"Hello World"},
        // Predefined entities cannot be redefined; definitions may use earlier ones; a
        // comment in the subset is skipped.
        {"<!DOCTYPE r [ <!-- c --> <!ENTITY lt \"x\"> <!ENTITY a 'A'> <!ENTITY b \"&a;&a;&lt;\"> ]><r>&lt;&b;</r>",
         u"<AA<"},
        {"<r>&unterminated</r>", nullptr},  // the reference swallows the rest of the input
    };
    for (const Case& k : cases) {
        std::unique_ptr<XmlNode> r = Load(k.doc);
        if (!k.text) {
            EXPECT_EQ(r, nullptr) << k.doc;
            continue;
        }
        ASSERT_NE(r, nullptr) << k.doc;
        EXPECT_EQ(r->GetText(), k.text) << k.doc;
    }
}

TEST(XmlReader, StructureRules) {
    // Text before the first start tag is never delivered; text between top-level
    // elements has nowhere to go; a second top-level element becomes the root.
    std::unique_ptr<XmlNode> r = Load("lead<a>x<b/>y</a>between<c>z</c>");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_strName, u"c");
    EXPECT_EQ(r->GetText(), u"z");
    r = Load("lead<a>x<b/>y</a>");
    ASSERT_EQ(r->m_vChildren.size(), 3u);
    EXPECT_EQ(r->m_vChildren[0]->m_strText, u"x");
    EXPECT_EQ(r->m_vChildren[1]->m_strName, u"b");
    EXPECT_EQ(r->GetText(), u"xy");

    // End tags are not matched by name, only counted.
    r = Load("<a><b></a></b>");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_vChildren.size(), 1u);
    r = Load("<a></ a>");
    EXPECT_NE(r, nullptr);
    // CDATA: delivered at once and unchanged, brackets that do not end it kept,
    // references still replaced.
    r = Load("<a><![CDATA[1<2]]></a>");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetText(), u"1<2");
    r = Load("<a>p<![CDATA[ ]x]] &amp; ]]]>q</a>");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_vChildren.size(), 3u);
    EXPECT_EQ(r->GetText(), u"p ]x]] & ]q");
    // Comments and processing instructions leave no trace in the tree.
    r = Load("<?pi x?><a><!-- <b/> --><?pi?>t<!---->u</a>");
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->FindChildren(u"b").empty());
    EXPECT_EQ(r->GetText(), u"tu");
    EXPECT_EQ(Load("<!-- only a comment -->"), nullptr);
    EXPECT_EQ(Load(""), nullptr);
    EXPECT_EQ(LoadXmlFromMemory(nullptr, 10, 1), nullptr);
}

TEST(XmlReader, SyntaxErrorsGiveNull) {
    const char* cases[] = {
        "<a><b></a>",  // an element left open
        "<a></a >",    // a blank before ">" in an end tag
        "<a/></a>",    // an end tag with no open element
        "</a>",
        "<a></>",  // an end tag without a name
        "<>",
        "< >",
        "<a",
        "<a b>",    // no "="
        "<a b=1>",  // no quote
        "<a b='1'",
        "<a/ >",  // "/" not followed by ">"
        "<!-x-->",
        "<!--x",
        "<?pi",
        "<a><![CDATA[x]]</a>",
        "<a><![CDATAX[x]]></a>",
        "<!DOCTYPE r>",  // a DOCTYPE without a subset is not read
        "<!ELEMENT r>",
        "<!DOCTYPE r [<!ELEMENT x>]><r/>",
        "<!DOCTYPE r [ x ]><r/>",
        "<!DOCTYPE r [<!ENTITY x y>]><r/>",
        "<!DOCTYPE r [<!ENTITY x 'y'",
        "<!DOCTYPE r [] x><r/>",
        "<!DOCTYPE r [<!-- never closed",
    };
    for (const char* doc : cases) EXPECT_EQ(Load(doc), nullptr) << doc;
}

// The parser's events, one line each.
struct Recorder {
    std::vector<std::string> events;
    int stopAt = -1;  // the event number whose callback refuses

    static Recorder* Of(void* context) { return static_cast<Recorder*>(context); }
    bool Add(const std::string& e) {
        events.push_back(e);
        return static_cast<int>(events.size()) != stopAt;
    }
    static bool Start(XmlParser*, void* c) { return Of(c)->Add("start"); }
    static bool Text(XmlParser*, void* c, const std::u16string& t) {
        return Of(c)->Add("text " + platform::Utf16ToUtf8(t));
    }
    static bool Open(XmlParser*, void* c, const std::u16string& n, const XmlAttributeList& a) {
        std::string e = "<" + platform::Utf16ToUtf8(n);
        for (const XmlAttribute& at : a)
            e += " " + platform::Utf16ToUtf8(at.name) + "=" + platform::Utf16ToUtf8(at.value);
        return Of(c)->Add(e);
    }
    static bool Close(XmlParser*, void* c, const std::u16string& n) {
        return Of(c)->Add("/" + platform::Utf16ToUtf8(n));
    }
    static bool Comment(XmlParser*, void* c, const std::u16string& t) {
        return Of(c)->Add("comment " + platform::Utf16ToUtf8(t));
    }
};

int Parse(const std::string& doc, Recorder* recorder, const XmlCallbacks& callbacks, int flags = 1) {
    CMemoryReaderSJIS reader(doc.data(), static_cast<uint32_t>(doc.size()));
    XmlParser parser;
    return parser.Parse(&reader, callbacks, recorder, flags);
}

const XmlCallbacks kRecording = {Recorder::Start, Recorder::Text, Recorder::Open, Recorder::Close, Recorder::Comment};

TEST(XmlParser, DeliversEventsAndStopsWhenACallbackRefuses) {
    const std::string doc = "<?xml v?>x<a k='v'><!--c--><b/>t</ a>";
    Recorder all;
    EXPECT_EQ(Parse(doc, &all, kRecording), XML_OK);
    EXPECT_EQ(all.events, (std::vector<std::string>{"start", "comment <?xml v?>", "<a k=v", "comment <!--c-->", "<b",
                                                    "/b", "text t", "/a"}));
    for (int stop = 1; stop <= static_cast<int>(all.events.size()); ++stop) {
        Recorder r;
        r.stopAt = stop;
        EXPECT_EQ(Parse(doc, &r, kRecording), XML_STOPPED) << stop;
        EXPECT_EQ(r.events.size(), static_cast<size_t>(stop));
    }
    // Null callbacks count as true.
    Recorder none;
    EXPECT_EQ(Parse(doc, &none, XmlCallbacks{}), XML_OK);
    EXPECT_EQ(Parse("<a>", &none, XmlCallbacks{}), XML_SYNTAX);
}

TEST(XmlParser, EntityExpansionIsBounded) {
    // Each entity doubles the one before: 2^40 units if nothing stopped it.
    std::string doc = "<!DOCTYPE r [<!ENTITY e0 \"0123456789abcdef\">";
    for (int i = 1; i <= 36; ++i)
        doc +=
            "<!ENTITY e" + std::to_string(i) + " \"&e" + std::to_string(i - 1) + ";&e" + std::to_string(i - 1) + ";\">";
    doc += "]><r>&e36;</r>";
    Recorder r;
    EXPECT_EQ(Parse(doc, &r, kRecording), XML_SYNTAX);

    // Many references to a big (but allowed) entity in content are counted too.
    std::string big = "<!DOCTYPE r [<!ENTITY big \"" + std::string(60000, 'x') + "\">]><r>";
    for (int i = 0; i < 100; ++i) big += "&big;";
    big += "</r>";
    EXPECT_EQ(Parse(big, &r, kRecording), XML_SYNTAX);
    // Below the bound all is well.
    std::string fine = "<!DOCTYPE r [<!ENTITY e \"abc\">]><r>";
    for (int i = 0; i < 1000; ++i) fine += "&e;";
    fine += "</r>";
    EXPECT_EQ(Load(fine)->GetText().size(), 3000u);
}

TEST(CMemoryReaderSJIS, DecodesShiftJisUnitByUnit) {
    struct Case {
        std::string bytes;
        std::u16string units;
    };
    const Case cases[] = {
        {"a\x82\xa0z", u"aあz"},
        {"\xb1\xdf\xa1", u"ｱﾟ｡"},   // half-width katakana
        {"x\x82", u"x"},            // a lead byte cut off ends the input
        {"\x81\x20y", u"\u30FBy"},  // a pair with no character
        {std::string("p\0q", 3), std::u16string(u"p\0q", 3)},
    };
    for (const Case& k : cases) {
        CMemoryReaderSJIS reader(k.bytes.data(), static_cast<uint32_t>(k.bytes.size()));
        std::u16string got;
        for (size_t i = 0; i < k.units.size() + 2; ++i) got.push_back(reader.GetChar());
        EXPECT_EQ(got, k.units + std::u16string(2, u'\0'));
    }
}

TEST(XmlReader, DeepNestingParsesAndFreesWithoutRecursion) {
    const int depth = 200000;
    std::string doc;
    doc.reserve(depth * 8);
    for (int i = 0; i < depth; ++i) doc += "<a>";
    doc += "x";
    for (int i = 0; i < depth; ++i) doc += "</a>";
    std::unique_ptr<XmlNode> root = Load(doc);
    ASSERT_NE(root, nullptr);
    const XmlNode* node = root.get();
    int levels = 1;
    while (const XmlNode* child = node->FindChild(u"a")) {
        node = child;
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(node->GetText(), u"x");
}

// Damaged config files: every truncation, and bytes changed at random (a fixed seed).
// The reader must fail cleanly or succeed; the sanitizer build checks the memory side.
TEST(XmlReader, TruncatedAndMutatedConfigFiles) {
    const std::string full = Sjis(kConfig);
    const size_t end = full.rfind("</config>") + 9;
    for (size_t n = 0; n <= full.size(); ++n) {
        std::unique_ptr<XmlNode> root = Load(full.substr(0, n));
        EXPECT_EQ(root != nullptr, n >= end) << n;
    }
    uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    const char kSpecial[] = "<>/!?-[]&;='\"\r\n\t \x82\x81\xb1";
    for (int round = 0; round < 3000; ++round) {
        std::string doc = full;
        int edits = 1 + next() % 8;
        for (int e = 0; e < edits; ++e) {
            size_t at = next() % doc.size();
            switch (next() % 4) {
            case 0: doc[at] = static_cast<char>(next()); break;
            case 1: doc[at] = kSpecial[next() % (sizeof(kSpecial) - 1)]; break;
            case 2: doc.erase(at, 1 + next() % 16); break;
            default: doc.insert(at, 1, kSpecial[next() % (sizeof(kSpecial) - 1)]); break;
            }
            if (doc.empty()) doc = "<";
        }
        std::unique_ptr<XmlNode> root = Load(doc, round & 1);
        if (root) {
            EXPECT_FALSE(root->m_strName.empty());
        }
    }
}

// --- velm-tool xml dump ---

TEST(XmlTool, DumpPrintsTheTree) {
    ASSERT_TOOL_BUILT();
    struct Case {
        std::string doc;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {"<a b='1'><c>x</c></a>", 0, "<a b=\"1\">\n  <c>\n    \"x\"\n"},
        {Sjis("<r k=\"a\\b\" k='\"q\"' j=\"ｶﾅ\"><e/>\n  one\n  two\t!\n<![CDATA[c\r\n]]></r>"), 0,
         "<r k=\"a\\\\b\" k=\"\\\"q\\\"\" j=\"ｶﾅ\">\n  <e>\n  \"one\\ntwo\\t!\"\n  \"c\\n\"\n"},
        {"<a><b></a>", 1, "xml: no document\n"},
        {"<!-- nothing -->", 1, "xml: no document\n"},
    };
    std::string file = ::testing::TempDir() + "dump_test.xml";
    for (const Case& k : cases) {
        std::ofstream(file, std::ios::binary) << k.doc;
        std::string output;
        EXPECT_EQ(RunTool("xml dump " + file, &output), k.status) << k.doc;
        EXPECT_EQ(output, k.output) << k.doc;
    }
    std::string output;
    EXPECT_EQ(RunTool("xml dump " + ::testing::TempDir() + "no_such_file.xml", &output), 1);
}

}  // namespace
