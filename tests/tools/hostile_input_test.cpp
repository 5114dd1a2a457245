// Bad input and write failures against the programs as a user meets them: every row is
// a reproducer that must end with a clear message, a failing exit status where it failed,
// and nothing lost. A full disk is a file-size limit, another user is "nobody", both in
// the child process that runs the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/archivewriter.h"
#include "tests/sound/ogg_fixture.h"
#include "tests/test_files.h"
#include "tests/title_clicks.h"

namespace {

const std::string kTool = VELM_TOOL_PATH;
const std::string kProgram = VELM_PROGRAM_PATH;

// A 3 x 3 RGB PNG.
const char kPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x03\x08\x02\x00\x00"
    "\x00\xd9\x4a\x22\xe8\x00\x00\x00\x12\x49\x44\x41\x54\x08\x99\x63\xe4\x12\x91\x83\x00\x26\x06\x18\x40\xb0\x00\x17"
    "\x7a\x00\xf6\xd9\x11\xc5\xa8\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

struct Limits {
    rlim_t fileSize = RLIM_INFINITY;  // bytes a file may grow to: a full disk
    bool unprivileged = false;        // run as "nobody" when we are root
    unsigned seconds = 60;            // a hang is killed after this
};

struct Outcome {
    int status;  // the exit status, or -1 when killed (a crash, a hang)
    std::string out, err;
    uint64_t peakBytes;  // the most memory the command (or a process it ran) held at once
};

// Runs a shell command in a child process under the limits.
Outcome RunIn(const TempFolder& work, const std::string& command, const Limits& limits = {}) {
    const std::string outPath = work / ".out", errPath = work / ".err";
    pid_t child = fork();
    if (child == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(125);
        if (chdir(work.Path().c_str()) != 0) _exit(125);
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG, as on a full disk
        struct rlimit size = {limits.fileSize, limits.fileSize};
        if (limits.fileSize != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(125);
        if (limits.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
        alarm(limits.seconds);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage = {};
    wait4(child, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(outPath), ReadText(errPath),
            static_cast<uint64_t>(usage.ru_maxrss) * 1024};
}

std::string Tool(const std::string& args) { return "'" + kTool + "' " + args; }

void ExpectFailure(const Outcome& o, const std::string& message, const std::string& what) {
    EXPECT_EQ(o.status, 1) << what << "\n" << o.err;
    EXPECT_NE(o.err.find(message), std::string::npos) << what << ": stderr was\n" << o.err;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A work folder with the inputs every row may use: a picture, a sound folder, a small
// source folder and an archive of it.
class HostileInput : public ::testing::Test {
protected:
    HostileInput() : m_work("hostile_input") {
        chmod(m_work.Path().c_str(), 0755);
        WriteText(m_work / "good.png", std::string(kPng, sizeof kPng - 1));
        std::filesystem::create_directories(m_work / "snd/se");
        ogg_fixture::WriteFile(m_work / "snd/se/a.ogg",
                               ogg_fixture::Encode(ogg_fixture::Tone(1, 11025, 4000), 1, 11025));
        std::filesystem::create_directories(m_work / "src/sub");
        WriteText(m_work / "src/a.txt", std::string(3000, 'a'));
        WriteText(m_work / "src/sub/b.txt", "bee");
        EXPECT_EQ(RunIn(m_work, Tool("dpk create --compress none src.dpk src")).status, 0);
    }

    TempFolder m_work;
};

// --- velm-tool as an authoring tool: outputs ---

// A full disk part-way through a write leaves the old output whole and no temporary.
TEST_F(HostileInput, FailedWritesKeepTheOldOutput) {
    std::filesystem::create_directories(m_work / "big");
    WriteText(m_work / "big/x.bin", std::string(200000, 'x'));
    std::filesystem::create_directories(m_work / "ext");
    struct Case {
        const char* what;
        std::string command, output;
        rlim_t limit;
    } cases[] = {
        {"dpk create", Tool("dpk create --compress none out.dpk big"), "out.dpk", 100000},
        {"dpk extract", Tool("dpk extract src.dpk ext"), "ext/a.txt", 1000},
        {"sound play", Tool("sound play snd se/a.ogg out.wav --loop 2"), "out.wav", 20000},
        {"image decode", Tool("image decode good.png out.bmp"), "out.bmp", 40},
        {"text render", Tool("text render 'あいう' out.bmp"), "out.bmp", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(m_work / c.output, "the old, good output");
        Outcome o = RunIn(m_work, c.command, Limits{c.limit});
        ExpectFailure(o, "cannot write", c.what);
        EXPECT_EQ(ReadText(m_work / c.output), "the old, good output");
        const std::string folder = std::filesystem::path(m_work / c.output).parent_path().string();
        for (const std::string& name : Entries(folder)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        // Without the limit the same command succeeds, so the row shows the write failing.
        EXPECT_EQ(RunIn(m_work, c.command).status, 0);
        EXPECT_NE(ReadText(m_work / c.output), "the old, good output");
    }
}

// What is in an output's place and is no regular file is never removed or written through.
TEST_F(HostileInput, OutputsThatAreNoFilesAreLeftAlone) {
    std::filesystem::create_directories(m_work / "elsewhere/dir");
    WriteText(m_work / "elsewhere/victim.txt", "not yours");
    std::filesystem::create_directories(m_work / "x1");
    ASSERT_EQ(symlink((m_work / "elsewhere/victim.txt").c_str(), (m_work / "x1/a.txt").c_str()), 0);
    std::filesystem::create_directories(m_work / "x2");
    ASSERT_EQ(symlink((m_work / "elsewhere/dir").c_str(), (m_work / "x2/sub").c_str()), 0);
    std::filesystem::create_directories(m_work / "empty");
    ASSERT_EQ(mkfifo((m_work / "fifo.wav").c_str(), 0644), 0);
    struct Case {
        const char* what;
        std::string command, message;
    } cases[] = {
        {"image decode into an empty folder", Tool("image decode good.png empty"), "not a regular file"},
        {"text render into an empty folder", Tool("text render x empty"), "not a regular file"},
        {"dpk create over a folder", Tool("dpk create empty src"), "not a regular file"},
        {"sound play into a FIFO", Tool("sound play snd se/a.ogg fifo.wav"), "not a regular file"},
        {"dpk extract through a file link", Tool("dpk extract src.dpk x1"), "'x1/a.txt' is a link"},
        {"dpk extract through a folder link", Tool("dpk extract src.dpk x2"), "'x2/sub' is a link"},
    };
    for (const Case& c : cases)
        ExpectFailure(RunIn(m_work, c.command, Limits{RLIM_INFINITY, false, 20}), c.message, c.what);
    EXPECT_TRUE(IsDirectory(m_work / "empty"));
    EXPECT_TRUE(Entries(m_work / "empty").empty());
    EXPECT_EQ(ReadText(m_work / "elsewhere/victim.txt"), "not yours");
    EXPECT_TRUE(Entries(m_work / "elsewhere/dir").empty());
    EXPECT_EQ(ReadText(m_work / "x2/a.txt"), std::string(3000, 'a'));  // the rest is extracted
    struct stat st;
    ASSERT_EQ(lstat((m_work / "fifo.wav").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// --- inputs ---

TEST_F(HostileInput, BadInputsFailClearly) {
    WriteText(m_work / "huge", "");
    ASSERT_EQ(truncate((m_work / "huge").c_str(), off_t(200) << 30), 0);  // sparse: 200 GB
    std::filesystem::create_directories(m_work / "unreadable");
    WriteText(m_work / "unreadable/x.ogg", "OggS");
    ASSERT_EQ(chmod((m_work / "unreadable/x.ogg").c_str(), 0), 0);
    ASSERT_EQ(mkfifo((m_work / "src/pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink(".", (m_work / "src/sub/loop").c_str()), 0);  // would nest for ever
    WriteText(m_work / "loop.txt", "\n.LAB L\n.PST A = 1\n.JMP L\n");
    struct Case {
        const char* what;
        std::string command;
        int status;
        std::string message;
        Limits limits;
    } cases[] = {
        {"image decode of 200 GB", Tool("image decode huge o.bmp"), 1, "'huge' is too large", {}},
        {"xml dump of 200 GB", Tool("xml dump huge"), 1, "'huge' is too large", {}},
        {"script compile of 200 GB", Tool("script compile huge"), 1, "'huge' is too large", {}},
        {"script iv of 200 GB", Tool("script iv huge"), 1, "'huge' is too large", {}},
        {"script run of 200 GB", Tool("script run huge"), 1, "'huge' is too large", {}},
        {"dpk cat of an unreadable member",
         Tool("dpk cat unreadable x.ogg"),
         1,
         "cannot be read",
         {RLIM_INFINITY, true}},
        {"dpk create beside a FIFO",
         Tool("dpk create withpipe.dpk src"),
         0,
         "skipped 'src/pipe'",
         {RLIM_INFINITY, false, 20}},
        {"sound play --loop 1e9",
         Tool("sound play snd se/a.ogg o.wav --loop 1e9"),
         1,
         "more than a WAV file holds",
         {}},
        {"script run of an endless loop",
         Tool("script run loop.txt --max-nodes 1000 >/dev/null"),
         1,
         "stopped after 1000 nodes",
         {RLIM_INFINITY, false, 20}},
        {"script run of an endless loop, default limit",
         Tool("script run loop.txt >/dev/null"),
         1,
         "stopped after 5000000 nodes",
         {RLIM_INFINITY, false, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome o = RunIn(m_work, c.command, c.limits);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    }
    EXPECT_FALSE(std::ifstream(m_work / "o.wav").good());
    EXPECT_EQ(RunIn(m_work, Tool("dpk list withpipe.dpk") + " | cut -f1").out, "a.txt\nsub/b.txt\n");
    EXPECT_NE(RunIn(m_work, Tool("dpk create withpipe.dpk src")).err.find("skipped 'src/sub/loop'"), std::string::npos);
}

// Member paths as `dpk list` and `dpk extract` meet them: whole however long, and each
// member's bytes under its own path only. A path the system cannot make is named and makes
// the exit status 1; the other members are extracted.
TEST_F(HostileInput, ExtractKeepsEveryMemberUnderItsOwnWholePath) {
    const std::string folder(200, 'f'), name(58, 'n');  // folder + "/" + name: 259 characters
    std::string tooDeep;                                // over 4096 bytes
    for (char c = 'a'; c < 'a' + 17; ++c) tooDeep += std::string(250, c) + "/";
    tooDeep += "x.txt";
    std::string wide;  // 240 bytes in the archive, 360 as a name on the disk
    for (int i = 0; i < 120; ++i) wide += "漢";
    struct Member {
        std::string path, bytes;
    };
    struct Case {
        const char* what;
        std::vector<Member> members;  // in listing order
        std::vector<std::string> unmakeable;
    } cases[] = {
        {"a path of 300 characters",
         {{std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(98, 'c'), "deep"}},
         {}},
        {"paths alike in their first 259 characters",
         {{folder + "/" + name, "first"}, {folder + "/" + name + "-second", "second"}},
         {}},
        {"a name as long as the file system allows", {{std::string(255, 'l'), "long"}}, {}},
        {"a name longer than the file system allows", {{wide, "wide"}, {"ok.txt", "ok"}}, {wide}},
        {"a path longer than the system allows", {{tooDeep, "too deep"}, {"ok.txt", "ok"}}, {tooDeep}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DpkNode root;
        root.directory = true;
        std::string listing;
        for (const Member& m : c.members) {
            AddDpkMember(&root, m.path, std::vector<uint8_t>(m.bytes.begin(), m.bytes.end()));
            listing += m.path + "\n";
        }
        std::vector<uint8_t> archive;
        std::string error;
        ASSERT_TRUE(WriteDpkArchive(root, {}, &archive, &error)) << error;
        WriteText(m_work / "paths.dpk", std::string(archive.begin(), archive.end()));
        EXPECT_EQ(RunIn(m_work, Tool("dpk list paths.dpk") + " | cut -f1").out, listing);

        Outcome o = RunIn(m_work, Tool("dpk extract paths.dpk ext"));
        EXPECT_EQ(o.status, c.unmakeable.empty() ? 0 : 1) << o.err;
        for (const std::string& path : c.unmakeable) EXPECT_NE(o.err.find(path), std::string::npos) << o.err;
        std::vector<std::string> written;
        for (const Member& m : c.members) {
            if (std::find(c.unmakeable.begin(), c.unmakeable.end(), m.path) != c.unmakeable.end()) continue;
            EXPECT_EQ(ReadText(m_work / "ext/" + m.path), m.bytes) << m.path;
            written.push_back("./" + m.path + "\n");
        }
        std::sort(written.begin(), written.end());
        std::string files;
        for (const std::string& w : written) files += w;
        EXPECT_EQ(RunIn(m_work, "cd ext && find . -type f | LC_ALL=C sort").out, files);  // nothing else, no temporary
        RunIn(m_work, "rm -rf ext");  // also below paths too long to name whole
    }
}

// What extract costs grows with what it writes: not with a member's unpacked size (it is
// written as it unpacks), nor with the members times the size of their folder (each folder
// is swept once and synced once, the members' data with one sync of the file system).
// strace counts the syncs and the reads of folders.
TEST_F(HostileInput, ExtractCostGrowsWithWhatItWrites) {
    ASSERT_EQ(RunIn(m_work, "strace -o /dev/null true").status, 0) << "these rows need strace (run.sh installs it)";
    std::filesystem::create_directories(m_work / "zeros");
    WriteText(m_work / "zeros/z.bin", "");
    ASSERT_EQ(truncate((m_work / "zeros/z.bin").c_str(), off_t(256) << 20), 0);  // sparse
    std::filesystem::create_directories(m_work / "many/voice");
    std::filesystem::create_directories(m_work / "many/se");
    for (int i = 0; i < 2000; ++i)
        WriteText(m_work / (i < 1900 ? "many/voice/v" : "many/se/s") + std::to_string(i) + ".txt",
                  std::string(100 + i % 50, 'v'));
    struct Case {
        const char* what;
        std::string source;
        uint64_t maxPeakBytes;
        int maxSyncs, maxFolderReads;
    } cases[] = {
        {"a member that unpacks to 256 MiB", "zeros", uint64_t(64) << 20, 2, 5},
        {"2,000 members in two folders", "many", uint64_t(64) << 20, 3, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(RunIn(m_work, Tool("dpk create cost.dpk " + c.source)).status, 0);
        // A leak check cannot stop a traced process; the other rows run extract with it.
        Outcome o = RunIn(m_work,
                          "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -f -o trace.txt "
                          "-e trace=fsync,fdatasync,syncfs,getdents64 " +
                              Tool("dpk extract cost.dpk ext"));
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_LT(o.peakBytes, c.maxPeakBytes);
        int syncs = 0, folderReads = 0;
        std::istringstream trace(ReadText(m_work / "trace.txt"));
        for (std::string line; std::getline(trace, line);) {
            for (const char* call : {"fsync(", "fdatasync(", "syncfs("}) syncs += line.find(call) != std::string::npos;
            folderReads += line.find("getdents64(") != std::string::npos;
        }
        EXPECT_LE(syncs, c.maxSyncs);
        EXPECT_LE(folderReads, c.maxFolderReads);
        EXPECT_EQ(RunIn(m_work, "diff -r " + c.source + " ext").status, 0);
        RunIn(m_work, "rm -rf ext cost.dpk trace.txt");
    }
}

// A write error on standard output is a failure, whatever the command.
TEST_F(HostileInput, StandardOutputErrorsFail) {
    WriteText(m_work / "a.xml", "<a><b x=\"1\"/></a>");
    WriteText(m_work / "s.txt", ".PST A = 1\n");
    WriteText(m_work / "iv.txt", "#0\nE\nA == 1\n");
    const std::string commands[] = {"dpk list src.dpk",
                                    "dpk cat src.dpk a.txt",
                                    "xml dump a.xml",
                                    "script compile s.txt",
                                    "script iv iv.txt",
                                    "script run s.txt",
                                    "help"};
    for (const std::string& command : commands) {
        EXPECT_EQ(RunIn(m_work, Tool(command)).status, 0) << command;
        ExpectFailure(RunIn(m_work, Tool(command + " >/dev/full")), "cannot write to standard output", command);
    }
}

// --- the program and the player's files ---

class ProgramRun : public ::testing::Test {
protected:
    ProgramRun() : m_work("program_run"), m_settings(m_work / "docs/quorrin/velm_trial") {
        std::filesystem::create_directories(m_settings);
    }

    Outcome RunVelm(const std::string& env = "", rlim_t fileSize = RLIM_INFINITY) {
        return RunIn(m_work,
                     "XDG_DOCUMENTS_DIR='" + m_work / "docs" + "' XDG_CONFIG_HOME='" + m_work / "config" +
                         "' VELM_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VELM_MAX_FRAMES=3 " + env +
                         " '" + kProgram + "'",
                     Limits{fileSize, false, 60});
    }

    std::string Ini() const { return m_settings + "/velm.ini"; }
    TempFolder m_work;
    std::string m_settings;
};

// An ini entry that is a link to a device or a FIFO is refused, not replaced.
TEST_F(ProgramRun, IniThatIsNoRegularFileIsLeftAlone) {
    const std::string device = m_work / "dev";
    bool haveDevice = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;  // as /dev/null, where allowed
    ASSERT_EQ(mkfifo((m_work / "fifo").c_str(), 0644), 0);
    std::vector<std::string> targets = {m_work / "fifo"};
    if (haveDevice) targets.push_back(device);
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        std::remove(Ini().c_str());
        ASSERT_EQ(symlink(target.c_str(), Ini().c_str()), 0);
        struct stat before, after;
        ASSERT_EQ(stat(target.c_str(), &before), 0);
        EXPECT_EQ(RunVelm().status, 0);
        ASSERT_EQ(stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        struct stat link;
        ASSERT_EQ(lstat(Ini().c_str(), &link), 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode));
    }
}

// The write-back removes the temporaries that killed runs left, and changes only its keys.
TEST_F(ProgramRun, WriteBackClearsStaleTemporariesAndKeepsOtherLines) {
    for (const char* stale : {"velm.ini.tmpa1B2c3", "velm.ini.tmpZZZZZZ"})
        WriteText(m_settings + "/" + stale, "[velm]\n");
    const std::string sjis = "\x82\xa0\x82\xa2";  // "あい" in Shift-JIS
    WriteText(Ini(), "[mine]\rname=" + sjis + "\rnote=a\r[velm]\rMainVolume=77\rBaseColor=999,-1\r");
    EXPECT_EQ(RunVelm().status, 0);
    std::vector<std::string> iniFiles;  // the system data may stand beside them
    for (const std::string& entry : Entries(m_settings))
        if (entry.rfind("velm.ini", 0) == 0) iniFiles.push_back(entry);
    EXPECT_EQ(iniFiles, (std::vector<std::string>{"velm.ini"}));
    std::string ini = ReadText(Ini());
    const std::string mine = "[mine]\rname=" + sjis + "\rnote=a\r[velm]\r";
    EXPECT_EQ(ini.compare(0, mine.size(), mine), 0) << ini;
    EXPECT_NE(ini.find("MainVolume=77\r"), std::string::npos) << ini;
    EXPECT_NE(ini.find("BaseColor=255,0,240,160\r"), std::string::npos) << ini;
}

// A second process with the same settings folder ends at once, whatever its runtime folder,
// and writes nothing.
TEST_F(ProgramRun, SecondInstanceWithAnotherRuntimeFolderDoesNotRun) {
    WriteText(Ini(), "[velm]\nMainVolume=12\n");
    int held = open((m_settings + "/VELM.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    std::filesystem::create_directories(m_work / "run2");
    EXPECT_EQ(RunVelm("XDG_RUNTIME_DIR='" + m_work / "run2" + "' VELM_BOX_LOG=boxes").status, 0);
    close(held);
    EXPECT_EQ(ReadText(Ini()), "[velm]\nMainVolume=12\n");
    EXPECT_FALSE(std::ifstream(m_work / "boxes").good());  // it never got as far as a box
}

// On a full disk the system data cannot be written: the player is told once, not at every
// end of a run, the game goes on, and the file of the earlier start stays whole. The play:
// a new game, back to the title from the menu (the first end of a run), then the title
// until the frame limit ends the second run.
TEST_F(ProgramRun, AFullDiskIsToldOnceAndTheGameGoesOn) {
    WriteText(m_work / "play.input", velm_test::TitleClicks(100) + "300: menu=40003\n");
    const std::string play = "VELM_INPUT=play.input VELM_MAX_FRAMES=500 VELM_BOX_LOG=boxes ";
    ASSERT_EQ(RunVelm(play).status, 0) << "the demo data of this build (velm_demo_build makes it)";
    ASSERT_TRUE(std::ifstream(m_settings + "/save00.dat").good());
    const std::string earlier = ReadText(m_settings + "/save00.dat");
    std::remove((m_work / "boxes").c_str());
    // Room for the settings file, not for the system data.
    Outcome o = RunVelm(play, 1000);
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string boxes = ReadText(m_work / "boxes");
    size_t told = 0;
    for (size_t at = boxes.find("システムデータを保存できませんでした。"); at != std::string::npos;
         at = boxes.find("システムデータを保存できませんでした。", at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << boxes;
    EXPECT_NE(boxes.find("\tエラー\t"), std::string::npos) << boxes;
    EXPECT_EQ(ReadText(m_settings + "/save00.dat"), earlier);
    EXPECT_NE(o.err.find("save00.dat:"), std::string::npos) << o.err;
}

// A bad input script for a headless run: the box is logged and the exit status says so.
TEST_F(ProgramRun, BadInputScriptFailsTheRun) {
    WriteText(m_work / "bad.input", "this is no input line\n");
    Outcome o = RunVelm("VELM_INPUT=bad.input VELM_BOX_LOG=boxes");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(ReadText(m_work / "boxes").find("bad.input"), std::string::npos);
    WriteText(m_work / "good.input", "0: key=\n");
    EXPECT_EQ(RunVelm("VELM_INPUT=good.input").status, 0);
}

}  // namespace
