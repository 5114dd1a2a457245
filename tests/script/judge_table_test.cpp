// The judge tables: reading "iv.txt" (fall-back lines, blocks, operators, errors) and
// choosing a jump by them.
#include <string>

#include "script/script_error.h"
#include "script/script_run.h"
#include "script_fixture.h"

namespace {

// Twenty fall-back lines naming FB0 .. FB19.
std::string FallBacks() {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "FB" + std::to_string(i) + "\n";
    return text;
}

// Tables and script go into the same group, because a jump finds a label in the tables and then
// looks it up among the compiled nodes.
class JudgeTables : public ScriptTest {
protected:
    std::string Load(const std::string& text) {
        m_group.LoadIvTables(text.data(), text.size(), u"iv.txt");
        return DumpIvTables(m_group);
    }
    // A script with a page break before every label it names.
    void CompileLabels(const char* labels) {
        std::string script;
        for (const char* p = labels; *p;) {
            const char* end = p;
            while (*end && *end != ' ') ++end;
            // The leading line end makes an empty line, which compiles to the page break a label
            // needs. "FB3 FB4" becomes an empty line, .LAB FB3, an empty line, .LAB FB4.
            script += "\n.LAB " + std::string(p, end) + "\n";
            // Steps over the blank, but stays on the closing NUL so that the loop ends there.
            p = *end ? end + 1 : end;
        }
        CompileDump(m_group, script);
    }
    // The label after the page node a key jumps to.
    std::string Jump(int key) {
        // The jump returns the page break, so the label is the node after it, and its first
        // argument is the name.
        TextScript::ScriptStateNode* page = m_group.JumpByJudgeTable(key);
        return Utf8(page->GetNext()->GetArgument(0));
    }

    TextScript::ScriptStateGroup m_group;
};

// A name starts after the blanks and ends at the first character that can't belong to it; the rest
// of the line is ignored. Lines without a name keep their place with an empty entry: the empty
// line is number 2, so "-no" is number 3. Places the text doesn't reach are filled up to 20 with
// empty names.
TEST_F(JudgeTables, FallBackLines) {
    std::string text = "  alpha  // first\n\tB_2@x rest\n\n-no\n//c\n";
    std::string dump = Load(text);
    std::string expected = "JUMP\t0\tALPHA\nJUMP\t1\tB_2@X\nJUMP\t2\t\nJUMP\t3\t\nJUMP\t4\t\n";
    for (int i = 5; i < 20; ++i) expected += "JUMP\t" + std::to_string(i) + "\t\n";
    EXPECT_EQ(dump, expected);
}

// An operator is read as two characters and kept as one: ">=" as "]", "<=" as "[", "<>" as "!". So
// "=12" is taken as "=1" and leaves the operand 2, and a single ">" or "<" is kept as 0. Empty and
// comment lines don't end a block, a condition may go on in the next line, and "#" without a
// number means key 0.
TEST_F(JudgeTables, BlocksAndOperators) {
    std::string text = FallBacks() +
                       "// the blocks\n"
                       "#3 first block\n"
                       "  good  // label\n"
                       "a == 1\n"
                       "b = 2\n"
                       "c >> d\n"
                       "\n"
                       "// between\n"
                       "e >= 5\n"
                       "f << 6\n"
                       "g <= 7\n"
                       "h <> 8\n"
                       "i > 9\n"
                       "#\n"
                       "\n"
                       "other\n"
                       "j =12\n"
                       "k < -3\n"
                       "l\n"
                       "= 4\n";
    std::string dump = Load(text);
    // Cuts off the twenty JUMP lines, which FallBackLines checks.
    EXPECT_EQ(dump.substr(dump.find("JUDGE")),
              "JUDGE\t3\tGOOD\tA = 1\tB = 2\tC > D\tE ] 5\tF < 6\tG [ 7\tH ! 8\tI 0 9\n"
              "JUDGE\t0\tOTHER\tJ = 2\tK 0 \tL = 4\n");
}

TEST_F(JudgeTables, FormatErrors) {
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* message = "書式が違います";
    };
    std::string nine = FallBacks() + "#1\nL\n";
    for (int i = 0; i < 9; ++i) nine += "V" + std::to_string(i) + " == 1\n";
    const Case cases[] = {
        {"text before the first block", FallBacks() + "\n\n  x\n", 23},
        {"a ninth condition", nine, 31},
        // It would wrap round to key 3.
        {"a key past the int range", FallBacks() + "#4294967299\nL\n", 21, "判定キーが範囲外です。[4294967299]"},
    };
    for (const Case& c : cases) {
        m_debug.clear();
        // A fresh group for each case, so that a table half read before an error can't reach the
        // next one.
        TextScript::ScriptStateGroup group;
        try {
            group.LoadIvTables(c.text.data(), c.text.size(), u"iv.txt");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ExceptionHandle& e) {
            EXPECT_EQ(Utf8(e.Source), "iv.txt") << c.name;
            EXPECT_EQ(e.Line, c.line) << c.name;
            EXPECT_EQ(Utf8(e.Message), c.message) << c.name;
            EXPECT_EQ(m_debug, "iv.txt(" + std::to_string(c.line) + "): Compile Error: " + c.message + "\n") << c.name;
        }
    }
}

TEST_F(JudgeTables, HeaderRuleAndShortText) {
    // The header is full of "#", which would open blocks if it were read as text. ONE must still
    // be the first fall-back line.
    std::string header = std::string(1, '\0') + std::string(127, '#');
    EXPECT_EQ(Load(header + "ONE\n").substr(0, 12), "JUMP\t0\tONE\nJ");
    TextScript::ScriptStateGroup group;
    // The length is given because the string starts with a NUL. Such a text, shorter than the
    // header it announces, counts as empty: twenty empty fall-backs and no block.
    std::string shortText("\0#", 2);
    EXPECT_NO_THROW(group.LoadIvTables(shortText.data(), shortText.size(), u"iv.txt"));
    EXPECT_EQ(group.m_JumpList.m_nCount, 20u);
    EXPECT_EQ(group.m_JudgeList.m_nCount, 0u);
}

TEST_F(JudgeTables, FirstHoldingBlockWinsElseFallBack) {
    Load(FallBacks() +
         "#3\nFIRST\nA == 1\nB >= 2\n"
         "#3\nSECOND\n"
         "#4\nFOURTH\nA <> 0\n");
    CompileLabels("FB3 FB4 FIRST SECOND FOURTH");
    EXPECT_EQ(Jump(3), "SECOND");
    EXPECT_EQ(Jump(4), "FB4");
    LiveVariables().Set(u"A", 1);
    EXPECT_EQ(Jump(3), "SECOND");
    LiveVariables().Set(u"B", 2);
    EXPECT_EQ(Jump(3), "FIRST");
    EXPECT_EQ(Jump(4), "FOURTH");
}

TEST_F(JudgeTables, OperatorsOnValues) {
    struct Case {
        const char* op;
        int a, b;
        bool holds;
    };
    // The last three pairs are not known as operators, and such a condition fails whatever the
    // values are: "> " with 5 and 0 is false, and so is "!=" with 0 and 1.
    const Case cases[] = {
        {"==", 1, 1, true},  {"==", 1, 2, false}, {"= ", 2, 2, true},  {">>", 3, 2, true},
        {">>", 2, 2, false}, {">=", 2, 2, true},  {">=", 1, 2, false}, {"<<", -1, 0, true},
        {"<<", 0, 0, false}, {"<=", 0, 0, true},  {"<=", 1, 0, false}, {"<>", 1, 0, true},
        {"<>", 0, 0, false}, {"> ", 5, 0, false}, {"< ", 0, 5, false}, {"!=", 0, 1, false},
    };
    for (const Case& c : cases) {
        TextScript::ScriptStateGroup group;
        std::string script = "\n.LAB YES\n\n.LAB FB0\n";
        group.CompileScript(script.data(), script.size(), u"s");
        std::string text = FallBacks() + "#0\nYES\nA " + c.op + " B\n";
        group.LoadIvTables(text.data(), text.size(), u"iv.txt");
        LiveVariables().Set(u"A", c.a);
        LiveVariables().Set(u"B", c.b);
        TextScript::ScriptStateNode* page = group.JumpByJudgeTable(0);
        // YES stands behind page 1 and FB0 behind page 2, so the page number tells whether the
        // block or the fall-back was taken.
        EXPECT_EQ(page->m_nPage == 1, c.holds) << c.op << " " << c.a << " " << c.b;
    }
}

// Key 2 has a block that holds, and its missing label is an error, not a reason to take FB2. Key 1
// has no block and fails at its fall-back label. Fall-backs exist for keys 0 to 19, so 20 and -1
// are out of range. The line is 0 in all four errors.
TEST_F(JudgeTables, JumpErrors) {
    Load(FallBacks() + "#2\nNOWHERE\n");
    CompileLabels("FB0");
    struct Case {
        int key;
        const char* text;
    };
    const Case cases[] = {
        {2, "ラベルが見つかりません。[NOWHERE]"},
        {1, "ラベルが見つかりません。[FB1]"},
        {20, "判定キーが範囲外です。[20]"},
        {-1, "判定キーが範囲外です。[-1]"},
    };
    for (const Case& c : cases) {
        try {
            m_group.JumpByJudgeTable(c.key);
            ADD_FAILURE() << c.key << ": no error";
        } catch (const TextScript::ScriptError2& e) {
            EXPECT_EQ(e.line, 0) << c.key;
            EXPECT_EQ(Utf8(e.text), c.text) << c.key;
        }
    }
    // The failed jumps leave the group usable.
    EXPECT_EQ(Jump(0), "FB0");
}

TEST_F(JudgeTables, PrepareRunCreatesTheOperands) {
    Load(FallBacks() + "#1\nL\nzed == 1\n5 <> hop\n");
    // Any value but 0 will do here, to show that PrepareRun sets the page back.
    CurrentPage = 7;
    m_group.PrepareRun();
    EXPECT_EQ(CurrentPage, 0);
    // Operands on either side become variables with value 0, while the numbers 1 and 5 do not.
    EXPECT_EQ(DumpVariables(LiveVariables()), "VAR\tHOP\t0\nVAR\tZED\t0\n");
}

}  // namespace
