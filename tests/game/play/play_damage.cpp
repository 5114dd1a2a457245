// The program started on damaged files: each archive cut short or with bits flipped, and a
// damaged "save00.dat", damaged slots and a damaged "velm.ini". Whatever the damage, the
// program ends by itself without a crash, the data is never written, and no file of the
// player is lost: a damaged system data file is set aside, not overwritten. A scenario
// whose members are far too large, or whose layout numbers lie at the int limits, ends
// with an error that names them.
#include <unistd.h>

#include <cstdio>

#include "tests/game/play/play_demo.h"

namespace play {
namespace {

// The ways a file is damaged.
enum class Damage { CutToHalf, CutToHeader, FlippedHeader, FlippedBody, Garbage };

std::string Damaged(std::string bytes, Damage damage) {
    switch (damage) {
    case Damage::CutToHalf: bytes.resize(bytes.size() / 2); break;
    case Damage::CutToHeader: bytes.resize(std::min<size_t>(bytes.size(), 24)); break;
    case Damage::FlippedHeader:
        for (size_t i = 4; i < std::min<size_t>(bytes.size(), 256); i += 7)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        break;
    case Damage::FlippedBody:
        for (int k = 1; k < 64 && !bytes.empty(); ++k) {
            size_t i = bytes.size() * k / 64;
            bytes[i] = static_cast<char>(bytes[i] ^ (1 << (k % 8)));
        }
        break;
    case Damage::Garbage: {
        uint32_t x = 12345;
        for (char& c : bytes) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
        break;
    }
    }
    return bytes;
}

const char* DamageName(Damage d) {
    switch (d) {
    case Damage::CutToHalf: return "CutToHalf";
    case Damage::CutToHeader: return "CutToHeader";
    case Damage::FlippedHeader: return "FlippedHeader";
    case Damage::FlippedBody: return "FlippedBody";
    case Damage::Garbage: return "Garbage";
    }
    return "";
}

// A player who clicks through the logo and the title's start item and then keeps
// pressing Return: enough to read the damaged data wherever the game reads it. The player
// goes by frames, not by what the game shows: on damaged data the game may show nothing.
Session ShortPlay() {
    Input in;
    in.Clicks(5, 120, 10, 400, 300).Clicks(120, 300, 12, 640, 360).Keys(300, 900, 9, "Return");
    return Session(in).Frames(900);
}

// A quick save from the window's button at the fourth page; the run ends when the page
// is back after the notice.
Session QuickSaveAtTheFourthPage() {
    using namespace demo;
    return Session(ToTheFourthPage()
                       .After(20)
                       .Click(SideButton(MessageWindow::kQuickSave))
                       .When("page " + std::to_string(kFourthPage))
                       .Quit());
}

// The program ended by itself: no signal (a crash, a sanitizer's abort), and an exit
// code other than 0 (1 an error, 2 data that cannot be opened) comes with a word to the
// player: a box or a line of the debug output.
Observation EndsCleanly() {
    return {"ends by itself without a crash", [](Machine&, const Outcome& out) {
                EXPECT_FALSE(out.signalled) << "killed by a signal";
                EXPECT_TRUE(out.exitCode >= 0 && out.exitCode <= 2) << "exit code " << out.exitCode;
                if (out.exitCode != 0) {
                    EXPECT_TRUE(!out.boxes.empty() || out.debug.find("velm") != std::string::npos);
                }
            }};
}

// The data files are what they were before the start.
Observation DataUnwritten(const std::string& leaf) {
    return {"data file " + leaf + " unwritten", [leaf](Machine& m, const Outcome&) {
                EXPECT_EQ(ReadText(m.Data(leaf)), ReadText(m.Out("before_" + leaf)));
            }};
}

// The damaged bytes are still somewhere in the settings folder: in their file or set
// aside beside it.
Observation BytesKept(const std::string& leaf) {
    return {"the bytes of " + leaf + " are kept", [leaf](Machine& m, const Outcome&) {
                std::string before = ReadText(m.Out("before_" + leaf));
                bool kept = false;
                for (const auto& entry : fs::directory_iterator(fs::path(m.Settings(leaf)).parent_path())) {
                    if (entry.path().filename().string().rfind(fs::path(leaf).filename().string(), 0) == 0)
                        kept = kept || ReadText(entry.path().string()) == before;
                }
                EXPECT_TRUE(kept) << leaf << " lost";
            }};
}

// The settings file is what it was, or was written back with every line that the game
// does not write itself (no key line) still in it.
Observation IniLinesKept() {
    return {"the lines of velm.ini are kept", [](Machine& m, const Outcome&) {
                std::string before = ReadText(m.Out("before_velm.ini")), after = ReadText(m.Settings("velm.ini"));
                if (before == after) return;
                std::istringstream lines(before);
                std::string line;
                while (std::getline(lines, line)) {
                    if (line.find('=') != std::string::npos || line.empty()) continue;
                    EXPECT_NE(after.find(line), std::string::npos) << "line lost: " << line;
                }
            }};
}

std::vector<Row> ArchiveRows() {
    std::vector<Row> rows;
    for (const char* archive : {"system.dpk", "script.dpk", "sound.dpk"}) {
        for (Damage d : {Damage::CutToHalf, Damage::CutToHeader, Damage::FlippedHeader, Damage::FlippedBody}) {
            std::string name = std::string(archive).substr(0, std::string(archive).find('.')) + DamageName(d);
            std::string leaf = archive;
            rows.emplace_back(name, DataForm::Archives,
                              std::vector<Start>{{ShortPlay(), {EndsCleanly(), DataUnwritten(leaf)}}},
                              [leaf, d](Machine& m) {
                                  std::string bytes = Damaged(ReadText(m.Data(leaf)), d);
                                  WriteFile(m.Data(leaf), bytes);
                                  WriteFile(m.Out("before_" + leaf), bytes);
                              });
        }
    }
    return rows;
}

// A valid "velm.ini" of another start, and "save00.dat" and slot files as a player's
// earlier starts left them, then damaged.
std::vector<Row> PlayerFileRows() {
    std::vector<Row> rows;
    auto damagedFile = [](const std::string& leaf, const std::string& original, Damage d) {
        return [leaf, original, d](Machine& m) {
            std::string bytes = Damaged(original, d);
            WriteFile(m.Settings(leaf), bytes);
            WriteFile(m.Out("before_" + leaf), bytes);
        };
    };
    for (Damage d : {Damage::CutToHalf, Damage::FlippedHeader, Damage::Garbage})
        rows.emplace_back(std::string("SystemData") + DamageName(d), DataForm::Archives,
                          std::vector<Start>{{ShortPlay(), {EndsCleanly(), BytesKept("save00.dat")}}},
                          damagedFile("save00.dat", std::string(8192, 'S'), d));
    for (Damage d : {Damage::CutToHeader, Damage::Garbage})
        rows.emplace_back(std::string("Slot") + DamageName(d), DataForm::Archives,
                          std::vector<Start>{{ShortPlay(), {EndsCleanly(), BytesKept("save/save01.dat")}}},
                          damagedFile("save/save01.dat", std::string(60000, 'V'), d));
    std::string ini = "[velm]\nFullScreen=0\nMessageWait=2\nVoiceVolume=200\n";
    for (Damage d : {Damage::Garbage, Damage::FlippedBody})
        rows.emplace_back(std::string("Settings") + DamageName(d), DataForm::Archives,
                          std::vector<Start>{{ShortPlay(), {EndsCleanly(), IniLinesKept()}}},
                          damagedFile("velm.ini", ini + std::string(400, '=') + ini, d));
    return rows;
}

// What the story's files say that this script does not hold: a slot whose resume page is
// past the script's last page (a slot of another version of the game), and replay entries
// whose labels lead nowhere. The slot is refused as a damaged one and the title comes back;
// each entry shows its script error and the replay stays, until the player leaves it.
std::vector<Row> ScriptMismatchRows() {
    using namespace demo;
    Session save(QuickSaveAtTheFourthPage());
    Session load(PastTheLogo()
                     .When("title", 10)
                     .Capture("title")
                     .Click(TitleItem(TI_LOAD))
                     .When("title", 20)
                     .Capture("title again")
                     .Quit());
    load.Dialogs(DialogLine(IDD_SAVE_LOAD, "set IDC_SLOT_LIST=90; press IDOK")).Answers("yes,ok");
    auto pageBeyondTheScript = [](Machine& m) {
        std::string bytes = ReadText(m.Slot(91));
        ASSERT_GT(bytes.size(), 60u);
        for (int i = 0; i < 4; ++i) bytes[56 + i] = static_cast<char>(99999 >> (8 * i) & 0xFF);
        WriteFile(m.Slot(91), bytes);
        WriteFile(m.Out("before_save/save91.dat"), bytes);
    };
    // The first two cells of the replay name a label the script lacks and one it holds
    // right after a command; both are unlocked in the system data.
    auto labelsThatLeadNowhere = [](Machine& m) {
        std::string config = ReadText(m.Data("script/data/config.xml"));
        for (auto [from, to] : {std::pair<std::string, std::string>{"flag=\"SCENE01\"", "flag=\"NOLABEL\""},
                                {"flag=\"SCENE02\"", "flag=\"NOPB\""}}) {
            const size_t at = config.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            config.replace(at, from.size(), to);
        }
        WriteFile(m.Data("script/data/config.xml"), config);
        WriteFile(m.Data("script/data/_start.txt"), ReadText(m.Data("script/data/_start.txt")) + ".LAB NOPB\n");
        std::string system(2308, '\0');
        system.replace(0, 4, "\xff\xff\xff\xff");  // no slot saved yet
        WriteFile(m.Settings("save00.dat"), system + std::string("NOLABEL\0NOPB\0\0\0", 15));
    };
    Session replay(AlbumThenReplay()
                       .Click(Cell("sceneplay", 0))
                       .When("replay", 10)
                       .Click(Cell("sceneplay", 1))
                       .When("replay", 10)
                       .Capture("after both")
                       .Quit());
    return {
        Row("SlotWithAPageBeyondTheScript", DataForm::Archives,
            {{save, {ExitsWith(0), KeepsSlot(91)}},
             {load,
              {ExitsWith(0), Shows({"エラー", "91番のデータは壊れているため、ロードできません。"}),
               BytesKept("save/save91.dat"), Alike("title", "title again", 0, 0, 500, 600)},
              pageBeyondTheScript}}),
        Row("ReplayLabelsThatLeadNowhere", DataForm::Loose,
            {{replay,
              {ExitsWith(0), Shows({"Exception Error", "Message: ラベルが見つかりません。[NOLABEL]"}),
               Shows({"Exception Error", "Message: ラベルの直前にページ区切りがありません"}),
               Alike("replay", "after both", CellRect("sceneplay", 2).left, 0, 800 - CellRect("sceneplay", 2).left,
                     600),
               Keeps("velm.ini")}}},
            labelsThatLeadNowhere),
    };
}

class MismatchedScript : public ::testing::TestWithParam<Row> {};
TEST_P(MismatchedScript, EndsWithoutHarm) { PlayRow(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Start, MismatchedScript, ::testing::ValuesIn(ScriptMismatchRows()), RowName());

// A slot that a quick save wrote, damaged before the next start, which loads it from the
// title: the load is refused or falls back without a crash, and the file stays.
std::vector<Row> SavedSlotRows() {
    using namespace demo;
    std::vector<Row> rows;
    for (Damage d : {Damage::CutToHalf, Damage::FlippedHeader, Damage::FlippedBody}) {
        Session save(QuickSaveAtTheFourthPage());
        // After the load, whatever it gives, Return now and then.
        Input in = PastTheLogo().When("title").Click(TitleItem(TI_LOAD));
        for (int i = 0; i < 20; ++i) in.After(18).Key("Return");
        Session load(in.Quit());
        load.Dialogs(DialogLine(IDD_SAVE_LOAD, "set IDC_SLOT_LIST=90; press IDOK")).Answers("yes,ok,ok,ok");
        auto damage = [d](Machine& m) {
            std::string bytes = Damaged(ReadText(m.Slot(91)), d);
            WriteFile(m.Slot(91), bytes);
            WriteFile(m.Out("before_save/save91.dat"), bytes);
        };
        rows.emplace_back(std::string("QuickSaveSlot") + DamageName(d), DataForm::Archives,
                          std::vector<Start>{{save, {ExitsWith(0), KeepsSlot(91)}},
                                             {load, {EndsCleanly(), BytesKept("save/save91.dat")}, damage}});
    }
    return rows;
}

// A member of the loose script folder of 1 GiB, far larger than its kind may be, as a
// sparse file that begins with a few real bytes: refused with an error that names it
// before any of it is read, so the start stays small.
std::vector<Row> OversizedMemberRows() {
    constexpr uint64_t kBytes = uint64_t(1) << 30;
    struct Case {
        const char* name;
        const char* member;
        std::string head;
        const char* message;
    } cases[] = {
        {"ScriptOf1GB", "_start.txt", "//", "Script: file too large '_start.txt'"},
        {"JudgeTablesOf1GB", "iv.txt", "//", "Script: file too large 'iv.txt'"},
        {"ConfigOf1GB", "config.xml", "<?xml", "config.xml: the file is too large"},
        {"PictureOf1GB", "brand.png", "\x89PNG\r\n\x1a\n", "picture too large 'brand.png'"},
    };
    std::vector<Row> rows;
    for (const Case& c : cases) {
        std::string member = c.member, head = c.head;
        rows.emplace_back(
            c.name, DataForm::Loose,
            std::vector<Start>{
                {ShortPlay(),
                 {EndsCleanly(), ExitsWith(1), Shows({"Exception Error", c.message}), DebugSays(c.message),
                  Custom("holds far less than the member",
                         [](Machine&, const Outcome& out) {
                             EXPECT_LT(static_cast<uint64_t>(out.peakKb) * 1024, kBytes / 2);
                         })}}},
            [member, head](Machine& m) {
                const std::string path = m.Data("script/data/" + member);
                WriteFile(path, head);
                ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kBytes)), 0);
            });
    }
    return rows;
}

// Numbers of "config.xml" near the int range, where the layout adds sizes to them: an
// error naming the element and the attribute, at start-up or when the album opens.
std::vector<Row> ConfigNumberRows() {
    struct Case {
        const char* name;
        std::string from, to, message;
        Session session;
    } cases[] = {
        {"TitleMenuAtTheIntLimits", "menu=\"520,292\"", "menu=\"2147483647,-2147483648\"",
         "the attribute 'menu' of 'system/title' is out of range", ShortPlay()},
        {"CharacterBeyondTheIntRange", "x=\"420\"", "x=\"99999999999\"",
         "the attribute 'x' of 'system/chl/pos' is out of range", ShortPlay()},
        {"ThumbnailAtTheIntLimits", "pos=\"95,170\"", "pos=\"2147483647,-2147483648\"",
         "the attribute 'pos' of 'cgalbum/page/cg' is out of range", Session(demo::AlbumThenReplay().Quit())},
    };
    std::vector<Row> rows;
    for (const Case& c : cases) {
        std::string from = c.from, to = c.to;
        rows.emplace_back(c.name, DataForm::Loose,
                          std::vector<Start>{{c.session,
                                              {EndsCleanly(), ExitsWith(1), Shows({"Exception Error", c.message}),
                                               DebugSays(c.message)}}},
                          [from, to](Machine& m) {
                              const std::string path = m.Data("script/data/config.xml");
                              std::string xml = ReadText(path);
                              const size_t at = xml.find(from);
                              ASSERT_NE(at, std::string::npos) << from;
                              WriteFile(path, xml.replace(at, from.size(), to));
                          });
    }
    return rows;
}

class DamagedArchive : public ::testing::TestWithParam<Row> {};
TEST_P(DamagedArchive, EndsWithoutHarm) { PlayRow(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Start, DamagedArchive, ::testing::ValuesIn(ArchiveRows()), RowName());

class DamagedPlayerFile : public ::testing::TestWithParam<Row> {};
TEST_P(DamagedPlayerFile, EndsWithoutHarm) { PlayRow(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Start, DamagedPlayerFile, ::testing::ValuesIn(PlayerFileRows()), RowName());
INSTANTIATE_TEST_SUITE_P(Load, DamagedPlayerFile, ::testing::ValuesIn(SavedSlotRows()), RowName());

class HostileScenario : public ::testing::TestWithParam<Row> {};
TEST_P(HostileScenario, EndsWithoutHarm) { PlayRow(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Oversized, HostileScenario, ::testing::ValuesIn(OversizedMemberRows()), RowName());
INSTANTIATE_TEST_SUITE_P(ConfigNumbers, HostileScenario, ::testing::ValuesIn(ConfigNumberRows()), RowName());

}  // namespace
}  // namespace play
