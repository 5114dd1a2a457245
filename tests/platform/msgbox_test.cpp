/*
 * Feeds a headless message box host a list of answers, then checks the button ids it returns and
 * the log line it writes.
 */
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

TEST(HeadlessMessageBox, AnswersInOrderThenDefaultAndLogs) {
    platform::HeadlessMessageBoxHost host;
    std::string log = ::testing::TempDir() + "boxlog.txt";
    std::remove(log.c_str());
    host.SetLogPath(log);
    host.SetAnswers("no,ok,retry");
    platform::SetMessageBoxHost(&host);
    platform::HeadlessMessageBoxHost::SetFrame(7);

    using namespace platform;
    EXPECT_EQ(ShowMessageBox(nullptr, u"確認", u"line 1\nline 2", MB_YESNO), IDNO);
    // "ok" is not a button of Yes/No/Cancel: the default (second button) answers.
    EXPECT_EQ(ShowMessageBox(nullptr, u"c", u"t", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(ShowMessageBox(nullptr, u"c", u"t", MB_ABORTRETRYIGNORE), IDRETRY);
    // The three answers are used up by now, the refused "ok" included, so the default button,
    // Cancel, answers.
    EXPECT_EQ(ShowMessageBox(nullptr, u"c", u"t", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    // The host is a local, so it is unregistered before it goes out of scope.
    platform::SetMessageBoxHost(nullptr);

    std::ifstream in(log);
    std::string first;
    std::getline(in, first);
    // The newline in the text is escaped, which keeps one box on one log line.
    EXPECT_EQ(first, "7\t確認\tline 1\\nline 2\tno");
    ASSERT_EQ(host.Shown().size(), 4u);
}

}  // namespace
