/*
 * Checks how the documents folder is chosen from strings passed in as arguments, with null for an
 * absent one, and that the running program can find its own path.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

namespace {

TEST(Folders, DocumentsFolderLookupOrder) {
    const char* userDirs =
        "# written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n";
    // The name after the dollar sign has to match whole: "$HOMEX/d" is not HOME followed by "X/d",
    // so that row falls back to /home/a/Documents. With no home, or an empty one, the answer is
    // empty.
    struct Case {
        const char *xdg, *home, *userDirs, *expected;
    } cases[] = {
        {"/data/docs/", "/home/a", userDirs, "/data/docs"},  // the variable wins
        {nullptr, "/home/a", userDirs, "/home/a/ドキュメント"},
        {"relative", "/home/a/", userDirs, "/home/a/ドキュメント"},  // not absolute: ignored
        {nullptr, "/home/a", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs"},
        {nullptr, "/home/a", "XDG_DOCUMENTS_DIR=\"docs\"\n", "/home/a/Documents"},
        {nullptr, "/home/a", "XDG_DOCUMENTS_DIR=\"$HOMEX/d\"\n", "/home/a/Documents"},
        {nullptr, "/home/a", nullptr, "/home/a/Documents"},
        {nullptr, nullptr, userDirs, ""},
        {nullptr, "", nullptr, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::FindDocumentsFolder(c.xdg, c.home, c.userDirs), c.expected)
            << (c.userDirs ? c.userDirs : "(no user-dirs.dirs)");
    }
}

TEST(Folders, ExecutablePathIsThisProgram) {
    std::string path = platform::GetExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    // Tied to the name of the test binary, so renaming that target breaks this check.
    EXPECT_NE(path.find("velm_platform_tests"), std::string::npos);
}

}  // namespace
