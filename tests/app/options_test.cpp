/*
 * Checks how the start turns a command line, the ini file's option string and response files into
 * the global option variables, and how the settings folder is chosen and made. Parse puts the
 * globals into a known state, runs ParseOptions and copies the result into an Options value that
 * can be compared and printed. Failures that end the process run as death tests, in a child
 * process, with message boxes written to a log where their text matters. Much of this state is
 * global, and so are the environment variables, so tests set what they depend on before the call.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/settings.h"
#include "lib/args.h"
#include "platform/debug.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "tests/test_files.h"

namespace {

// A copy of the option globals. The case tables fill it by position, so a new member has to be
// added to every row as well.
struct Options {
    int debug, archives, noMmx, driver, e, i, sound, fullScreen;
    std::u16string text;
    bool operator==(const Options& o) const {
        return debug == o.debug && archives == o.archives && noMmx == o.noMmx && driver == o.driver && e == o.e &&
               i == o.i && sound == o.sound && fullScreen == o.fullScreen && text == o.text;
    }
};

// gtest prints both values with this when a comparison fails; the labels follow the switches, such
// as D for -D and FS for full screen.
std::ostream& operator<<(std::ostream& out, const Options& o) {
    return out << "D" << o.debug << " A" << o.archives << " M" << o.noMmx << " SEL" << o.driver << " E" << o.e << " I"
               << o.i << " S" << o.sound << " FS" << o.fullScreen << " O'" << platform::Utf16ToUtf8(o.text) << "'";
}

Options Parse(const char16_t* commandLine, const char16_t* iniOptions) {
    ResetSettings();
    // Full screen starts on so that -W has something to switch off.
    GameSettings.m_bFullScreen = 1;
    OptionDebug = 5;  // ParseOptions starts it at 0
    // Cleared by hand so that a switch set by one case cannot pass for the result of the next.
    OptionUseArchives = OptionNoMmx = OptionChooseDriver = OptionE = OptionI = 0;
    OptionText.clear();
    ParseOptions(commandLine, iniOptions);
    return Options{OptionDebug, OptionUseArchives,          OptionNoMmx, OptionChooseDriver, OptionE, OptionI,
                   SoundSwitch, GameSettings.m_bFullScreen, OptionText};
}

TEST(Options, CommandLineAndIniOptionsTogether) {
    struct Case {
        const char16_t *commandLine, *ini;
        Options expected;
    } cases[] = {
        {u"velm", nullptr, {0, 0, 0, 0, 0, 0, 1, 1, u""}},
        {u"velm -W -S", nullptr, {0, 0, 0, 0, 0, 0, 0, 0, u""}},
        {u"velm", u"-W -S", {0, 0, 0, 0, 0, 0, 0, 0, u""}},  // as if given on the command line
        {u"velm -d2", nullptr, {2, 0, 0, 0, 0, 0, 1, 1, u""}},
        {u"velm -D", nullptr, {1, 0, 0, 0, 0, 0, 1, 1, u""}},
        {u"velm -Dx", nullptr, {1, 0, 0, 0, 0, 0, 1, 1, u""}},
        {u"velm -D2", u"-D", {1, 0, 0, 0, 0, 0, 1, 1, u""}},  // the last one counts
        {u"velm -a -m -e -i", nullptr, {0, 1, 1, 0, 1, 1, 1, 1, u""}},
        {u"velm --seldriver", nullptr, {0, 0, 0, 1, 0, 0, 1, 1, u""}},
        {u"velm --SELDRIVERX --x", nullptr, {0, 0, 0, 0, 0, 0, 1, 1, u""}},
        {u"velm -Ohello", u"-O\"two words\"", {0, 0, 0, 0, 0, 0, 1, 1, u"two words"}},
        {u"velm - -Z -Q -", nullptr, {0, 0, 0, 0, 0, 0, 1, 1, u""}},  // unknown letters ignored
        {u"velm extra -W", nullptr, {0, 0, 0, 0, 0, 0, 1, 0, u""}},   // later paths ignored
        {u"\"/opt/my games/velm\"\t-S", u"  ", {0, 0, 0, 0, 0, 0, 0, 1, u""}},
        {u"", u"-a@b", {0, 1, 0, 0, 0, 0, 1, 1, u""}},  // "@" inside a token is no file
    };
    // The ini string is parsed after the command line: -D2 there and a plain -D in the ini end as
    // 1, not 2.
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(c.commandLine, c.ini), c.expected)
            << platform::Utf16ToUtf8(c.commandLine) << " + " << (c.ini ? platform::Utf16ToUtf8(c.ini) : "");
    }
    // The program token sets the program's folder: the executable's own here.
    Parse(u"/somewhere/else/velm", nullptr);
    // The folder keeps its trailing slash: for /a/b/velm the expected text is /a/b/.
    std::string exe = platform::GetExecutablePath();
    EXPECT_EQ(platform::Utf16ToUtf8(ProgramFolder), exe.substr(0, exe.rfind('/') + 1));
}

TEST(Options, ResponseFiles) {
    TempFolder dirFolder("options_rsp");
    std::string dir = dirFolder.Path();
    std::string rsp = dir + "/my options.txt";
    // Mixed line ends both separate options. The @other.txt inside does not exist and must not be
    // followed: on a command line a missing response file would end the process.
    WriteText(rsp, "-D\r\n-W\n@other.txt\n");
    std::u16string name = platform::Utf8ToUtf16(rsp);

    std::u16string line = u"velm \"@" + name + u"\" -S";
    EXPECT_EQ(Parse(line.c_str(), nullptr), (Options{1, 0, 0, 0, 0, 0, 0, 0, u""}));

    platform::HeadlessMessageBoxHost& host = platform::GetHeadlessMessageBoxHost();
    platform::SetMessageBoxHost(&host);
    // The host keeps the boxes of earlier tests in the same process, so only the growth of the
    // list counts.
    size_t shown = host.Shown().size();
    // In the ini string a missing response file costs one box and parsing goes on: -A before it,
    // the -D and -W from the good file and -M after it all take effect.
    std::u16string ini = u"-A @" + platform::Utf8ToUtf16(dir) + u"/missing.txt \"@" + name + u"\" -M";
    EXPECT_EQ(Parse(u"velm", ini.c_str()), (Options{1, 1, 1, 0, 0, 0, 1, 0, u""}));
    ASSERT_EQ(host.Shown().size(), shown + 1);
    EXPECT_EQ(host.Shown().back().caption, u"Error");
    EXPECT_EQ(host.Shown().back().text, u"File not found '" + platform::Utf8ToUtf16(dir) + u"/missing.txt'");
    platform::SetMessageBoxHost(nullptr);
}

TEST(OptionsDeathTest, MissingResponseFileOnTheCommandLineEndsTheStart) {
    // The statement runs in a child process, so the message box host set inside it does not stay
    // set for later tests.
    EXPECT_EXIT(
        {
            platform::SetMessageBoxHost(&platform::GetHeadlessMessageBoxHost());
            ParseOptions(u"velm @/no/such/response.txt", nullptr);
        },
        ::testing::ExitedWithCode(1), "");
}

// Checks quoting by a round trip: the arguments become one line and ArgIterator has to split it
// into the same ones. The empty argument must come back as an empty token; if it were dropped,
// every later one would be off by one place.
TEST(Options, BuildCommandLineGivesTheArgumentsBack) {
    const char* argv[] = {"/usr/games/velm", "-W",    "two words",     "",     "tab\there", "quote\"d",
                          "back\\slash",     "end\\", "trail\\ blank", "\\\"", "ＭＳ 明朝", "@notafile"};
    int argc = static_cast<int>(std::size(argv)) - 1;  // the last one would be opened
    std::u16string line = BuildCommandLine(argc, argv);
    ArgIterator it(line.c_str());
    for (int i = 0; i < argc; ++i) {
        const char16_t* token = it.Next();
        ASSERT_NE(token, nullptr) << i;
        EXPECT_EQ(platform::Utf16ToUtf8(token), argv[i]) << platform::Utf16ToUtf8(line);
    }
    EXPECT_EQ(it.Next(), nullptr);
}

TEST(Folders, SettingsFolderInDocumentsElseProgramFolder) {
    TempFolder docsFolder("options_docs");
    std::string docs = docsFolder.Path();
    setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
    // Sets ProgramFolder, the place the second half of the test falls back to.
    GetProgramFolder(u"velm");
    SetupSettingsFolder();
    EXPECT_EQ(platform::Utf16ToUtf8(SettingsFolder), docs + "/quorrin/velm_trial");
    EXPECT_EQ(platform::Utf16ToUtf8(IniPath), docs + "/quorrin/velm_trial/velm.ini");
    EXPECT_TRUE(platform::DirectoryExists(docs + "/quorrin/velm_trial"));

    // Documents below a file cannot be made: the program folder it is, and the debug
    // output says so.
    WriteText(docs + "/file", "x");
    // The parent is a plain file, so the system refuses with "Not a directory", the reason quoted
    // in the debug output.
    std::string blocked = docs + "/file/Documents";
    setenv("XDG_DOCUMENTS_DIR", blocked.c_str(), 1);
    std::u16string said;
    platform::SetDebugCapture([&said](const std::u16string& text) { said += text; });
    SetupSettingsFolder();
    platform::SetDebugCapture(nullptr);
    std::u16string program = ProgramFolder;
    // ProgramFolder ends with a slash and SettingsFolder does not.
    program.pop_back();
    EXPECT_EQ(SettingsFolder, program);
    EXPECT_EQ(IniPath, program + u"/velm.ini");
    EXPECT_EQ(said, u"velm: no usable Documents folder \"" + platform::Utf8ToUtf16(blocked) +
                        u"\" (Not a directory); the settings and saves are kept in \"" + program + u"\"\n");
    unsetenv("XDG_DOCUMENTS_DIR");
}

// A Documents folder that is there but cannot hold the settings folder ends the start with
// the box, as any folder that cannot be made does.
TEST(FoldersDeathTest, SettingsFolderThatCannotBeMadeInDocumentsEndsTheProcess) {
    TempFolder docsFolder("options_blocked");
    const std::string docs = docsFolder.Path();
    WriteText(docs + "/quorrin", "a file");
    // The child's list of boxes is lost when it exits, so the log file is the way its text gets
    // back to this process.
    const std::string log = docs + "/../options_blocked_boxes.txt";
    // A log left by an earlier run would otherwise supply the first line read below.
    std::remove(log.c_str());
    EXPECT_EXIT(
        {
            setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
            platform::HeadlessMessageBoxHost& host = platform::GetHeadlessMessageBoxHost();
            host.SetLogPath(log);
            platform::SetMessageBoxHost(&host);
            SetupSettingsFolder();
        },
        ::testing::ExitedWithCode(1), "");
    std::string entry;
    std::getline(std::ifstream(log), entry);
    EXPECT_NE(entry.find("エラー\tError: 無効なディレクトリ名です。(" + docs + "/quorrin/velm_trial/)"),
              std::string::npos)
        << entry;
    std::remove(log.c_str());
}

TEST(FoldersDeathTest, FolderThatCannotBeMadeEndsTheProcess) {
    TempFolder dirFolder("options_mkdir");
    std::string dir = dirFolder.Path();
    WriteText(dir + "/file", "x");
    std::u16string path = platform::Utf8ToUtf16(dir + "/file/sub/");
    std::string log = dir + "/boxes.txt";
    EXPECT_EXIT(
        {
            platform::HeadlessMessageBoxHost& host = platform::GetHeadlessMessageBoxHost();
            host.SetLogPath(log);
            platform::SetMessageBoxHost(&host);
            CreateDirectories(path.c_str());
        },
        ::testing::ExitedWithCode(1), "");
    std::ifstream in(log);
    std::string entry;
    std::getline(in, entry);
    EXPECT_NE(entry.find("エラー\tError: 無効なディレクトリ名です。(" + dir + "/file/sub/)"), std::string::npos)
        << entry;
    // The parents are made one after the other, here a and then b.
    CreateDirectories(platform::Utf8ToUtf16(dir + "/a/b/c").c_str());  // the name after the last "/" is no folder
    EXPECT_TRUE(platform::DirectoryExists(dir + "/a/b"));
    EXPECT_FALSE(platform::DirectoryExists(dir + "/a/b/c"));
}

}  // namespace

namespace {

TEST(Options, StartReadsIniAndOptionsThenWritesBack) {
    TempFolder docsFolder("options_start");
    std::string docs = docsFolder.Path();
    setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
    std::string folder = docs + "/quorrin/velm_trial";
    ASSERT_TRUE(platform::CreateDirectories(folder));
    // The option string wins over the key: FullScreen=1 is read first, then -W turns it off, while
    // -D comes from the command line.
    WriteText(folder + "/velm.ini", "[velm]\nFullScreen=1\nOptions=-W -S\n");
    ResetSettings();
    ReadSettingsAndOptions(u"velm -D");
    EXPECT_EQ(OptionDebug, 1);
    EXPECT_EQ(SoundSwitch, 0);
    EXPECT_EQ(GameSettings.m_bFullScreen, 0);
    // WriteSettingsBack takes the FullScreen key from this, not from m_bFullScreen, which -W has
    // left at 0; otherwise line two of the file would read 0.
    EndedWindowed = 0;  // the player switched to full screen before quitting
    ASSERT_TRUE(WriteSettingsBack());
    std::ifstream in(folder + "/velm.ini");
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(second, "FullScreen=1");
    unsetenv("XDG_DOCUMENTS_DIR");
}

}  // namespace
