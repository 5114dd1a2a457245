// Save slots: the file byte for byte, the round trip through the game's state, the
// quick-save rotation, the list lines, and damaged files refused without a change.
#include "game/data/save_slots.h"

#include <filesystem>
#include <random>

#include "dxdraw/surface.h"
#include "game/data/save_capture.h"
#include "lib/archive.h"
#include "platform/bytes.h"
#include "platform/format.h"
#include "script/script_run.h"
#include "tests/game/save_fixture.h"

namespace {

using DxDraw::DxSurface;

// A 32-bit surface whose top half and bottom half have their own colour.
DxSurface* TwoColourSurface(int width, int height, uint32_t top, uint32_t bottom) {
    // The caller owns the returned surface and ends with Release. With an odd height the lower
    // half gets the extra row, since upper stops at height / 2 and lower runs from there to
    // height.
    DxSurface* s = DxDraw::CreateSurface(32);
    s->Create(width, height);
    RECT upper{0, 0, width, height / 2}, lower{0, height / 2, width, height};
    s->Fill(&upper, top, 255);
    s->Fill(&lower, bottom, 255);
    return s;
}

// Reads four bytes at the pixel, so s must be a 32-bit surface; on a 16-bit one the value would
// span two pixels.
uint32_t PixelOf(DxSurface* s, int x, int y) { return platform::GetLe32(s->PixelAddress(x, y)); }

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// WriteTagged puts a number into a save and QuickTags reads the numbers back by slot, so a test
// sees where a rotation moved each save without comparing whole files.
class SaveSlots : public SaveTest {
protected:
    // Slot files whose variable ID tells them apart.
    void WriteTagged(int slot, int id) {
        // A save takes the variables from the snapshot, not from the live set. Without
        // SnapshotVariables the file would carry the tag of the save before it.
        LiveVariables().Set(u"ID", id);
        SnapshotVariables();
        ASSERT_EQ(SaveToSlot(slot, u""), 1);
    }
    // The tags of slots 91 to 99, 0 for a missing slot.
    std::vector<int> QuickTags() {
        // Because 0 stands for a missing slot, tags must start at 1. A file that is there but
        // cannot be read shows up as -1 from TagOf.
        std::vector<int> tags;
        for (int slot = kQuickSaveFirstSlot; slot <= kQuickSaveLastSlot; ++slot) {
            tags.push_back(SaveSlotExists(slot) ? TagOf(SlotFile(slot)) : 0);
        }
        return tags;
    }
    void FillGame() {
        GameState& g = Game();
        SetBlock(&g.SceneBlocks[SceneGrp], 3, "a010203");
        SetBlock(&g.SceneBlocks[SceneChl], 1, "c0101");
        SetBlock(&g.SceneBlocks[SceneBgm], 1, "BGM01");
        SetBlock(&g.SceneBlocks[SceneSe1], 2, "SE_RAIN");
        SetBlock(&g.SceneBlocks[SceneSe2], 0, "SE_OLD");
        // This entry is not expected in the file: the test of the written slot finds an empty
        // backlog at 65796 and gets an empty list back after loading.
        g.Run.BacklogList.push_back({u"前の文", u"V001"});
        LiveVariables().Set(u"FOO", 1);
        LiveVariables().Set(u"FIZZ", -2);
        LiveVariables().Set(u"BAR", 300000);
        LiveVariables().Set(u"変数", 4);
        // Must come after the last Set, since saves are written from the snapshot. The values
        // cover a negative number, one above 16 bits and a name outside ASCII.
        SnapshotVariables();
        CurrentPage = 57;
    }
};

TEST_F(SaveSlots, FileRoundTripsAsTables) {
    SlotFileContents a;
    a.comment = "\x82\xcd\x82\xb6\x82\xdf\x82\xc4";  // はじめて
    a.time = {2026, 12, 6, 19, 7, 42, 5, 999};
    a.resumePage = 1234;
    a.thumbnail = MakeThumbnailArea(nullptr);
    SetBlock(&a.blocks[0], 2, "EV01A");
    // The longest name tried here: a block is 32 bytes, one for the kind and 31 for the name, so
    // 30 letters and the closing zero fill it exactly.
    SetBlock(&a.blocks[4], 2, std::string(30, 'S').c_str());
    a.backlog = {"line one", "\x93\xf1"};
    a.variables = {{"BAR", 3}, {"FOO", -1}, {"\x95\xcf", INT32_MIN}};

    // The second case holds the edge values: a resume page of -1, no comment and both lists empty.
    // Its thumbnail area is filled with 0x5a behind the header, so bytes past the picture must
    // survive the round trip too.
    SlotFileContents b;
    b.time = {1601, 1, 0, 1, 0, 0, 0, 0};
    b.resumePage = -1;
    b.thumbnail.assign(kSlotThumbnailAreaSize, 0x5a);
    // The start of a bitmap header in little-endian order: header size 40, width 140, height 105,
    // one plane, 32 bits per pixel. The rest of the 40 bytes is zeroed below.
    std::vector<uint8_t> head = {40, 0, 0, 0, 140, 0, 0, 0, 105, 0, 0, 0, 1, 0, 32, 0};
    std::copy(head.begin(), head.end(), b.thumbnail.begin());
    std::fill(b.thumbnail.begin() + 16, b.thumbnail.begin() + 40, 0);

    for (const SlotFileContents* c : {&a, &b}) {
        std::vector<uint8_t> file = BuildSlotFile(*c);
        SlotFileContents back;
        std::string why;
        ASSERT_TRUE(ParseSlotFile(file.data(), file.size(), &back, &why)) << why;
        EXPECT_EQ(back.comment, c->comment);
        EXPECT_EQ(std::memcmp(&back.time, &c->time, sizeof(SlotTime)), 0);
        EXPECT_EQ(back.resumePage, c->resumePage);
        EXPECT_EQ(back.thumbnail, c->thumbnail);
        EXPECT_EQ(std::memcmp(back.blocks, c->blocks, sizeof(back.blocks)), 0);
        EXPECT_EQ(back.backlog, c->backlog);
        EXPECT_EQ(back.variables, c->variables);
        // Building again from the parsed contents must give the same bytes, which also covers
        // parts of the file that no field comparison above looks at.
        EXPECT_EQ(BuildSlotFile(back), file);
    }
    std::vector<uint8_t> file = BuildSlotFile(b);
    ASSERT_EQ(file.size(), kSlotFirstNameOffset + 1);  // no variables: one more zero
    // The byte before the first variable name is the zero that ends the empty backlog.
    EXPECT_EQ(file[kSlotFirstNameOffset - 1], 0);
    EXPECT_EQ(platform::GetLe16(&file[kSlotTimeOffset]), 1601);
    EXPECT_EQ(platform::GetLe32(&file[kSlotResumePageOffset]), 0xffffffffu);
}

TEST_F(SaveSlots, CommentsAreCutAtACharacterBoundary) {
    // 31 bytes and one more character: 33 bytes, cut before the character.
    std::u16string comment = std::u16string(31, u'a') + u"\u3042";
    ASSERT_EQ(SaveToSlot(1, comment), 1);
    SaveSlotHead head;
    ASSERT_EQ(ReadSlotHeader(1, &head), 1);
    EXPECT_EQ(head.comment, std::string(31, 'a'));
    // The comment is given in Shift-JIS here. 30 letters and two characters of two bytes make 34
    // bytes; the limit is 32, so the first character just fits and the second is dropped whole.
    ASSERT_EQ(RewriteSlotComment(1, std::string(30, 'b') + "\x82\xa0\x82\xa2"), 1);
    ASSERT_EQ(ReadSlotHeader(1, &head), 1);
    EXPECT_EQ(head.comment, std::string(30, 'b') + "\x82\xa0");
}

TEST_F(SaveSlots, WrittenSlotHoldsTheGameAndLoadsBack) {
    FillGame();
    DxSurface* background = TwoColourSurface(800, 600, 0x102030, 0x405060);
    SaveSources().background = background;
    // The clock is read on both sides of the save, so the year check below also holds when the
    // year changes in between.
    SlotTime before = LocalSlotTime();
    ASSERT_EQ(SaveToSlot(3, u"はじめての夜"), 1);
    SlotTime after = LocalSlotTime();
    std::vector<uint8_t> file = Bytes(ReadText(SlotFile(3)));

    ASSERT_GT(file.size(), kSlotFirstNameOffset);
    EXPECT_EQ(platform::GetLe32(&file[0]), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[4])), platform::Utf16ToSjis(u"はじめての夜"));
    EXPECT_EQ(platform::GetLe32(&file[kSlotResumePageOffset]), 57u);
    uint16_t year = platform::GetLe16(&file[kSlotTimeOffset]);
    EXPECT_TRUE(year == before.wYear || year == after.wYear);
    EXPECT_EQ(platform::GetLe32(&file[60]), 40u);
    EXPECT_EQ(platform::GetLe32(&file[64]), 140u);
    EXPECT_EQ(platform::GetLe32(&file[68]), 105u);
    // Bottom row first: the first stored row has the bottom colour, the last the top one.
    EXPECT_EQ(platform::GetLe32(&file[100]), PixelOf(background, 0, 599));
    // A row is 140 pixels of 4 bytes, 560 bytes. Row 104, pixel 139 is therefore the last of the
    // 58800 picture bytes, which begin at 100, behind the 60 bytes before the thumbnail and its
    // 40-byte header.
    EXPECT_EQ(platform::GetLe32(&file[100 + 104 * 560 + 139 * 4]), PixelOf(background, 799, 0));
    // The picture ends at 100 + 58800 = 58900 and the scene blocks begin at 65636; the 6736 bytes
    // between them must be zero.
    EXPECT_EQ(std::count(file.begin() + 58900, file.begin() + 65636, 0), 6736);
    EXPECT_EQ(file[65636], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[65636 + 1])), "a010203");
    // The fifth block: 65636 + 4 * 32 = 65764. Kind 0 still comes with its name, so the name is
    // written whatever the kind is.
    EXPECT_EQ(file[65764], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[65764 + 1])), "SE_OLD");
    EXPECT_EQ(file[65796], 0);  // the empty backlog
    // The variables in the snapshot's order, the first name right behind the empty backlog.
    auto expected = Variables(VariableSnapshot());
    SlotFileContents parsed;
    ASSERT_TRUE(ParseSlotFile(file.data(), file.size(), &parsed, nullptr));
    ASSERT_EQ(parsed.variables.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(parsed.variables[i].first, platform::Utf16ToSjis(expected[i].first));
        EXPECT_EQ(parsed.variables[i].second, expected[i].second);
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[kSlotFirstNameOffset])), parsed.variables[0].first);

    GameSnapshot saved = GameSnapshot::Take();
    // The game is made different from the save before loading. The extra backlog line and the
    // variable OTHER must both be gone afterwards, which shows that loading replaces the lists
    // instead of adding to them.
    ResetGameState();
    Game().Run.BacklogList.push_back({u"この回の文", u""});
    LiveVariables().Clear();
    LiveVariables().Set(u"OTHER", 9);
    ASSERT_EQ(LoadSaveSlot(3), 1);
    GameSnapshot loaded = GameSnapshot::Take();
    EXPECT_EQ(loaded.blocks, saved.blocks);
    EXPECT_TRUE(loaded.backlog.empty());  // the writer's list is empty, and loading empties ours
    EXPECT_EQ(loaded.live, expected);
    EXPECT_EQ(loaded.snapshot, expected);
    EXPECT_EQ(Game().Modes.ResumePage, 57);
    background->Release();
}

TEST_F(SaveSlots, SixteenBitPicturesAreWidenedForTheThumbnail) {
    DxSurface* picture = DxDraw::CreateSurface(16);
    picture->Create(280, 210);
    picture->Fill(nullptr, 0x001f, 255);  // a 16-bit pixel: full blue
    std::vector<uint8_t> area = MakeThumbnailArea(picture);
    EXPECT_EQ(platform::GetLe32(&area[0]), 40u);
    uint32_t expected = 0;
    {
        // The expected pixel comes from a real 32-bit surface, so the test does not assume how
        // Fill stores a colour. Full blue must stay full: 31 of 31 becomes 255, not the 248 that a
        // plain shift by three bits would give.
        DxSurface* wide = DxDraw::CreateSurface(32);
        wide->Create(1, 1);
        wide->Fill(nullptr, 0x0000ff, 255);
        expected = PixelOf(wide, 0, 0);
        wide->Release();
    }
    EXPECT_EQ(platform::GetLe32(&area[40]), expected);
    EXPECT_EQ(platform::GetLe32(&area[40 + 58800 - 4]), expected);
    picture->Release();
}

TEST_F(SaveSlots, GrpScenesTakeTheirThumbPictureOthersTheScreen) {
    TempFolder data("thumbs");
    std::filesystem::create_directories(data / "thumb");
    WriteText(data / "thumb/EV0.png", "not read: the loader below stands in");
    IArchive* archive = OpenFolderArchive(platform::Utf8ToUtf16(data.Path()).c_str());
    ASSERT_TRUE(archive);
    // Static, so that the loader below can write to it without capturing anything.
    static std::u16string asked;
    SaveSources().scriptArchive = archive;
    SaveSources().loadImage = [](IArchive*, const char16_t* name, int /*quiet*/) -> DxSurface* {
        asked = name;
        return TwoColourSurface(280, 210, 0x0000ff, 0x0000ff);
    };
    DxSurface* background = TwoColourSurface(800, 600, 0x00ff00, 0x00ff00);
    SaveSources().background = background;
    struct Case {
        uint8_t kind;
        const char* name;
        bool fromThumb;
    } cases[] = {{2, "EV01A", true}, {3, "EV01A", false}, {2, "BG01", false}};
    for (const Case& c : cases) {
        // Cleared for each case, so that an empty string afterwards proves the loader was not
        // called.
        asked.clear();
        SetBlock(&Game().SceneBlocks[SceneGrp], c.kind, c.name);
        ASSERT_EQ(SaveToSlot(1, u""), 1);
        std::vector<uint8_t> area;
        ASSERT_EQ(ReadSlotThumbnail(1, &area), 1);
        // The mask drops the top byte; just the colour tells the two pictures apart.
        uint32_t pixel = platform::GetLe32(&area[40]) & 0xffffff;
        EXPECT_EQ(pixel, c.fromThumb ? 0x0000ffu : 0x00ff00u) << c.name << int(c.kind);
        EXPECT_EQ(asked, c.fromThumb ? u"thumb/EV0" : u"");
    }
    background->Release();
    archive->Release();
}

// Gaps move along with the saves instead of being closed. Tags 1 to 4 in 91, 92, 94 and 95 end in
// 92, 93, 95 and 96. With 97 and 99 filled, tag 1 moves to 98 and tag 2 falls off the end.
TEST_F(SaveSlots, QuickSaveRotation) {
    struct Case {
        std::vector<int> present;   // slots holding tags 1, 2, ... in order
        std::vector<int> expected;  // tags of 91..99 after one quick save (tag 100)
    } cases[] = {
        {{}, {100, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{91}, {100, 1, 0, 0, 0, 0, 0, 0, 0}},
        {{91, 92, 94, 95}, {100, 1, 2, 0, 3, 4, 0, 0, 0}},
        {{91, 92, 93, 94, 95, 96, 97, 98, 99}, {100, 1, 2, 3, 4, 5, 6, 7, 8}},
        {{97, 99}, {100, 0, 0, 0, 0, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        for (int slot = 1; slot <= kSlotCount; ++slot) DeleteSaveSlot(slot);
        int tag = 0;
        for (int slot : c.present) WriteTagged(slot, ++tag);
        LiveVariables().Set(u"ID", 100);  // the state to quick-save
        SnapshotVariables();
        EXPECT_EQ(QuickSave(), 1);
        EXPECT_EQ(QuickTags(), c.expected);
        EXPECT_FALSE(Exists(platform::Utf16ToUtf8(GetQuickSavePath())));
    }
}

TEST_F(SaveSlots, TenQuickSavesKeepTheNewestNine) {
    for (int i = 1; i <= 10; ++i) {
        LiveVariables().Set(u"ID", i);
        SnapshotVariables();
        ASSERT_EQ(QuickSave(), 1);
        EXPECT_EQ(FindQuickSaveSlot(), 90);
    }
    EXPECT_EQ(QuickTags(), (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

// The result is the slot before the lowest filled quick-save slot, or -1 when there is none: 95
// gives 94, then 93 gives 92. Slot 90 lies outside the range; if it counted, the last answer would
// be 89.
TEST_F(SaveSlots, FindQuickSaveSlot) {
    EXPECT_EQ(FindQuickSaveSlot(), -1);
    WriteTagged(95, 1);
    EXPECT_EQ(FindQuickSaveSlot(), 94);
    WriteTagged(90, 1);  // not a quick-save slot
    WriteTagged(93, 1);
    EXPECT_EQ(FindQuickSaveSlot(), 92);
}

// A rotation that cannot go on puts every save back where it was.
TEST_F(SaveSlots, AFailedRotationKeepsEveryOlderSave) {
    for (int slot : {91, 92, 93, 94, 96, 97, 98, 99}) WriteTagged(slot, slot);
    // A directory takes the place of the slot file, and a plain file cannot be renamed onto a
    // directory. The saves in 96 to 99 are there so that the rollback has something to put back.
    std::filesystem::create_directories(SlotFile(95));  // 94 cannot move to 95
    std::vector<std::string> before;
    // Slot 95 gets an empty entry so that before[slot - 91] stays aligned for the slots behind it.
    for (int slot = 91; slot <= 99; ++slot) before.push_back(slot == 95 ? "" : ReadText(SlotFile(slot)));
    std::string error;
    EXPECT_EQ(QuickSave(&error), 0);
    EXPECT_FALSE(error.empty());
    for (int slot = 91; slot <= 99; ++slot) {
        if (slot == 95) continue;
        EXPECT_TRUE(ReadText(SlotFile(slot)) == before[slot - 91]) << slot;
    }
    EXPECT_FALSE(Exists(m_dir / "save/quick.old"));

    // The new state cannot even be written: nothing moves.
    std::filesystem::remove(SlotFile(95));
    // The failed attempt may have left its file under this name, and the directory that blocks the
    // next write can be created only once the name is free. Slot 95 is open again, so the write is
    // the one step left to fail.
    std::filesystem::remove(platform::Utf16ToUtf8(GetQuickSavePath()));
    std::filesystem::create_directories(platform::Utf16ToUtf8(GetQuickSavePath()));
    EXPECT_EQ(QuickSave(), 0);
    for (int slot = 91; slot <= 99; ++slot) {
        if (slot == 95) continue;
        EXPECT_TRUE(ReadText(SlotFile(slot)) == before[slot - 91]) << slot;
    }
}

TEST_F(SaveSlots, ABrokenOffRotationIsMendedByTheNextQuickSave) {
    WriteTagged(91, 1);
    WriteTagged(98, 2);
    // Slot 50 is just a way to get a well-formed save, which the rename below turns into the
    // set-aside file.
    WriteTagged(50, 3);
    std::filesystem::rename(SlotFile(50), m_dir / "save/quick.old");  // as a crash leaves it
    LiveVariables().Set(u"ID", 4);
    SnapshotVariables();
    // Step by step: tag 3 returns to 99, is dropped as the rotation makes room, tag 2 goes from 98
    // to 99, tag 1 from 91 to 92, and tag 4 lands in 91.
    ASSERT_EQ(QuickSave(), 1);
    // The set-aside save went back to 99 first; this rotation then dropped it as the oldest.
    EXPECT_EQ(QuickTags(), (std::vector<int>{4, 1, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_FALSE(Exists(m_dir / "save/quick.old"));
}

TEST_F(SaveSlots, HeaderThumbnailCommentAndDelete) {
    FillGame();
    ASSERT_EQ(SaveToSlot(7, u"コメント"), 1);
    SaveSlotHead head;
    ASSERT_EQ(ReadSlotHeader(7, &head), 1);
    EXPECT_EQ(head.comment, platform::Utf16ToSjis(u"コメント"));
    std::vector<uint8_t> area;
    ASSERT_EQ(ReadSlotThumbnail(7, &area), 1);
    EXPECT_EQ(area.size(), kSlotThumbnailAreaSize);
    EXPECT_EQ(platform::GetLe32(&area[0]), 0u);  // no picture on screen: no thumbnail

    std::string before = ReadText(SlotFile(7));
    ASSERT_EQ(RewriteSlotComment(7, std::string(40, 'c')), 1);
    std::string after = ReadText(SlotFile(7));
    ASSERT_EQ(after.size(), before.size());
    // The comment field is 36 bytes. The new text is cut to 32 and the rest is zeroed, so nothing
    // of the old comment stays behind it.
    EXPECT_EQ(after.substr(4, 36), std::string(32, 'c') + std::string(4, '\0'));
    EXPECT_EQ(after.substr(40), before.substr(40));

    EXPECT_EQ(RewriteSlotComment(8, "x"), 0);  // missing
    // Rewriting the comment of a missing slot must not create a file.
    EXPECT_FALSE(Exists(SlotFile(8)));
    EXPECT_EQ(DeleteSaveSlot(7), 1);
    EXPECT_EQ(SaveSlotExists(7), 0);
    EXPECT_EQ(ReadSlotHeader(7, &head), 0);
}

TEST_F(SaveSlots, SlotListLines) {
    LiveVariables().Set(u"A", 1);
    SnapshotVariables();
    ASSERT_EQ(SaveToSlot(1, u"夜"), 1);
    ASSERT_EQ(SaveToSlot(3, u""), 1);
    // 65000 bytes end inside the thumbnail area, before the scene blocks, so the slot exists but
    // cannot be parsed and gets the line for unreadable data.
    WriteText(SlotFile(3), ReadText(SlotFile(3)).substr(0, 70000 - 5000));
    SlotFileContents c;
    ASSERT_TRUE(ReadSlotFile(GetSaveSlotPath(1), &c, nullptr));
    std::vector<std::u16string> lines;
    FillSlotList(kSlotCount, 0, &lines);
    ASSERT_EQ(lines.size(), 99u);
    const SlotTime& t = c.time;
    std::u16string first = platform::FormatString(u">01 %04d/%02d/%02d %02d:%02d:%02d ", t.wYear, t.wMonth, t.wDay,
                                                  t.wHour, t.wMinute, t.wSecond);
    // The character takes two bytes in Shift-JIS; with 29 blanks and the closing one the column is
    // 32 wide.
    EXPECT_EQ(lines[0], first + u"夜" + std::u16string(29, u' ') + u" ");
    EXPECT_EQ(lines[1], u" 02 ----/--/-- --:--:-- --------------------------------");
    EXPECT_EQ(lines[2], u" 03 ****/**/** **:**:** 読み込めないデータです");
    lines.clear();
    FillSlotList(kSlotCount, -1, &lines);
    for (const std::u16string& line : lines) EXPECT_EQ(line[0], u' ');
}

TEST_F(SaveSlots, AFailedLoadChangesNothingAndLeavesNoStaleResumePage) {
    FillGame();
    // A leftover value that the failed load must reset to -1. GameSnapshot does not cover this
    // field, or the last comparison would fail.
    Game().Modes.ResumePage = 12;
    GameSnapshot before = GameSnapshot::Take();
    std::u16string message;
    EXPECT_EQ(LoadSaveSlot(4, &message), 0);
    EXPECT_EQ(message, u"4番のデータがありません。");
    EXPECT_EQ(Game().Modes.ResumePage, -1);
    EXPECT_TRUE(GameSnapshot::Take() == before);
}

// Every truncation in memory, a sample of them and seeded bit flips from the disk: a
// refusal with nothing of the game changed, or a load of a well-formed file.
TEST_F(SaveSlots, TruncationsAndBitFlipsAreRefusedWithoutAChange) {
    FillGame();
    DxSurface* background = TwoColourSurface(800, 600, 0x102030, 0x405060);
    SaveSources().background = background;
    Game().Run.BacklogList.clear();
    ASSERT_EQ(SaveToSlot(2, u"元"), 1);
    background->Release();
    SaveSources().background = nullptr;
    std::string good = ReadText(SlotFile(2));
    // A backlog text in the file, so that its section is covered as well.
    good.insert(65796, std::string("\x95\xb6", 2) + '\0');
    // The insert put one two-byte text and its zero in front of the zero at 65796. That zero still
    // ends the backlog, and everything behind it moved by three bytes.
    std::vector<uint8_t> bytes = Bytes(good);
    SlotFileContents parsed;
    ASSERT_TRUE(ParseSlotFile(bytes.data(), bytes.size(), &parsed, nullptr));
    for (size_t size = 0; size < bytes.size(); ++size) {
        EXPECT_FALSE(ParseSlotFile(bytes.data(), size, &parsed, nullptr)) << size;
    }

    // The game now differs from the saved file, so a refused load that had already copied
    // something would show in the comparison.
    SetBlock(&Game().SceneBlocks[SceneGrp], 1, "WHITE");
    Game().Run.BacklogList.push_back({u"今", u""});
    const GameState state = Game();
    GameSnapshot before = GameSnapshot::Take();
    std::mt19937 random(2026);
    // The cuts lie at and around section edges, such as the comment at 4, the thumbnail at 60, its
    // pixels at 100, the blocks at 65636 and the backlog at 65796.
    std::vector<size_t> cuts = {0, 3, 4, 39, 40, 56, 60, 100, 65636, 65795, 65796, 65797, bytes.size() - 1};
    for (size_t size : cuts) {
        WriteText(SlotFile(2), good.substr(0, size));
        std::u16string message;
        EXPECT_EQ(LoadSaveSlot(2, &message), 0) << size;
        EXPECT_EQ(message, u"2番のデータは壊れているため、ロードできません。");
        EXPECT_TRUE(GameSnapshot::Take() == before) << size;
    }
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        std::string flipped = good;
        // Half in the header fields and blocks, half in the lists behind the thumbnail.
        size_t at = i % 2 ? random() % 100 : 65636 + random() % (flipped.size() - 65636);
        // Exactly one bit changes, so the file always differs from the good one.
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (random() % 8)));
        WriteText(SlotFile(2), flipped);
        if (LoadSaveSlot(2) == 0) {
            ++refused;
            EXPECT_TRUE(GameSnapshot::Take() == before) << at;
        } else {
            EXPECT_LE(Game().Run.BacklogList.size(), size_t(kBacklogMax));
            // An accepted file has replaced the game's state. It is put back, with the variables
            // restored separately, because the next round compares with before again.
            Game() = state;
            LiveVariables().Clear();
            for (const auto& v : before.live) LiveVariables().Set(v.first.c_str(), v.second);
            SnapshotVariables();
        }
    }
    // Without a lower bound the loop would also pass if the loader accepted every damaged file.
    EXPECT_GT(refused, 50);
}

}  // namespace
