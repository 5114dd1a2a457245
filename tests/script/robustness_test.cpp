// Damaged scripts and judge tables: every truncation and seeded mutations of realistic
// texts compile or fail with an error record, never worse (run under the sanitizers).
#include <cstdint>
#include <string>
#include <vector>

#include "script_exercise.h"
#include "script_fixture.h"

namespace {

std::string RealisticScript() {
    return Sjis(
        "//// 第一章\n"
        ".WAV bgm01\n"
        ".GRP bg01 ev02\n"
        "@v0001\n"
        "「おはよう」\n"
        "　彼女はそう言った。\n"
        "\n"
        ".CHR ch01\n"
        ".PST love + 1\n"
        ".PJP love > 3 good\n"
        ".SEL good 行く\n"
        ".SEL bad 行かない\n"
        "＃選択肢\n"
        ".LAB good\n"
        ".RJP a1\n.RJP a2\n.RJP a3\n"
        ".RST a\n.RSX b\n.RSP c\n.DON d\n.IVG 3\n"
        ".END1 ed\n"
        "\r\n"
        ".LAB bad\n"
        "続く\r\n");
}

std::string RealisticIv() {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "ROUTE" + std::to_string(i) + " // fall-back\n";
    text += "#3\nGOOD\nLOVE >= 3\nHATE << 2\n// note\nFLAG == 1\n#4\nBAD\nA <> B\n";
    return text;
}

// Deterministic mutations: overwrite, insert or delete a few bytes.
std::string Mutate(const std::string& text, uint32_t& seed) {
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    std::string out = text;
    int edits = 1 + static_cast<int>(next() % 4);
    const char interesting[] = {'\0', '\n', '\r',   '.',    '/',    '#',    '@',    '=', '<',
                                '>',  ' ',  '\x81', '\x94', '\xe0', '\xb1', '\xff', 'A', '1'};
    for (int i = 0; i < edits && !out.empty(); ++i) {
        size_t pos = next() % out.size();
        char byte = (next() & 1) ? interesting[next() % sizeof(interesting)] : static_cast<char>(next());
        switch (next() % 3) {
        case 0: out[pos] = byte; break;
        case 1: out.insert(out.begin() + static_cast<long>(pos), byte); break;
        default: out.erase(pos, 1 + next() % 8); break;
        }
    }
    return out;
}

TEST_F(ScriptTest, EveryTruncationAndMutationIsSafe) {
    int refused = 0;
    for (const std::string& text : {RealisticScript(), RealisticIv()}) {
        for (size_t n = 0; n <= text.size(); ++n) {
            // Exactly n bytes on the heap, no terminator: reading past them is caught.
            std::vector<char> cut(text.begin(), text.begin() + static_cast<long>(n));
            ScriptTextOutcome outcome = ExerciseScriptText(cut.data(), cut.size());
            EXPECT_EQ(outcome.unclear, 0) << "cut at " << n;
            refused += outcome.refused;
        }
        uint32_t seed = 12345;
        for (int i = 0; i < 3000; ++i) {
            std::string mutated = Mutate(text, seed);
            std::vector<char> bytes(mutated.begin(), mutated.end());
            ScriptTextOutcome outcome = ExerciseScriptText(bytes.data(), bytes.size());
            EXPECT_EQ(outcome.unclear, 0) << "mutation " << i;
            refused += outcome.refused;
        }
    }
    // Each text is also read as the other kind, and many damaged ones must be refused:
    // a reader that accepted everything would pass the checks above.
    EXPECT_GT(refused, 1000) << refused;
}

TEST_F(ScriptTest, RealisticTextsCompile) {
    TextScript::ScriptStateGroup group;
    std::string iv = RealisticIv(), script = RealisticScript();
    EXPECT_NO_THROW(group.LoadIvTables(iv.data(), iv.size(), u"iv.txt"));
    EXPECT_NO_THROW(group.CompileScript(script.data(), script.size(), u"s.txt"));
    EXPECT_EQ(DumpIvTables(group).substr(DumpIvTables(group).find("JUDGE")),
              "JUDGE\t3\tGOOD\tLOVE ] 3\tHATE < 2\tFLAG = 1\nJUDGE\t4\tBAD\tA ! B\n");
}

}  // namespace
