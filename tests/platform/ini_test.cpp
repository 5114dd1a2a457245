#include "platform/ini.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

IniFile ParseText(const std::string& text) {
    IniFile ini;
    ini.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return ini;
}

int CountEntries(const std::string& dir) {
    int n = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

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

TEST(IniFile, ReadsPrivateProfileValues) {
    IniFile ini = ParseText(kEdited);
    struct Case {
        const char16_t *section, *key;
        bool found;
        const char16_t* value;
    } cases[] = {
        {u"velm", u"FullScreen", true, u"1"},       // names ignore case, value trimmed
        {u"velm", u"FontName", true, u"  spaced  "},  // one pair of quotes removed
        {u"velm", u"Quoted", true, u"x"},
        {u"velm", u"Half", true, u"\"x"},           // unmatched quote stays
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
        std::u16string value = u"untouched";
        bool found = ini.Get(c.section, c.key, &value);
        SCOPED_TRACE(platform::Utf16ToUtf8(std::u16string(c.key)));
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(value, c.found ? std::u16string(c.value) : u"untouched");
    }
}

TEST(IniFile, SetRewritesOnlyItsLines) {
    IniFile ini = ParseText(kEdited);
    ini.Set(u"velm", u"FullScreen", u"0");
    ini.Set(u"velm", u"Dup", u"third");
    ini.Set(u"velm", u"NewKey", u"7");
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

TEST(IniFile, ValuesSurviveTheirOwnRoundTrip) {
    const std::u16string values[] = {u"plain", u"  outer blanks ", u"\"quoted\"", u"'single'", u"",
                                     u"ＭＳ 明朝", u"a=b", u"[x]", u";x"};
    IniFile ini;
    for (size_t i = 0; i < std::size(values); ++i) ini.Set(u"s", u"k" + platform::Utf8ToUtf16(std::to_string(i)), values[i]);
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

TEST(IniFile, DecodesEveryEncodingItReads) {
    const std::u16string face = u"ＭＳ ゴシック";
    std::string utf8 = "[velm]\r\nFontName=" + platform::Utf16ToUtf8(face) + "\r\n";
    std::string sjis = "[velm]\nFontName=" + platform::Utf16ToSjis(face) + "\n";
    std::string utf16le = "\xFF\xFE", utf16be = "\xFE\xFF";
    for (char16_t c : platform::Utf8ToUtf16(utf8)) {
        utf16le += static_cast<char>(c & 0xFF);
        utf16le += static_cast<char>(c >> 8);
        utf16be += static_cast<char>(c >> 8);
        utf16be += static_cast<char>(c & 0xFF);
    }
    const std::string files[] = {utf8, "\xEF\xBB\xBF" + utf8, sjis, utf16le, utf16be, utf16le + "\x41"};
    for (const std::string& file : files) {
        IniFile ini = ParseText(file);
        std::u16string value;
        ASSERT_TRUE(ini.Get(u"velm", u"fontname", &value));
        EXPECT_EQ(value, face);
    }
    // Written back as UTF-8 without a BOM, keeping the file's CR LF line breaks.
    IniFile ini = ParseText("\xEF\xBB\xBF" + utf8);
    EXPECT_EQ(ini.Serialize(), utf8);
}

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
    ASSERT_TRUE(platform::ReplaceFileAtomically(path, "first", 5));
    ASSERT_TRUE(platform::ReplaceFileAtomically(path, "second", 6));
    EXPECT_EQ(ReadText(path), "second");
    EXPECT_EQ(CountEntries(dir), 1);
    // Through a link, the file it points to is replaced and the link stays.
    ASSERT_EQ(symlink(path.c_str(), (dir + "/link").c_str()), 0);
    ASSERT_TRUE(platform::ReplaceFileAtomically(dir + "/link", "third", 5));
    EXPECT_EQ(ReadText(path), "third");
    struct stat st;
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
    ini.Set(u"velm", u"FontName", std::u16string(4000, u'x'));

    // A file-size limit makes the write itself fail part-way, as a full disk would.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 100;
    sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    bool saved = ini.Save(path, &error);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(ReadText(path), "[velm]\nFullScreen=1\n");
    EXPECT_EQ(CountEntries(dir), 1);

    // A folder in the file's place makes the rename fail; the temporary goes too.
    std::string blocked = dir + "/blocked";
    ASSERT_TRUE(platform::CreateDirectories(blocked + "/inside"));
    EXPECT_FALSE(platform::ReplaceFileAtomically(blocked, "x", 1, &error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_EQ(CountEntries(dir), 2);
}

}  // namespace
