// The velm program as a player starts it, headless: the program linked into a fresh
// installation folder, its data beside it or in "../data/", a home of its own (the
// settings folder, the ini file, the system data) and a lock folder of its own, run as a
// child process whose exit code, debug output and box log are read back.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <zlib.h>

#include "game/data/system_data.h"
#include "tests/game/child_run.h"
#include "tests/game/data_fixture.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

// Sets "REPR", which the program keeps as the prologue-seen bit of the system data: the
// trace that the start script ran.
const char kMarkingScript[] = ".PST REPR = 1\n";
const char kQuietScript[] = ".PST OTHER = 1\n";

struct Outcome {
    int exitCode = -1;
    std::string debug;  // what the program wrote to stderr
};

class VelmProgram : public ::testing::Test {
protected:
    VelmProgram() : m_root("velm_program") {
        for (const char* sub : {"home/Documents", "run"}) fs::create_directories(m_root / sub);
        InstallIn("game");
    }

    // The program linked into folder (below the test's root) as its installation.
    void InstallIn(const std::string& folder) {
        m_game = m_root / folder;
        fs::create_directories(m_game);
        std::error_code error;
        fs::create_hard_link(VELM_PROGRAM_PATH, Program(), error);
        if (error) fs::copy_file(VELM_PROGRAM_PATH, Program(), error);
        EXPECT_FALSE(error) << error.message();
    }

    std::string Program() const { return m_game + "/velm"; }
    std::string Game(const std::string& leaf = "") const { return m_game + "/" + leaf; }
    std::string Data() const { return m_game + "/../data"; }
    std::string Settings() const { return m_root / "home/Documents/quorrin/velm_trial"; }
    std::string Ini() const { return Settings() + "/velm.ini"; }
    std::string BoxLog() const { return m_root / "boxes.log"; }
    std::string LockFile() const { return Settings() + "/VELM.lock"; }

    // The headless environment of a run (the test's own VELM_* variables are not passed
    // on), with more of the headless run's variables (input, dialogs, capture) in extra.
    std::map<std::string, std::string> Environment(const std::map<std::string, std::string>& extra = {}) {
        std::map<std::string, std::string> env = game_test::InheritedEnvironment({"VELM_"});
        env["VELM_HEADLESS"] = "1";
        env["SDL_VIDEODRIVER"] = env["SDL_AUDIODRIVER"] = "dummy";
        env["VELM_BOX_LOG"] = BoxLog();
        env["VELM_MAX_FRAMES"] = "600";
        // Clicks through the brand logo and the title screen into the story.
        env["VELM_INPUT"] = Clicks(600);
        for (const auto& [key, value] : extra) env[key] = value;
        env["HOME"] = m_root / "home";
        env["XDG_CONFIG_HOME"] = m_root / "home/.config";
        env["XDG_DOCUMENTS_DIR"] = m_root / "home/Documents";
        env["XDG_RUNTIME_DIR"] = m_root / "run";
        return env;
    }
    std::vector<std::string> Command(const std::vector<std::string>& args) const {
        std::vector<std::string> argText = {Program()};
        argText.insert(argText.end(), args.begin(), args.end());
        return argText;
    }
    std::string ErrPath() const { return m_root / "stderr.txt"; }

    // Runs the program with args and the headless environment (Environment).
    // With terminated, the program starts with a SIGTERM already waiting for it (blocked
    // across the exec), which it takes as soon as its handler is in place.
    Outcome Run(const std::vector<std::string>& args = {}, bool terminated = false,
                const std::map<std::string, std::string>& extra = {}) {
        Outcome out;
        out.exitCode = game_test::RunChild(Command(args), Environment(extra), ErrPath(), terminated).exitCode;
        out.debug = ReadText(ErrPath());
        return out;
    }

    // The prologue-seen bit of the system data, or -1 when there is none to read.
    int PrologueSeen() const {
        std::string bytes = ReadText(Settings() + "/save00.dat");
        SystemDataContents contents;
        if (!ParseSystemData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &contents, nullptr))
            return -1;
        return contents.pageReadSet[2047] & 1;
    }
    bool Exists(const std::string& path) const { return fs::exists(path); }
    // The title clicks up to frame last, in a file of the test for VELM_INPUT.
    std::string Clicks(int last) const {
        const std::string path = m_root / ("clicks_" + std::to_string(last) + ".txt");
        WriteText(path, game_test::TitleClicks(last));
        return path;
    }
    std::string Boxes() const { return ReadText(BoxLog()); }

    TempFolder m_root;
    std::string m_game;
};

// Where the data lies decides the data folder: beside the program, else "../data/"; the
// start script runs, the game ends, the ini file and the system data are written.
TEST_F(VelmProgram, StartsOnTheDataBesideItOrInTheDataFolder) {
    struct Case {
        const char* what;
        bool beside;
    } cases[] = {{"beside the program", true}, {"in ../data/", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Settings());
        fs::remove_all(Data());
        for (const char* name : {"system.dpk", "script.dpk", "sound.dpk"}) fs::remove(Game(name));
        game_test::WriteDataArchives(c.beside ? Game() : Data(), kMarkingScript);
        Outcome out = Run();
        EXPECT_EQ(out.exitCode, 0) << out.debug;
        EXPECT_TRUE(Exists(Ini()));
        EXPECT_EQ(PrologueSeen(), 1) << "the start script ran";
        EXPECT_EQ(Boxes(), "");
    }
}

// Paths and a command line far longer than the fixed buffers such a program used to have
// (259-unit paths, a 127-unit command line) are taken whole.
TEST_F(VelmProgram, LongPathsAndALongCommandLine) {
    std::string deep = "installed";
    for (int i = 0; i < 4; ++i) deep += "/" + std::string(100, static_cast<char>('a' + i));
    InstallIn(deep + "/game");
    game_test::WriteDataArchives(Data(), kMarkingScript);
    Outcome out = Run({"-O" + std::string(5000, 'o'), "-W"});
    EXPECT_EQ(out.exitCode, 0) << out.debug;
    EXPECT_EQ(PrologueSeen(), 1);
    EXPECT_GT(Program().size(), 400u);
}

// The development folders are used when "script/data/_start.txt" exists, unless "-A".
TEST_F(VelmProgram, TheDevelopmentFoldersUnlessArchivesAreAskedFor) {
    game_test::WriteDataArchives(Data(), kMarkingScript);
    game_test::WriteDataFolders(Data(), kQuietScript);
    struct Case {
        std::vector<std::string> args;
        int prologueSeen;  // 1 only from the archive's script
    } cases[] = {{{}, 0}, {{"-A"}, 1}, {{"-a"}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "folders" : c.args[0]);
        fs::remove_all(Settings());
        Outcome out = Run(c.args);
        EXPECT_EQ(out.exitCode, 0) << out.debug;
        EXPECT_EQ(PrologueSeen(), c.prologueSeen);
    }
}

// A missing or unreadable archive ends without a box, but says on the debug output which
// archive, what is wrong with it and where, and ends with the no-data exit code; the
// settings are written back.
TEST_F(VelmProgram, AMissingOrDamagedArchiveIsNamedOnTheDebugOutput) {
    struct Case {
        const char* label;
        const char* contents;  // null: no file
        const char* said;
    } cases[] = {
        {"missing", nullptr, "../data/script.dpk\" is missing"},
        {"damaged", "not an archive at all", "../data/script.dpk\" cannot be read (damaged or not an archive)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(Settings());
        game_test::WriteDataArchives(Data(), kMarkingScript, "script.dpk");
        if (c.contents) WriteText(Data() + "/script.dpk", c.contents);
        Outcome out = Run();
        EXPECT_EQ(out.exitCode, 2);
        EXPECT_NE(out.debug.find(c.said), std::string::npos) << out.debug;
        EXPECT_NE(out.debug.find(Game("../data/")), std::string::npos) << out.debug;
        EXPECT_EQ(Boxes(), "");
        EXPECT_TRUE(Exists(Ini()));
        EXPECT_FALSE(Exists(Settings() + "/save00.dat")) << "no run began";
    }
}

// A second start while the first holds the lock ends at once: nothing written.
TEST_F(VelmProgram, ASecondInstanceEndsAtOnce) {
    game_test::WriteDataArchives(Game(), kMarkingScript);
    fs::create_directories(Settings());
    int fd = ::open(LockFile().c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    Outcome out = Run();
    ::close(fd);
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_FALSE(Exists(Ini()));
    EXPECT_FALSE(Exists(Settings() + "/save00.dat"));
    EXPECT_EQ(Boxes(), "");
}

// A termination signal (logout, shutdown) that is already waiting when the program starts
// is taken by its handler, not by the system: no question, the normal end with the
// settings written, exit code 0. It arrives during the brand logo, before any run has read
// or changed the system data, so there is none to write. (A signal during play, with the
// system data written: game_main_test.)
TEST_F(VelmProgram, ATerminationSignalAtStartEndsTheGameCleanly) {
    game_test::WriteDataArchives(Game(), kMarkingScript);
    Outcome out = Run({}, true);
    EXPECT_EQ(out.exitCode, 0) << out.debug;
    EXPECT_EQ(Boxes(), "");
    EXPECT_TRUE(Exists(Ini()));
    EXPECT_FALSE(Exists(Settings() + "/save00.dat"));
    EXPECT_EQ(out.debug.find("Exception"), std::string::npos) << out.debug;
}

// A termination signal while the script loops without ever waiting ends the game within
// a second: the normal end, with the settings and the system data written. Each round of
// the loop jumps back past a long script, so that its node limit lies many seconds away.
TEST_F(VelmProgram, ATerminationSignalEndsAScriptThatNeverWaits) {
    std::string script;
    for (int i = 0; i < 20000; ++i) script += ".RSP X\n";
    // "REPR" set just before the loop: the system data shows that the run ended in it.
    script += ".PST REPR = 1\n\n.LAB LOOP\n.PST A + 1\n.JMP LOOP\n";
    game_test::WriteDataArchives(Game(), script);
    const std::string shots = m_root / "shots";
    fs::create_directories(shots);
    // The title is up by frame 30 and the story begins near frame 50; were frames stepped,
    // the run would end at frame 200.
    const pid_t child = game_test::StartChild(
        Command({}), Environment({{"VELM_CAPTURE", shots}, {"VELM_CAPTURE_FRAMES", "30"}, {"VELM_MAX_FRAMES", "200"}}),
        ErrPath());
    ASSERT_GT(child, 0);
    int status = 0;
    auto ended = [child, &status] { return waitpid(child, &status, WNOHANG) == child; };
    for (int i = 0; i < 3000 && !fs::exists(shots + "/frame_000030.bmp"); ++i) usleep(10000);
    usleep(2000000);
    ASSERT_FALSE(ended()) << "it ended by itself:\n" << ReadText(ErrPath());
    const auto signalled = std::chrono::steady_clock::now();
    kill(child, SIGTERM);
    bool done = false;
    for (int i = 0; i < 1000 && !(done = ended()); ++i) usleep(10000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    if (!done) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        FAIL() << "still running 10 s after the signal";
    }
    EXPECT_LT(seconds, 1.0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::hex << status << "\n" << ReadText(ErrPath());
    EXPECT_TRUE(Exists(Ini()));
    EXPECT_EQ(PrologueSeen(), 1) << "the run in the loop ended normally";
    EXPECT_EQ(Boxes(), "");
}

// A save folder that cannot be made: the box naming it, exit code 1 at once, and the
// settings are not written back.
TEST_F(VelmProgram, ASaveFolderThatCannotBeMadeEndsAtOnce) {
    game_test::WriteDataArchives(Game(), kMarkingScript);
    fs::create_directories(Settings());
    WriteText(Settings() + "/save", "a file where the folder belongs");
    Outcome out = Run();
    EXPECT_EQ(out.exitCode, 1) << out.debug;
    EXPECT_FALSE(Exists(Ini()));
    std::string boxes = Boxes();
    EXPECT_NE(boxes.find("\tエラー\tError: 無効なディレクトリ名です。("), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("/save/)"), std::string::npos) << boxes;
}

// The settings dialogs chosen from the menu while a choice waits, driven by the dialog
// script: what they changed is in the ini file and the system data when the game ends, and
// the new text-window colour shows in the window behind the choice.
TEST_F(VelmProgram, TheSettingsDialogsChangeTheIniFileAndTheWindow) {
    game_test::WriteDataArchives(Game(), ".SEL L1 \x8a\x58\x82\xc5\x91\xd2\x82\xc2\n\n.LAB L1\n");
    const std::string input = m_root / "input.txt", dialogs = m_root / "dialogs.txt", shots = m_root / "shots";
    fs::create_directories(shots);
    // Through the brand logo and the title (the story begins near frame 50), then the menu.
    WriteText(input, game_test::TitleClicks(40) + "120: menu=40028\n140: menu=40027\n160: menu=40029\n");
    WriteText(dialogs,
              "113: press 1036; set 1043=1; press 1\n"
              "115: scroll 1053=top; set 1047=1; scroll 1052=pagedown; press 1\n"
              "116: set 1061=\"\xe5\xb1\xb1\xe7\x94\xb0\"; set 1062=\"\xe8\x8a\xb1\xe5\xad\x90\"; press 1\n");
    Outcome out = Run({}, false,
                      {{"VELM_INPUT", input},
                       {"VELM_DIALOGS", dialogs},
                       {"VELM_CAPTURE", shots},
                       {"VELM_CAPTURE_FRAMES", "110,200"},
                       {"VELM_MAX_FRAMES", "220"}});
    EXPECT_EQ(out.exitCode, 0) << out.debug;
    std::string boxes = Boxes();
    for (const char* line : {"\t113\t", "\t115\t", "\t116\t"}) EXPECT_NE(boxes.find(line), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find("refused"), std::string::npos) << boxes;
    std::string ini = ReadText(Ini());
    for (const char* entry :
         {"BaseColor=32,32,240,160", "TextSkip1=1", "BgmVolume=0", "EnableVoice=0", "MainVolume=60"})
        EXPECT_NE(ini.find(entry), std::string::npos) << entry << "\n" << ini;
    std::string bytes = ReadText(Settings() + "/save00.dat");
    SystemDataContents contents;
    ASSERT_TRUE(ParseSystemData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &contents, nullptr));
    EXPECT_EQ(contents.heroFamilyName, u"山田");
    EXPECT_EQ(contents.heroGivenName, u"花子");
    // The window's frame (its band from y 440 on) before and after the colour changed.
    auto pixel = [&](const std::string& file, int x, int y) {
        std::string bmp = ReadText(shots + "/" + file);
        if (bmp.size() < 54) return 0u;
        uint32_t offset = 0, v = 0;
        std::memcpy(&offset, bmp.data() + 10, 4);
        int32_t height = 0;
        std::memcpy(&height, bmp.data() + 22, 4);
        int row = height > 0 ? height - 1 - y : y;
        size_t at = offset + (static_cast<size_t>(row) * 800 + x) * 4;
        if (at + 4 <= bmp.size()) std::memcpy(&v, bmp.data() + at, 4);
        return v & 0xFFFFFF;
    };
    const uint32_t before = pixel("frame_000110.bmp", 400, 500), after = pixel("frame_000200.bmp", 400, 500);
    EXPECT_NE(before, after);
    EXPECT_GT(after & 0xFF, (after >> 16) & 0xFF) << std::hex << after << " blue over red";
}

// A PNG whose header claims width x height (its check sum made right) over the pixels of
// a small one.
std::vector<uint8_t> PngClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = game_test::SolidPng(8, 8, 10, 20, 30);
    auto put = [&png](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    put(29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));  // over "IHDR" and its 13 bytes
    return png;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// Every error that ends the game reaches the player: the debug output has the record, the
// exception box shows it, the normal end writes the settings (and the system data, once a
// run has read it) and the exit code is 1.
TEST_F(VelmProgram, AnErrorThatEndsTheGameIsShownAndFails) {
    const std::string fallBacks = [] {
        std::string text;
        for (int i = 0; i < 20; ++i) text += "FB" + std::to_string(i) + "\n";
        return text;
    }();
    // clang-format off
    struct Case {
        const char* what;
        std::string script;
        game_test::Members members;      // replacing or adding to the script archive's
        std::vector<std::string> shown;  // pieces of the box's text
        bool systemData;                 // a run had read the system data when it ended
    } cases[] = {
        {"an unknown command", "\n.FOO 1\n", {}, {"Source: _start.txt", "Line: 2", "Message: コマンド名が違います。"}, false},
        {"a syntax error names its line", "\n\n.JMP a b\n", {}, {"Source: _start.txt", "Line: 3", "Message: syntax error"},
         false},
        {"a jump to a missing label", "\n.JMP NOWHERE\n", {},
         {"Source: _start.txt", "Line: 3", "Message: ラベルが見つかりません。[NOWHERE]"}, true},
        {"IVG of a key without a fall-back", ".IVG 25\n", {}, {"Line: 2", "Message: 判定キーが範囲外です。[25]"}, true},
        {"IVG of a number past the int range", ".IVG 99999999999999999999\n", {},
         {"Line: 2", "Message: 判定キーが範囲外です。[99999999999999999999]"}, true},
        {"iv.txt that is no judge table", ".PST A = 1\n", {{"iv.txt", game_test::Bytes(fallBacks + "x\n")}},
         {"Source: iv.txt", "Line: 21", "Message: 書式が違います"}, false},
        {"config.xml without its system part", ".PST A = 1\n", {{"config.xml", game_test::Bytes("<config/>")}},
         {"Message: config.xml: the element 'system' is missing"}, false},
        {"the route screen's picture missing", ".SSL 0\n", {}, {"select/selbg"}, true},
        {"an ending roll picture missing", ".END\n", {}, {"ed01"}, true},
        {"a credit beyond the ending pictures", ".END\n",
         {{"ed01.png", game_test::SolidPng(800, 600, 10, 10, 10)},
          {"config.xml", game_test::Bytes(game_test::MinimalConfigWith("credit='1'", "credit='2'"))}},
         {"ed02"},
         true},
        {"a truncated PNG", ".SSL 0\n", {{"select/selbg.png", Cut(game_test::SolidPng(800, 600, 1, 2, 3))}},
         {"select/selbg"}, true},
        {"a PNG claiming 100000 x 100000", ".SSL 0\n", {{"select/selbg.png", PngClaiming(100000, 100000)}},
         {"select/selbg"}, true},
        {"a loop that never waits", "\n.LAB LOOP\n.PST A + 1\n.JMP LOOP\n", {},
         {"Source: _start.txt", "Line: 5", "Message: 待ちのないまま5000000個のコマンドが続きました（終わらないループ？）"}, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Settings());
        fs::remove(BoxLog());
        game_test::WriteDataArchives(Game(), c.script, "", c.members);
        Outcome out = Run({}, false, {{"VELM_MAX_FRAMES", "1500"}, {"VELM_INPUT", Clicks(1500)}});
        EXPECT_EQ(out.exitCode, 1) << out.debug;
        const std::string boxes = Boxes();
        EXPECT_NE(boxes.find("\tLumivale　体験版 Exception Error\tType: 0"), std::string::npos) << boxes;
        for (const std::string& piece : c.shown)
            EXPECT_NE(boxes.find(piece), std::string::npos) << piece << "\n" << boxes;
        EXPECT_NE(out.debug.find("Exception Error:"), std::string::npos) << out.debug;
        EXPECT_TRUE(Exists(Ini()));
        EXPECT_EQ(Exists(Settings() + "/save00.dat"), c.systemData);
    }
}

}  // namespace
