/*
 * Checks INI text in memory first: bytes go through ParseText into an IniFile, are looked up or
 * changed with Get and Set, and come back through Serialize for comparison with exact expected
 * bytes. The later tests work on disk, where Load, Save and the atomic replacement must leave
 * either the old content or the new, and no temporaries of their own. Each disk test works in its
 * own TempFolder, and listing that folder afterwards is how leftovers are noticed. One test lowers
 * a process-wide file-size limit and must restore it before anything else writes.
 */
#include "platform/ini.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/atomicfile.h"
#include "platform/file.h"
#include "platform/text.h"
#include "tests/test_files.h"

namespace {

using platform::IniFile;

// Passes the size explicitly, so a NUL inside the text does not end it early; the UTF-16 and NUL
// cases below depend on that.
IniFile ParseText(const std::string& text) {
    IniFile ini;
    ini.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return ini;
}

// Names that begin with a dot are skipped, which drops "." and ".." but would also hide a
// dot-named leftover. A folder that cannot be opened counts as 0.
int CountEntries(const std::string& dir) {
    int n = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

// readdir gives names in no fixed order, so they are sorted to compare with a literal list. The
// order is by byte: digits come before capitals, and capitals before small letters.
std::vector<std::string> SortedEntries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Shared by the reading and the rewriting test, so a change here must be carried into both
// expectations. [Other] comes first and has its own FontName, so a lookup that ignored sections
// would return "kept" for velm. The blank line at the end shows where a new key is inserted.
const char kEdited[] =
    "; the player's own notes\n"
    "[Other]\n"
    "FontName = kept\n"
    "\n"
    "[VELM]\n"
    "  fullscreen =  1  \n"
    "FontName=\"  spaced  \"\n"
    "Quoted='x'\n"
    "Half=\"x\n"
    "Empty=\n"
    "Blank=   \n"
    "NoEquals line\n"
    "Dup=first\n"
    "Dup=second\n"
    "Semi=a ; not a comment\n"
    "\n";

// Looks up one key per case in the shared text. A line without '=' is no key, the first of two
// equal keys wins, and a ';' inside a value belongs to the value.
TEST(IniFile, ReadsPrivateProfileValues) {
    IniFile ini = ParseText(kEdited);
    struct Case {
        const char16_t *section, *key;
        bool found;
        const char16_t* value;
    } cases[] = {
        {u"velm", u"FullScreen", true, u"1"},         // names ignore case, value trimmed
        {u"velm", u"FontName", true, u"  spaced  "},  // one pair of quotes removed
        {u"velm", u"Quoted", true, u"x"},
        {u"velm", u"Half", true, u"\"x"},  // unmatched quote stays
        {u"velm", u"Empty", true, u""},
        {u"velm", u"Blank", true, u""},
        {u"velm", u"Missing", false, u""},
        {u"velm", u"NoEquals line", false, u""},
        {u"velm", u"Dup", true, u"first"},
        {u"velm", u"Semi", true, u"a ; not a comment"},
        {u"other", u"fontname", true, u"kept"},
        {u"nowhere", u"FontName", false, u""},
    };
    for (const Case& c : cases) {
        // The preset shows that a failed Get leaves the caller's string alone, which lets callers
        // put a default there first. An empty value differs from a missing one: "Empty=" is found
        // and clears the string.
        std::u16string value = u"untouched";
        bool found = ini.Get(c.section, c.key, &value);
        SCOPED_TRACE(platform::Utf16ToUtf8(std::u16string(c.key)));
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(value, c.found ? std::u16string(c.value) : u"untouched");
    }
}

// Compares the whole output, so a change to any line that was not set shows up too, even in its
// spacing or quotes.
TEST(IniFile, SetRewritesOnlyItsLines) {
    IniFile ini = ParseText(kEdited);
    // The file's own spelling of the key stays while the blanks around it go: "  fullscreen =  1
    // " becomes "fullscreen=0".
    ini.Set(u"velm", u"FullScreen", u"0");
    // Only the first Dup line changes, the same one Get reads; "Dup=second" stays as it was.
    ini.Set(u"velm", u"Dup", u"third");
    // A new key goes after the section's last line that is not blank, so NewKey=7 lands above the
    // closing blank line and not below it.
    ini.Set(u"velm", u"NewKey", u"7");
    // A section that does not exist yet is added at the end of the text with its key.
    ini.Set(u"Fresh", u"A", u"b");
    EXPECT_EQ(ini.Serialize(),
              "; the player's own notes\n"
              "[Other]\n"
              "FontName = kept\n"
              "\n"
              "[VELM]\n"
              "fullscreen=0\n"
              "FontName=\"  spaced  \"\n"
              "Quoted='x'\n"
              "Half=\"x\n"
              "Empty=\n"
              "Blank=   \n"
              "NoEquals line\n"
              "Dup=third\n"
              "Dup=second\n"
              "Semi=a ; not a comment\n"
              "NewKey=7\n"
              "\n"
              "[Fresh]\n"
              "A=b\n");
}

// Parsing trims values and removes one pair of quotes, so a value with outer blanks or quotes of
// its own survives only if writing protects it. The list holds such values, along with ones that
// look like a section, a comment or another key.
TEST(IniFile, ValuesSurviveTheirOwnRoundTrip) {
    const std::u16string values[] = {
        u"plain", u"  outer blanks ", u"\"quoted\"", u"'single'", u"", u"ＭＳ 明朝", u"a=b", u"[x]", u";x"};
    IniFile ini;
    for (size_t i = 0; i < std::size(values); ++i)
        ini.Set(u"s", u"k" + platform::Utf8ToUtf16(std::to_string(i)), values[i]);
    // A line break inside a value would split its line in the file. Each CR and each LF becomes
    // one space instead, so "two\r\nthree" is read back with two spaces.
    ini.Set(u"s", u"lines", u"one\ntwo\r\nthree");
    IniFile again = ParseText(ini.Serialize());
    for (size_t i = 0; i < std::size(values); ++i) {
        std::u16string got;
        ASSERT_TRUE(again.Get(u"s", u"k" + platform::Utf8ToUtf16(std::to_string(i)), &got));
        EXPECT_EQ(got, values[i]);
    }
    std::u16string got;
    ASSERT_TRUE(again.Get(u"s", u"lines", &got));
    EXPECT_EQ(got, u"one two  three");
}

// One small text in UTF-8, UTF-8 with a BOM, Shift-JIS and both UTF-16 byte orders must give the
// same value and then be written back in the encoding it came in.
TEST(IniFile, DecodesEveryEncodingItReads) {
    const std::u16string face = u"ＭＳ ゴシック";
    std::string utf8 = "[velm]\r\nFontName=" + platform::Utf16ToUtf8(face) + "\r\n";
    std::string sjis = "[velm]\nFontName=" + platform::Utf16ToSjis(face) + "\n";
    std::string utf16le = "\xFF\xFE", utf16be = "\xFE\xFF";
    // Splits each UTF-16 unit into bytes by hand, low byte first for one file and high byte first
    // for the other: '[' is 0x5B, so it gives 5B 00 and 00 5B.
    for (char16_t c : platform::Utf8ToUtf16(utf8)) {
        utf16le += static_cast<char>(c & 0xFF);
        utf16le += static_cast<char>(c >> 8);
        utf16be += static_cast<char>(c >> 8);
        utf16be += static_cast<char>(c & 0xFF);
    }
    // The last entry adds a single byte to the little-endian text, leaving half a unit at its end.
    const std::string files[] = {utf8, "\xEF\xBB\xBF" + utf8, sjis, utf16le, utf16be, utf16le + "\x41"};
    for (const std::string& file : files) {
        IniFile ini = ParseText(file);
        std::u16string value;
        ASSERT_TRUE(ini.Get(u"velm", u"fontname", &value));
        EXPECT_EQ(value, face);
    }
    // Written back as read, BOM and CR LF line breaks kept; only a UTF-16 file's odd last
    // byte, which is no character, goes.
    for (const std::string& file : files) {
        // The loop variable is a reference into the array, so comparing addresses picks out the
        // odd-length entry, the only one whose output differs from its input.
        std::string expected = &file == &files[5] ? utf16le : file;
        EXPECT_EQ(ParseText(file).Serialize(), expected);
    }
}

TEST(IniFile, LinesItDoesNotSetComeBackByteForByte) {
    const std::string name = platform::Utf16ToUtf8(u"あい");
    const std::string sjisFace = platform::Utf16ToSjis(u"ＭＳ ゴシック");
    // Builds little-endian UTF-16 with its BOM. The two bytes are added as a character list
    // because the high byte of an ASCII letter is zero and would end a C string.
    auto le16 = [](const std::u16string& text) {
        std::string out = "\xFF\xFE";
        for (char16_t c : text) out += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        return out;
    };
    // In the mixed case both the break added after "C=3" and the one after "D=5" are CR LF, like
    // the file's first line.
    struct Case {
        const char* what;
        std::string file;
        std::u16string key, value;  // set in [velm]
        std::string expected;
        std::u16string readKey, readValue;  // a value read from [velm] before the set
    } cases[] = {
        {"a Shift-JIS line beside UTF-8 lines",
         "[other]\nname=" + name + "\n[velm]\nFontName=" + sjisFace + "\nMainVolume=1\n", u"MainVolume", u"77",
         "[other]\nname=" + name + "\n[velm]\nFontName=" + sjisFace + "\nMainVolume=77\n", u"FontName",
         u"ＭＳ ゴシック"},
        {"CR line ends", "[velm]\rMainVolume=77\r", u"SeVolume", u"5", "[velm]\rMainVolume=77\rSeVolume=5\r",
         u"MainVolume", u"77"},
        {"mixed line ends, none at the end", "[velm]\r\nA=1\nB=2\rC=3", u"D", u"5",
         "[velm]\r\nA=1\nB=2\rC=3\r\nD=5\r\n", u"B", u"2"},
        {"a NUL in another line", std::string("[velm]\nNote=a\0b\nMainVolume=1\n", 28), u"MainVolume", u"2",
         std::string("[velm]\nNote=a\0b\nMainVolume=2\n", 28), u"MainVolume", u"1"},
        {"a byte that is no text at all", "[x]\n\xFF\xFE\x80 junk\n[velm]\nA=1\n", u"A", u"2",
         "[x]\n\xFF\xFE\x80 junk\n[velm]\nA=2\n", u"A", u"1"},
        {"UTF-16 stays UTF-16", le16(u"[other]\r\nname=あい\r\n[velm]\r\nA=1\r\n"), u"A", u"二",
         le16(u"[other]\r\nname=あい\r\n[velm]\r\nA=二\r\n"), u"A", u"1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IniFile ini = ParseText(c.file);
        std::u16string value;
        // Reading before the set proves that the odd bytes did not keep the section from being
        // understood; in the first case the Shift-JIS line is decoded although its neighbour is
        // UTF-8.
        EXPECT_TRUE(ini.Get(u"velm", c.readKey, &value));
        EXPECT_EQ(value, c.readValue);
        ini.Set(u"velm", c.key, c.value);
        EXPECT_EQ(ini.Serialize(), c.expected);
    }
}

// A missing file and one that cannot be read give different results, so a caller can tell a first
// start from a real failure. The same object is reused and must still load after both.
TEST(IniFile, LoadTellsMissingFromUnreadable) {
    TempFolder folder("ini_load");
    std::string dir = folder.Path();
    IniFile ini;
    EXPECT_EQ(ini.Load(dir + "/none.ini"), IniFile::LoadResult::Missing);
    std::string error;
    EXPECT_EQ(ini.Load(dir, &error), IniFile::LoadResult::Failed);
    EXPECT_NE(error.find("folder"), std::string::npos);
    WriteText(dir + "/a.ini", "[velm]\nx=1\n");
    EXPECT_EQ(ini.Load(dir + "/a.ini"), IniFile::LoadResult::Loaded);
    std::u16string v;
    EXPECT_TRUE(ini.Get(u"velm", u"x", &v));
}

TEST(AtomicFile, ReplacesAndLeavesNoTemporary) {
    TempFolder folder("atomic_ok");
    std::string dir = folder.Path();
    std::string path = dir + "/data.bin";
    // The first call has no file to replace and creates it; the second replaces it.
    ASSERT_TRUE(platform::ReplaceFileAtomically(path, "first", 5));
    ASSERT_TRUE(platform::ReplaceFileAtomically(path, "second", 6));
    EXPECT_EQ(ReadText(path), "second");
    EXPECT_EQ(CountEntries(dir), 1);
    // Through a link, the file it points to is replaced and the link stays.
    ASSERT_EQ(symlink(path.c_str(), (dir + "/link").c_str()), 0);
    ASSERT_TRUE(platform::ReplaceFileAtomically(dir + "/link", "third", 5));
    EXPECT_EQ(ReadText(path), "third");
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report the regular file behind it.
    ASSERT_EQ(lstat((dir + "/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(CountEntries(dir), 2);
    std::string error;
    EXPECT_FALSE(platform::ReplaceFileAtomically(dir + "/missing/x.bin", "x", 1, &error));
    EXPECT_FALSE(error.empty());
}

TEST(AtomicFile, FailedWriteKeepsTheOldFileWhole) {
    TempFolder folder("atomic_fail");
    std::string dir = folder.Path();
    std::string path = dir + "/velm.ini";
    WriteText(path, "[velm]\nFullScreen=1\n");
    IniFile ini;
    ASSERT_EQ(ini.Load(path), IniFile::LoadResult::Loaded);
    // Makes the new text far longer than the 100-byte limit set below, so the write cannot
    // complete.
    ini.Set(u"velm", u"FontName", std::u16string(4000, u'x'));

    // A file-size limit makes the write itself fail part-way, as a full disk would.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit is lowered. An ordinary process may raise it again up to the hard limit,
    // but could not raise a lowered hard limit.
    small.rlim_cur = 100;
    // Writing past the limit raises SIGXFSZ, which ends the process by default; when it is
    // ignored, the write returns an error instead.
    sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    bool saved = ini.Save(path, &error);
    // The limit and the handler are restored before the checks, since they hold for the whole
    // process and would affect the test output and later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(ReadText(path), "[velm]\nFullScreen=1\n");
    EXPECT_EQ(CountEntries(dir), 1);

    // A folder that cannot take the temporary file: the old file is not touched.
    ASSERT_EQ(symlink("/proc/self", (dir + "/proc").c_str()), 0);
    EXPECT_FALSE(platform::ReplaceFileAtomically(dir + "/proc/x.bin", "x", 1, &error));
    EXPECT_NE(error.find("cannot create a temporary"), std::string::npos) << error;
}

// Only a regular file is replaced, directly or through a link; anything else in the
// entry's place is refused and left as it was.
TEST(AtomicFile, ReplacesOnlyRegularFiles) {
    TempFolder folder("atomic_kinds");
    const std::string dir = folder.Path();
    ASSERT_TRUE(platform::CreateDirectories(dir + "/folder/inside"));
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/null", (dir + "/to_device").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/fifo").c_str(), (dir + "/to_fifo").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/folder").c_str(), (dir + "/to_folder").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/nothing").c_str(), (dir + "/dangling").c_str()), 0);
    struct Case {
        const char* entry;
        const char* reason;
    } cases[] = {
        {"folder", "not a regular file"},  {"fifo", "not a regular file"},      {"to_device", "not a regular file"},
        {"to_fifo", "not a regular file"}, {"to_folder", "not a regular file"}, {"dangling", "leads to no file"},
    };
    struct stat null;
    ASSERT_EQ(stat("/dev/null", &null), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        struct stat before, after;
        // Mode and inode are taken from the entry itself, not from what a link leads to. A
        // replacement put in its place would be a regular file with another inode.
        ASSERT_EQ(lstat((dir + "/" + c.entry).c_str(), &before), 0);
        std::string error;
        EXPECT_FALSE(platform::ReplaceFileAtomically(dir + "/" + c.entry, "[velm]\n", 7, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        ASSERT_EQ(lstat((dir + "/" + c.entry).c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    struct stat nullAfter;
    ASSERT_EQ(stat("/dev/null", &nullAfter), 0);
    EXPECT_TRUE(S_ISCHR(nullAfter.st_mode));
    // The six entries made above and nothing more, so no refused call left a temporary behind.
    EXPECT_EQ(CountEntries(dir), 6);
    EXPECT_FALSE(std::ifstream(dir + "/nothing").good());
}

// Temporaries left by writers that were killed go with the next replace of the same
// file; one that a living writer holds, and other files' temporaries, stay.
TEST(AtomicFile, NextReplaceRemovesStaleTemporaries) {
    TempFolder folder("atomic_stale");
    const std::string dir = folder.Path();
    const std::string path = dir + "/velm.ini";
    for (const char* stale : {"velm.ini.tmpAb3xYz", "velm.ini.tmp000000", "velm.ini.tmpQQQQQQ"})
        WriteText(dir + "/" + stale, "half");
    WriteText(dir + "/velm.ini.tmpHeld00", "writing");
    WriteText(dir + "/other.ini.tmpAb3xYz", "not ours");
    // Five characters follow ".tmp" where the temporaries have six, so this must be taken for
    // somebody's own file and kept.
    WriteText(dir + "/velm.ini.tmp12345", "not a temporary name");
    // Matches the temporary pattern but is no regular file. Opening a FIFO to read normally waits
    // for a writer, so a sweep that did so would hang here.
    ASSERT_EQ(mkfifo((dir + "/velm.ini.tmpFifo00").c_str(), 0600), 0);
    int held = open((dir + "/velm.ini.tmpHeld00").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // Stands in for a living writer. A flock lock belongs to the open file, not the process, so it
    // also holds against another open within this test. The descriptor stays open until the
    // replace is done, because closing it drops the lock.
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    ASSERT_TRUE(platform::ReplaceFileAtomically(path, "new", 3));
    close(held);
    EXPECT_EQ(ReadText(path), "new");
    EXPECT_EQ(SortedEntries(dir), (std::vector<std::string>{"other.ini.tmpAb3xYz", "velm.ini", "velm.ini.tmp12345",
                                                            "velm.ini.tmpFifo00", "velm.ini.tmpHeld00"}));
}

// A writer whose temporary holds text, ready for a batch.
std::unique_ptr<platform::AtomicFileWriter> Written(const std::string& path, const std::string& text) {
    auto writer = std::make_unique<platform::AtomicFileWriter>();
    // The checks here are EXPECT because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_TRUE(writer->Open(path));
    EXPECT_TRUE(writer->Output().Write(text.data(), text.size()));
    return writer;
}

// A name as long as the system allows leaves no room for the temporary's suffix: the
// temporary takes a cut name, and its stale ones are still found.
TEST(AtomicFile, ReplacesFilesWithTheLongestNames) {
    TempFolder folder("atomic_long");
    const std::string dir = folder.Path();
    const std::string name(255, 'n');
    // 245 letters and the 10 characters of ".tmpAb3xYz" make 255, the same length as the name
    // itself, so this is what a cut temporary name looks like.
    const std::string stale = std::string(245, 'n') + ".tmpAb3xYz";
    WriteText(dir + "/" + stale, "half");
    ASSERT_TRUE(platform::ReplaceFileAtomically(dir + "/" + name, "first", 5));
    ASSERT_TRUE(platform::ReplaceFileAtomically(dir + "/" + name, "second", 6));
    EXPECT_EQ(ReadText(dir + "/" + name), "second");
    EXPECT_EQ(SortedEntries(dir), std::vector<std::string>{name});
}

// A batch puts its files in place only when it finishes, removes what it never put in place,
// reports a file it cannot put in place without losing the others, and sweeps the stale
// temporaries of the names it put in place (and only those).
TEST(AtomicFileBatch, PutsFilesInPlaceTogether) {
    TempFolder folder("atomic_batch");
    const std::string dir = folder.Path();
    ASSERT_TRUE(platform::CreateDirectories(dir + "/sub"));
    WriteText(dir + "/a.bin", "old a");
    WriteText(dir + "/a.bin.tmpStale1", "half");
    WriteText(dir + "/sub/c.bin.tmpStale2", "half");
    // Ends like a temporary, but the batch puts no file called "notes" in place, so the sweep must
    // leave it.
    WriteText(dir + "/notes.tmpKeepMe", "a file of the user's");
    std::vector<std::string> reports;
    {
        platform::AtomicFileBatch batch([&](const std::string& error) { reports.push_back(error); });
        EXPECT_TRUE(batch.Add(Written(dir + "/a.bin", "new a")));
        EXPECT_TRUE(batch.Add(Written(dir + "/b.bin", "new b")));
        EXPECT_TRUE(batch.Add(Written(dir + "/sub/c.bin", "new c")));
        EXPECT_TRUE(batch.Add(Written(dir + "/d.bin", "new d")));
        // Adding changes nothing at the destination yet: a.bin still has its old text and b.bin
        // does not exist.
        EXPECT_EQ(ReadText(dir + "/a.bin"), "old a");
        EXPECT_FALSE(std::ifstream(dir + "/b.bin").good());
        ASSERT_TRUE(platform::CreateDirectories(dir + "/d.bin"));  // in d.bin's place before it is put there
        EXPECT_FALSE(batch.Finish());
    }
    EXPECT_EQ(ReadText(dir + "/a.bin"), "new a");
    EXPECT_EQ(ReadText(dir + "/b.bin"), "new b");
    EXPECT_EQ(ReadText(dir + "/sub/c.bin"), "new c");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("cannot replace '" + dir + "/d.bin'"), std::string::npos) << reports[0];
    // Here d.bin is the folder that blocked the file. Its temporary is gone as well, though the
    // file was never put in place.
    EXPECT_EQ(SortedEntries(dir), (std::vector<std::string>{"a.bin", "b.bin", "d.bin", "notes.tmpKeepMe", "sub"}));
    EXPECT_EQ(SortedEntries(dir + "/sub"), std::vector<std::string>{"c.bin"});

    // A batch that goes without finishing leaves the old files and no temporaries.
    {
        // Finish is not called, so leaving this scope has to discard both writers: a.bin keeps the
        // text of the first batch and e.bin never appears.
        platform::AtomicFileBatch batch([&](const std::string& error) { reports.push_back(error); });
        batch.Add(Written(dir + "/a.bin", "newer a"));
        batch.Add(Written(dir + "/e.bin", "new e"));
    }
    EXPECT_EQ(ReadText(dir + "/a.bin"), "new a");
    EXPECT_EQ(SortedEntries(dir), (std::vector<std::string>{"a.bin", "b.bin", "d.bin", "notes.tmpKeepMe", "sub"}));
}

// However many files a batch is given, only a few thousand wait at a time: a run that is
// stopped leaves the files put in place on the way and no temporaries.
TEST(AtomicFileBatch, PutsFilesInPlaceOnTheWayWhenManyWait) {
    TempFolder folder("atomic_batch_many");
    const std::string dir = folder.Path();
    {
        platform::AtomicFileBatch batch([](const std::string& error) { ADD_FAILURE() << error; });
        for (int i = 0; i < 5000; ++i) batch.Add(Written(dir + "/f" + std::to_string(i), "x"));
    }
    std::vector<std::string> left = SortedEntries(dir);
    // At least 1000 files were put in place while adding; fewer than 5000 means those still
    // waiting at the end were dropped, not finished.
    EXPECT_GE(left.size(), 1000u);
    EXPECT_LT(left.size(), 5000u);
    for (const std::string& name : left) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

}  // namespace
