/*
 * Splits command lines into tokens with ArgIterator and compares them with expected lists, through
 * a helper that runs the iterator to its end. Quotes, escapes and blanks come first, then response
 * files, whose tokens take the place of the "@" token that names them. A missing response file
 * ends the process, so that case runs in a forked child, and the parent judges it by the exit
 * status and by the log that the message box host writes.
 */
#include "lib/args.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/text.h"

namespace {

// The iterator gets a pointer into commandLine, which outlives it here. Tokens are copied into
// strings at once, so the result doesn't depend on how long a returned pointer stays valid.
std::vector<std::u16string> Tokens(const std::u16string& commandLine) {
    ArgIterator it(commandLine.c_str());
    std::vector<std::u16string> out;
    while (const char16_t* token = it.Next()) out.push_back(token);
    // Once finished it stays finished.
    EXPECT_EQ(it.Next(), nullptr);
    return out;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(ArgIterator, SplitsTheCommandLine) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string> tokens;
    };
    const std::u16string longToken(1000, u'x');
    // A quote switches quoting on or off inside a token and doesn't end it: x"y z"w is the one
    // token "xy zw". A backslash is special only before a quote; "a\b" and a last "a\" keep
    // theirs. An empty pair of quotes still yields an empty token, and an unclosed quote runs to
    // the end.
    const Case cases[] = {
        {u"-W  \"C:\\My Games\\x\"", {u"-W", u"C:\\My Games\\x"}},
        {u"say\\\"hi\\\"", {u"say\"hi\""}},
        {u"a\\b", {u"a\\b"}},
        {u"a\\", {u"a\\"}},
        {u"\"abc", {u"abc"}},
        {u"x\"y z\"w  v", {u"xy zw", u"v"}},
        {u"\"\" next", {u"", u"next"}},
        {u"a\tb \t c ", {u"a", u"b", u"c"}},
        {u"-O\"quoted\ttab\"", {u"-Oquoted\ttab"}},
        {u"", {}},
        {u" \t  ", {}},
        {longToken + u" -S", {longToken, u"-S"}},
    };
    for (const Case& k : cases) EXPECT_EQ(Tokens(k.text), k.tokens) << platform::Utf16ToUtf8(k.text);
    EXPECT_EQ(ArgIterator(nullptr).Next(), nullptr);
}

TEST(ArgIterator, ResponseFileTokensComeInItsPlace) {
    // The folder name has a space in it, so the "@" token has to be quoted as a whole on the
    // command lines below.
    std::string dir = ::testing::TempDir() + "args dir/";
    std::string mkdir = "mkdir -p '" + dir + "'";
    ASSERT_EQ(std::system(mkdir.c_str()), 0);
    // The two line ends differ on purpose: the CR of a CRLF pair must not become part of "-D".
    WriteFile(dir + "r.txt", "-D\r\n-W\n");
    std::u16string r = platform::Utf8ToUtf16(dir + "r.txt");
    EXPECT_EQ(Tokens(u"\"@" + r + u"\" -S"), (std::vector<std::u16string>{u"-D", u"-W", u"-S"}));
    EXPECT_EQ(Tokens(u"-A \"@" + r + u"\""), (std::vector<std::u16string>{u"-A", u"-D", u"-W"}));

    // Shift-JIS text; quotes end with their line; a nested "@" token is delivered as it
    // stands (the file other.txt does not exist and is never opened); blank lines and
    // tabs separate; a lone CR is part of a token.
    WriteFile(dir + "s.txt",
              "\"C:\\\x83\x51\x81\x5B\x83\x80\\save\" @other.txt\n"
              "\n\t\"open quote\n"
              "-X\\\"y\\\" a\rb\n"
              "last");
    std::u16string s = platform::Utf8ToUtf16(dir + "s.txt");
    EXPECT_EQ(Tokens(u"-W \"@" + s + u"\" -S"),
              (std::vector<std::u16string>{u"-W", u"C:\\ゲーム\\save", u"@other.txt", u"open quote", u"-X\"y\"",
                                           u"a\rb", u"last", u"-S"}));

    // A file with nothing but blanks yields no token, not an empty one, and the iterator goes
    // straight on to "-M".
    WriteFile(dir + "empty.txt", " \n\n");
    EXPECT_EQ(Tokens(u"\"@" + platform::Utf8ToUtf16(dir + "empty.txt") + u"\" -M"),
              (std::vector<std::u16string>{u"-M"}));
}

TEST(ArgIterator, MissingResponseFileShowsTheBoxAndExitsWithOne) {
    std::string log = ::testing::TempDir() + "args_boxlog.txt";
    std::remove(log.c_str());
    // Output still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("VELM_BOX_LOG", log.c_str(), 1);
        setenv("VELM_ANSWERS", "", 1);
        static platform::HeadlessMessageBoxHost host;  // reads the two variables
        platform::SetMessageBoxHost(&host);
        ArgIterator it(u"-W @/nonexistent/ファイル.txt -S");
        // The first call delivers "-W"; the second meets the missing file and must not return. The
        // 99 below differs from the expected 1, so a return would be noticed.
        it.Next();
        it.Next();
        _exit(99);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);

    std::ifstream in(log);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // The text before the first tab is skipped; caption, message and answer follow it.
    size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos);
    EXPECT_EQ(line.substr(tab + 1), "Error\tFile not found '/nonexistent/ファイル.txt'\tok");
    // A second line would mean that a second box was shown.
    EXPECT_FALSE(std::getline(in, line));
}

}  // namespace
