// Compiling scripts: node shapes, line numbers and pages in the tool's dump format,
// compile errors with their records and debug lines, labels.
#include <string>

#include "script/script_error.h"
#include "script_fixture.h"

namespace {

// The script is a std::string because some cases hold NUL bytes, which a C string would end at.
struct ShapeCase {
    const char* name;
    std::string script;  // Shift-JIS
    const char* dump;    // UTF-8, the tool's format
};

std::string HeaderText(const std::string& body) { return std::string(1, '\0') + std::string(127, 'x') + body; }

class CompileShapes : public ScriptTest {};

TEST_F(CompileShapes, NodeDumps) {
    const ShapeCase cases[] = {
        {"text, empty line, jump", Sjis("あい\nうえ\n\n.JMP L1\n"),
         "3\tMESSAGE\t-\t0\tあい\\nうえ\n4\tPAGE\t-\t1\n5\tJMP\t-\t0\tL1\n5\tRETURN\t-\t0\n"},
        {"every kind of page-break line is one page", Sjis(".GRP A\n\n  \n// note\n＃見出し\n////c\n.GRP B\n"),
         "2\tGRP\t-\t0\tA\n7\tPAGE\t-\t1\n8\tGRP\t-\t0\tB\n8\tRETURN\t-\t0\n"},
        {"comment line between commands", Sjis(".GRP A\n//\n.GRP B\n"),
         "2\tGRP\t-\t0\tA\n3\tPAGE\t-\t1\n4\tGRP\t-\t0\tB\n4\tRETURN\t-\t0\n"},
        {"starts with a command", Sjis(".CHR c01\nあ\n"), "2\tCHR\t-\t0\tC01\n3\tMESSAGE\t-\t0\tあ\n3\tRETURN\t-\t0\n"},
        {"jump on line 7 is on line 8", Sjis("あ\n\n\n\n\n\n.JMP X\n"),
         "2\tMESSAGE\t-\t0\tあ\n7\tPAGE\t-\t1\n8\tJMP\t-\t0\tX\n8\tRETURN\t-\t0\n"},
        {"text at the very end", Sjis("\nあ"), "1\tPAGE\t-\t1\n2\tMESSAGE\t-\t0\tあ\n2\tRETURN\t-\t0\n"},
        {"pages are numbered in order", Sjis("\nあ\n\nい\n\n"),
         "2\tPAGE\t-\t1\n3\tMESSAGE\t-\t0\tあ\n4\tPAGE\t-\t2\n5\tMESSAGE\t-\t0\tい\n6\tPAGE\t-\t3\n6\tRETURN\t-\t0\n"},
        {"header skipped", HeaderText(".GRP A\n"), "2\tGRP\t-\t0\tA\n2\tRETURN\t-\t0\n"},
        {"header longer than the text", std::string("\0.GRP A\n", 8), "1\tRETURN\t-\t0\n"},
        {"empty text", "", "1\tRETURN\t-\t0\n"},
        {"operators and forms", Sjis(".PST a = 5\n.PST b + 2\n.PST b - 2\n.PJP a < 10 L\n.PJP 1 = b L\n.PJP a > b L\n"),
         "2\tPST\t=\t0\tA\t5\n3\tPST\t+\t0\tB\t2\n4\tPST\t-\t0\tB\t2\n5\tPJP\t<\t0\tA\t10\tL\n"
         "6\tPJP\t=\t0\t1\tB\tL\n7\tPJP\t>\t0\tA\tB\tL\n7\tRETURN\t-\t0\n"},
        {"optional and paired words", Sjis(".GRP a\n.GRP a b\n.END\n.END1 x\n.DOF\n.S2M\n"),
         "2\tGRP\t-\t0\tA\n3\tGRP\t-\t0\tA\tB\n4\tEND\t-\t0\n5\tEND1\t-\t0\tX\n6\tDOF\t-\t0\n7\tS2M\t-\t0\n7\tRETURN\t-\t0\n"},
        {"text arguments", Sjis(".SEL l1 はい\n.RMS あ\nい\n.CLM う\n@v001\n"),
         "2\tSEL\t-\t0\tL1\tはい\n4\tRMS\t-\t0\tあ\\nい\n5\tCLM\t-\t0\tう\n6\tVOI\t-\t0\tV001\n6\tRETURN\t-\t0\n"},
        {"escapes in arguments", Sjis("あ\\\tb\n"), "2\tMESSAGE\t-\t0\tあ\\\\\\tb\n2\tRETURN\t-\t0\n"},
        {"one-character resets", Sjis(".RST a\n.RSX 1\n"), "2\tRST\t-\t0\tA\n3\tRSX\t-\t0\t1\n3\tRETURN\t-\t0\n"},
    };
    for (const ShapeCase& c : cases) EXPECT_EQ(CompileDump(c.script), c.dump) << c.name;
}

// Variables come from the target of .PST, from either side of .PJP, and from .RSP and .DON. The
// numbers 10 and 5 make none, nor do E of .RST and F of .GRP, so six names remain of the eight
// words. Each starts at 0 under its upper-case name.
TEST_F(CompileShapes, CompileCreatesTheNamedVariables) {
    CompileDump(Sjis(".PST zed = 1\n.PJP hop < 10 L\n.PJP 5 = ant L\n.RSP C\n.DON D\n.RST E\n.GRP F\n.PST G + 1\n"));
    // Ordered by the hash of their first letters: G, H, Z, A, C, D.
    EXPECT_EQ(DumpVariables(LiveVariables()),
              "VAR\tG\t0\nVAR\tHOP\t0\nVAR\tZED\t0\nVAR\tANT\t0\nVAR\tC\t0\nVAR\tD\t0\n");
}

// The second text is added behind the RETURN of the first, which stays in the middle of the list.
// Lines start again with each text, so both GRP nodes show 3, while page numbers run on through
// the group: 1, then 2.
TEST_F(CompileShapes, CompilingAgainAppendsAndRenumbers) {
    TextScript::ScriptStateGroup group;
    CompileDump(group, Sjis("\n.GRP A\n"));
    EXPECT_EQ(CompileDump(group, Sjis("\n.GRP B\n")),
              "2\tPAGE\t-\t1\n3\tGRP\t-\t0\tA\n3\tRETURN\t-\t0\n2\tPAGE\t-\t2\n3\tGRP\t-\t0\tB\n3\tRETURN\t-\t0\n");
}

// An application's group that makes its own nodes, as the game does.
struct AppNode : TextScript::ScriptStateNode {
    // Just passes on to the following node. The test compiles and walks the list but doesn't run
    // it.
    TextScript::ScriptStateNode* Execute() override { return GetNext(); }
};
struct AppGroup : TextScript::ScriptStateGroup {
    TextScript::ScriptStateNode* CreateNode() override {
        ++made;
        AppNode* node = new AppNode;
        node->m_nLine = static_cast<uint16_t>(m_Reader.GetLine());
        return node;
    }
    int made = 0;
};

TEST_F(CompileShapes, EveryNodeComesFromCreateNode) {
    AppGroup group;
    std::string dump = CompileDump(group, Sjis("あ\n\n.GRP a\n"));
    EXPECT_EQ(dump, "2\tMESSAGE\t-\t0\tあ\n3\tPAGE\t-\t1\n4\tGRP\t-\t0\tA\n4\tRETURN\t-\t0\n");
    // MESSAGE, PAGE, GRP and the closing RETURN, which comes from the override as well.
    EXPECT_EQ(group.made, 4);
    // The count alone would not show that the nodes made are the ones linked into the list, so
    // each is checked for its type.
    for (TextScript::ScriptStateNode* n = group.GetHead(); n; n = n->GetNext())
        EXPECT_NE(dynamic_cast<AppNode*>(n), nullptr);
}

struct ErrorCase {
    const char* name;
    const char* script;  // UTF-8
    int line;
    const char* message;
    const char* debug;
};

TEST_F(ScriptTest, CompileErrors) {
    const ErrorCase cases[] = {
        {"unknown keyword", "あ\n\n.GRPX a\n", 3, "コマンド名が違います。",
         "test.txt(3): Compile Error: コマンド名が違います。\n"},
        {"command without a line end", "あ\n.JMP A", 2, "syntax error", "test.txt(2): syntax error\n"},
        {"sharp line without a line end", "＃x", 1, "syntax error", "test.txt(1): syntax error\n"},
        {"RST with two characters", ".RST ab\n", 2, "変数名は１文字にして下さい",
         "test.txt(2): 変数名は１文字にして下さい\n"},
        {"RSX with two characters", "\n.RSX 12\n", 3, "変数名は１文字にして下さい",
         "test.txt(3): 変数名は１文字にして下さい\n"},
        {"line starting with a comma", "\n,a\n", 2, "syntax error", "test.txt(2): syntax error\n"},
        {"stray half-width kana", "ｱ\n", 1, "syntax error", "test.txt(1): syntax error\n"},
        {"word at line start", "abc\n", 1, "syntax error", "test.txt(1): syntax error\n"},
        {"full stop at line end", "あ\n.\n", 3, "syntax error", "test.txt(3): syntax error\n"},
        {"wrong operator", ".PST a < 1\n", 1, "syntax error", "test.txt(1): syntax error\n"},
        {"missing argument", ".SEL l1\n", 2, "syntax error", "test.txt(2): syntax error\n"},
        {"extra argument", ".JMP a b\n", 1, "syntax error", "test.txt(1): syntax error\n"},
    };
    for (const ErrorCase& c : cases) {
        // The debug text is compared whole below, so what an earlier case left must go first.
        m_debug.clear();
        ExceptionHandle e = CompileError(Sjis(c.script));
        EXPECT_EQ(Utf8(e.Source), "test.txt") << c.name;
        EXPECT_EQ(e.Line, c.line) << c.name;
        EXPECT_EQ(Utf8(e.Message), c.message) << c.name;
        EXPECT_EQ(e.Type, kErrorTypeError) << c.name;
        EXPECT_EQ(e.Ptr, nullptr) << c.name;
        EXPECT_EQ(m_debug, c.debug) << c.name;
    }
}

TEST_F(ScriptTest, NodesMadeBeforeAnErrorStayInTheGroup) {
    TextScript::ScriptStateGroup group;
    std::string script = Sjis("あ\n\n,\n");
    EXPECT_THROW(group.CompileScript(script.data(), script.size(), u"x"), ExceptionHandle);
    EXPECT_EQ(DumpScriptNodes(group), "2\tMESSAGE\t-\t0\tあ\n3\tPAGE\t-\t0\n");
}

class Labels : public ScriptTest {
protected:
    TextScript::ScriptStateGroup m_group;
    // Gives the page number of the node FindLabel returns, or -1 for an unknown label, which
    // FindLabel reports by a null pointer and not by an exception. The node found is the page
    // break in front of the label, not the label itself.
    int PageOf(const char16_t* label) {
        TextScript::ScriptStateNode* node = m_group.FindLabel(label);
        if (!node) return -1;
        EXPECT_EQ(node->m_nType, SN_PAGE);
        return node->m_nPage;
    }
};

// The three labels stand behind pages 1, 2 and 3. Both spellings of "start" give 1, so the third
// label is hidden by the first.
TEST_F(Labels, FirstOfDuplicatesWinsIgnoringCase) {
    CompileDump(m_group, Sjis("\n.LAB start\n\n.LAB Other\n\n.LAB START\n"));
    EXPECT_EQ(PageOf(u"START"), 1);
    EXPECT_EQ(PageOf(u"start"), 1);
    EXPECT_EQ(PageOf(u"other"), 2);
    EXPECT_EQ(PageOf(u"NONE"), -1);
}

TEST_F(Labels, LabelWithoutPageBreakBeforeIt) {
    // Checked only when looked up: the later, well-placed label of the same name is
    // never reached.
    CompileDump(m_group, Sjis(".GRP a\n.LAB L\n\n.LAB L\n\n.LAB M\n"));
    EXPECT_EQ(PageOf(u"M"), 2);
    try {
        m_group.FindLabel(u"L");
        ADD_FAILURE() << "no error";
    } catch (const TextScript::ScriptError2& e) {
        EXPECT_EQ(e.line, 3);
        EXPECT_EQ(Utf8(e.text), "ラベルの直前にページ区切りがありません");
    }
}

// There is no node at all before this label, and the search must report that as a missing page
// break too.
TEST_F(Labels, LabelAsTheFirstNode) {
    CompileDump(m_group, Sjis(".LAB L\n"));
    EXPECT_THROW(m_group.FindLabel(u"L"), TextScript::ScriptError2);
}

}  // namespace
