// The variable tables: the hash and its order, lookups ignoring case, the snapshot and
// the value of script arguments.
#include <string>
#include <vector>

#include "script_fixture.h"

namespace {

std::vector<std::string> Names(const VariableTable& table) {
    std::vector<std::string> names;
    for (const auto& entry : table) names.push_back(Utf8(entry.second->m_pName));
    return names;
}

TEST(VariableHash, ValuesWrapAsUnsigned) {
    struct Case {
        const char* bytes;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0u},
        {"A", 0x9f49f478u},
        {"AB", 0xf01233e1u},
        {"FOO", 0xc3b2a05bu},
        {"\xff\xff\xff", 0xeeeeeab8u},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 0xb9fbfbb7u},
    };
    for (const Case& c : cases) EXPECT_EQ(HashVariableName(c.bytes), c.hash) << c.bytes;
}

TEST(VariableHash, WideNamesHashTheirBytesInMemoryOrder) {
    // A first unit below 256 has a zero high byte: only it counts.
    EXPECT_EQ(HashVariableName(u"FOO"), HashVariableName("F"));
    EXPECT_EQ(HashVariableName(u"FIZZ"), HashVariableName(u"F"));
    // U+3042 is the bytes 0x42 0x30, then the terminator's zero.
    EXPECT_EQ(HashVariableName(u"\u3042"), 0xcccccc61u);
    EXPECT_EQ(HashVariableName(u"\u3042\u3044"), HashVariableName("\x42\x30\x44\x30"));
    EXPECT_EQ(HashVariableName(u"\u3000X"), 0u);
}

class Variables : public ScriptTest {};

TEST_F(Variables, LookupIgnoresCaseAndKeepsTheFirstSpelling) {
    VariableTable& live = LiveVariables();
    ScriptVariable* v = live.Set(u"flag", 1);
    EXPECT_EQ(live.Find(0, u"FLAG"), v);
    EXPECT_EQ(live.Find(1, u"FLAG"), nullptr);
    EXPECT_EQ(live.Set(u"Flag", 2), v);
    EXPECT_EQ(live.size(), 1u);
    EXPECT_EQ(Utf8(v->m_pName), "flag");
    EXPECT_EQ(v->m_nValue, 2);
    EXPECT_EQ(v->m_nHash, HashVariableName(u"FLAG"));
    // Full-width letters fold too.
    live.Set(u"\uff41", 3);
    EXPECT_EQ(GetValue(u"\uff21", 0), 3);
}

TEST_F(Variables, IterationFollowsTheHashThenCreation) {
    VariableTable& live = LiveVariables();
    live.Set(u"FOO", 1);
    live.Set(u"FIZZ", 2);
    live.Set(u"BAR", 3);
    live.Set(u"fun", 4);
    EXPECT_EQ(Names(live), (std::vector<std::string>{"BAR", "FOO", "FIZZ", "fun"}));
    EXPECT_EQ(GetValue(u"FIZZ", 0), 2);
}

// Save files store the variables in table order: many names under one hash keep their
// order of creation, beside names of other hashes, through a snapshot too, and every one
// is found by the index whatever its case.
TEST_F(Variables, ManyNamesUnderOneHashKeepTheirOrder) {
    VariableTable& live = LiveVariables();
    // Hashes: V 0x1FDC5A50, Z 0x66666630, A 0xA5D2CF38.
    std::vector<std::string> expected;
    live.Set(u"Z1", -1);
    live.Set(u"A1", -2);
    for (int i = 0; i < 2000; ++i) {
        std::string name = "V" + std::to_string((i * 7919) % 2000);
        live.Set(platform::Utf8ToUtf16(name).c_str(), i);
        expected.push_back(name);
    }
    live.Set(u"\u3042X", 5);  // a wide first unit hashes by both of its bytes
    expected.push_back("Z1");
    expected.push_back("A1");
    EXPECT_EQ(Names(live).size(), expected.size() + 1);
    std::vector<std::string> names = Names(live);
    names.erase(std::remove(names.begin(), names.end(), platform::Utf16ToUtf8(u"\u3042X")), names.end());
    EXPECT_EQ(names, expected);
    for (int i = 0; i < 2000; ++i) {
        std::string lower = "v" + std::to_string((i * 7919) % 2000);
        ASSERT_EQ(GetValue(platform::Utf8ToUtf16(lower).c_str(), -9), i) << lower;
    }
    SnapshotVariables();
    EXPECT_EQ(Names(VariableSnapshot()), Names(live));
    EXPECT_EQ(VariableSnapshot().Find(0, u"v7")->m_nValue, live.Find(0, u"V7")->m_nValue);
    EXPECT_EQ(live.Find(1, u"V7"), nullptr);  // another kind
    live.Clear();
    EXPECT_EQ(live.Find(0, u"V7"), nullptr);
}

TEST_F(Variables, SnapshotIsACopy) {
    LiveVariables().Set(u"FOO", 1);
    LiveVariables().Set(u"FIZZ", 2);
    LiveVariables().Set(u"BAR", 3);
    VariableSnapshot().Set(u"OLD", 9);
    SnapshotVariables();
    LiveVariables().Set(u"FOO", 100);
    LiveVariables().Set(u"NEW", 5);
    EXPECT_EQ(DumpVariables(VariableSnapshot()), "VAR\tBAR\t3\nVAR\tFOO\t1\nVAR\tFIZZ\t2\n");
    EXPECT_EQ(VariableSnapshot().Find(0, u"FOO")->m_nValue, 1);
    ClearVariableSnapshot();
    EXPECT_EQ(VariableSnapshot().size(), 0u);
    EXPECT_EQ(LiveVariables().size(), 4u);
}

TEST_F(Variables, GetValueOfArguments) {
    LiveVariables().Set(u"ABC", 3);
    struct Case {
        const char16_t* text;
        int32_t fallback;
        int32_t value;
    };
    const Case cases[] = {
        {u"25", 7, 25},        {u"ABC", 7, 3}, {u"abc", 7, 3},
        {u"XYZ", 7, 7},        {u"1A", 0, 27},  // every unit counts as a digit
        {u"4294967297", 0, 1}, {u"", 4, 4},    {nullptr, 5, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(GetValue(c.text, c.fallback), c.value);
    EXPECT_EQ(LiveVariables().size(), 1u);
}

TEST_F(Variables, EnsureVariableCreatesOnlyMissingNames) {
    EnsureVariable(u"10", 0);
    EnsureVariable(u"", 0);
    EnsureVariable(u"X", 5);
    EnsureVariable(u"x", 9);
    EXPECT_EQ(DumpVariables(LiveVariables()), "VAR\tX\t5\n");
}

TEST_F(Variables, ClearEmptiesTheTableAndItsPool) {
    uint32_t inUse = VariablePool().GetInUseCount();
    for (int i = 0; i < 100; ++i)
        LiveVariables().Set((u"V" + std::u16string(1, u'A' + i % 26) + u"_" + std::u16string(1, u'0' + i / 26)).c_str(),
                            i);
    EXPECT_EQ(VariablePool().GetInUseCount(), inUse + 100);
    LiveVariables().Clear();
    EXPECT_EQ(VariablePool().GetInUseCount(), inUse);
}

}  // namespace
