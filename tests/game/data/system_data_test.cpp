// "save00.dat": its layout, the round trip, the cuts of names that do not fit, damaged
// files, which are set aside while play goes on with what the game holds, and writes that
// fail on a full disk.
#include "game/data/system_data.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <random>

#include "platform/msgbox.h"

#include "tests/game/save_fixture.h"

namespace {

class SystemData : public SaveTest {};

TEST_F(SystemData, FirstRunCreatesTheRecordAndTwoZeros) {
    Game().SystemData.HeroFamilyName = u"高城";
    Game().SystemData.HeroGivenName = std::u16string(1, u'悠');
    EXPECT_EQ(ReadSystemData(), SystemDataRead::Created);
    std::string bytes = ReadText(SystemFile());
    ASSERT_EQ(bytes.size(), 2310u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xff\xff\xff\xff", 4));      // slot -1
    EXPECT_EQ(bytes.substr(4, 6), std::string("\xd8\x9a\xce\x57\0\0", 6));  // 高城, UTF-16LE
    EXPECT_EQ(bytes.substr(2308), std::string(2, '\0'));
}

TEST_F(SystemData, PageBitsLieAtTheirOffsets) {
    SetPageRead(0);
    SetPageRead(9);
    SetPageRead(kPrologueSeenPage);
    ASSERT_TRUE(WriteSystemData());
    std::string bytes = ReadText(SystemFile());
    EXPECT_EQ(uint8_t(bytes[260]), 0x80);
    EXPECT_EQ(uint8_t(bytes[261]), 0x40);
    EXPECT_EQ(uint8_t(bytes[2307]), 0x01);
}

TEST_F(SystemData, RoundTripAppendsTheListsAndCutsWhatDoesNotFit) {
    GameState& g = Game();
    g.SystemData.LastSaveSlot = 41;
    g.SystemData.HeroFamilyName = std::u16string(62, u'x') + u"\U0001F600";  // a pair across unit 63
    g.SystemData.HeroGivenName = std::u16string(1, u'悠');
    g.SystemData.SceneFlagNames = {u"SCENE01", u"シーン二"};
    // 16 kanji are 32 bytes: one too many for a list name; the cut keeps whole characters.
    g.SystemData.SeenCgList = {u"EV01", std::u16string(16, u'絵'), u"\u2603"};
    SetPageRead(1234);
    ASSERT_TRUE(WriteSystemData());

    ResetGameState();
    Game().SystemData.SeenCgList = {u"OLD"};
    ASSERT_EQ(ReadSystemData(), SystemDataRead::Read);
    EXPECT_EQ(g.SystemData.LastSaveSlot, 41);
    EXPECT_EQ(g.SystemData.HeroFamilyName, std::u16string(62, u'x'));
    EXPECT_EQ(g.SystemData.HeroGivenName, u"悠");
    EXPECT_EQ(IsPageRead(1234), 1);
    EXPECT_EQ(g.SystemData.SceneFlagNames, (std::vector<std::u16string>{u"SCENE01", u"シーン二"}));
    EXPECT_EQ(g.SystemData.SeenCgList, (std::vector<std::u16string>{u"OLD", u"EV01", std::u16string(15, u'絵'), u"?"}));
}

TEST_F(SystemData, EmptyListsLeaveTheRecordsListsAsTheyAre) {
    ASSERT_TRUE(WriteSystemData());
    Game().SystemData.SceneFlagNames = {u"KEEP"};
    Game().SystemData.SeenCgList = {u"EV09"};
    ASSERT_EQ(ReadSystemData(), SystemDataRead::Read);
    EXPECT_EQ(Game().SystemData.SceneFlagNames, std::vector<std::u16string>{u"KEEP"});
    EXPECT_EQ(Game().SystemData.SeenCgList, std::vector<std::u16string>{u"EV09"});
}

TEST_F(SystemData, SeenPicturesCompareIgnoringCase) {
    Game().SystemData.SeenCgList = {u"ev01a", u"EV02"};
    EXPECT_TRUE(IsCgSeen(u"EV01A"));
    EXPECT_TRUE(IsCgSeen(u"ev02"));
    EXPECT_FALSE(IsCgSeen(u"EV03"));
    Game().SystemData.SceneFlagNames = {u"A", u"B"};
    ClearSceneFlags();
    EXPECT_TRUE(Game().SystemData.SceneFlagNames.empty());
    EXPECT_GE(Game().SystemData.SceneFlagNames.capacity(), 256u);
}

// A disk with room for only limit bytes more in any file, for the scope's life.
class FullDisk {
public:
    explicit FullDisk(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
        rlimit full{limit, m_old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldHandler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// A write that fails on a full disk tells the player once, with the reason, and keeps
// what it held: the next run takes its record from there rather than from the older file,
// which stays whole, and the next write that succeeds puts it on the disk. A failure after
// that success is told again.
TEST_F(SystemData, AFailedWriteIsToldOnceAndKeptUntilAWriteSucceeds) {
    platform::HeadlessMessageBoxHost host;
    platform::SetMessageBoxHost(&host);
    ASSERT_TRUE(WriteSystemData());
    const std::string older = ReadText(SystemFile());

    GameState& g = Game();
    g.SystemData.SceneFlagNames = {u"SCENE01"};
    g.SystemData.SeenCgList = {u"EV1"};
    SetPageRead(7);
    {
        FullDisk disk(1000);
        EXPECT_FALSE(WriteSystemData());  // the end of a run
        EXPECT_FALSE(WriteSystemData());  // and of the next
    }
    EXPECT_EQ(ReadText(SystemFile()), older);
    ASSERT_EQ(host.Shown().size(), 1u);
    EXPECT_EQ(host.Shown()[0].caption, u"エラー");
    const std::u16string told = u"システムデータを保存できませんでした。\n";
    EXPECT_EQ(host.Shown()[0].text.compare(0, told.size(), told), 0);
    EXPECT_GT(host.Shown()[0].text.size(), told.size()) << "the reason";

    // The next run, as RunScript begins it: the lists emptied, then the system data read.
    ClearSceneFlags();
    g.SystemData.SeenCgList.clear();
    std::memset(g.SystemData.PageReadSet, 0, sizeof g.SystemData.PageReadSet);
    EXPECT_EQ(ReadSystemData(), SystemDataRead::Unsaved);
    EXPECT_EQ(g.SystemData.SceneFlagNames, std::vector<std::u16string>{u"SCENE01"});
    EXPECT_EQ(g.SystemData.SeenCgList, std::vector<std::u16string>{u"EV1"});
    EXPECT_EQ(IsPageRead(7), 1);

    ASSERT_TRUE(WriteSystemData());
    const std::string bytes = ReadText(SystemFile());
    SystemDataContents written;
    ASSERT_TRUE(ParseSystemData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &written, nullptr));
    EXPECT_EQ(written.sceneFlags, std::vector<std::u16string>{u"SCENE01"});
    EXPECT_EQ(written.seenCgs, std::vector<std::u16string>{u"EV1"});
    EXPECT_EQ(written.pageReadSet[0], 0x01);
    {
        FullDisk disk(1000);
        EXPECT_FALSE(WriteSystemData());
    }
    EXPECT_EQ(host.Shown().size(), 2u);
    platform::SetMessageBoxHost(nullptr);
}

TEST_F(SystemData, DamagedFileIsSetAsideAndPlayGoesOnWithTheRecord) {
    Game().SystemData.LastSaveSlot = 3;
    ASSERT_TRUE(WriteSystemData());
    std::string good = ReadText(SystemFile());
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"slot out of range", std::string("\x63\0\0\0", 4) + good.substr(4)},
        {"name without terminator", good.substr(0, 4) + std::string(128, 'A') + good.substr(132)},
        {"list cut off", good.substr(0, 2308) + "EV01"},
        {"list name too long", good.substr(0, 2308) + std::string(32, 'A') + std::string(2, '\0')},
        {"bytes after the lists", good + "x"},
        {"empty file", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        WriteText(SystemFile(), c.bytes);
        ResetGameState();
        Game().SystemData.LastSaveSlot = 7;
        EXPECT_EQ(ReadSystemData(), SystemDataRead::SetAside) << c.what;
        EXPECT_EQ(Game().SystemData.LastSaveSlot, 7) << c.what;
        std::string aside = SystemFile() + ".damaged" + (n == 1 ? "" : "." + std::to_string(n));
        EXPECT_TRUE(ReadText(aside) == c.bytes) << c.what;
        // A fresh file from the record takes its place.
        SystemDataContents read;
        std::string fresh = ReadText(SystemFile());
        ASSERT_TRUE(ParseSystemData(reinterpret_cast<const uint8_t*>(fresh.data()), fresh.size(), &read, nullptr));
        EXPECT_EQ(read.lastSaveSlot, 7);
    }
}

// Every truncation and seeded bit flips: the parser refuses or gives a well-formed result,
// and never reads outside the image (the sanitizer build checks).
TEST_F(SystemData, TruncationsAndBitFlipsAreRefusedOrReadSafely) {
    Game().SystemData.HeroFamilyName = u"高城";
    Game().SystemData.SceneFlagNames = {u"SCENE01"};
    Game().SystemData.SeenCgList = {u"EV01", u"EV02"};
    std::vector<uint8_t> good = BuildSystemData();
    for (size_t size = 0; size < good.size(); ++size) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + size);
        SystemDataContents read;
        EXPECT_FALSE(ParseSystemData(cut.data(), cut.size(), &read, nullptr)) << size;
    }
    std::mt19937 random(21);
    for (int i = 0; i < 3000; ++i) {
        std::vector<uint8_t> flipped = good;
        size_t at = i < 1000 ? random() % 264 : 2300 + random() % (good.size() - 2300);
        flipped[at] ^= static_cast<uint8_t>(1u << (random() % 8));
        SystemDataContents read;
        std::string why;
        if (ParseSystemData(flipped.data(), flipped.size(), &read, &why)) {
            EXPECT_LE(read.heroFamilyName.size(), 63u);
            for (const auto& name : read.seenCgs) EXPECT_FALSE(name.empty());
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(SaveText, CutsKeepWholeCharacters) {
    struct Case {
        std::string sjis;
        size_t max;
        std::string cut;
    } cases[] = {
        {"abc", 2, "ab"},
        {"\x82\xa0\x82\xa2", 3, "\x82\xa0"},  // never half a character
        {"a\x82\xa0", 2, "a"},
        {"\x82", 4, ""},  // a lead byte without its trail
    };
    for (const Case& c : cases) EXPECT_EQ(CutSjis(c.sjis, c.max), c.cut);
    EXPECT_EQ(CutSjis(std::string("ab\0cd", 5), 5), "ab");
    EXPECT_EQ(FitHeroName(std::u16string(70, u'a')).size(), 63u);
    EXPECT_EQ(FitHeroName(std::u16string(62, u'a') + u"\U0001F600").size(), 62u);
    EXPECT_EQ(ToSjisCut(u"あいう", 5), "\x82\xa0\x82\xa2");
}

}  // namespace
