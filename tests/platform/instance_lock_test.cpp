// The single-instance lock: it lives in the settings folder, so two processes that share
// that folder exclude each other whatever runtime folder their sessions have.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/window.h"
#include "tests/test_files.h"

namespace {

// Whether a fresh process (with its own XDG_RUNTIME_DIR) gets the lock of folder.
bool ChildGetsLock(const std::string& folder, const std::string& runtime) {
    pid_t child = fork();
    if (child == 0) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        _exit(platform::AcquireInstanceLock(u"VELM", folder) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(InstanceLock, SharedSettingsFolderExcludesWhateverTheRuntimeFolder) {
    TempFolder settings("lock_settings"), runA("lock_run_a"), runB("lock_run_b"), other("lock_other");
    setenv("XDG_RUNTIME_DIR", runA.Path().c_str(), 1);
    ASSERT_TRUE(platform::AcquireInstanceLock(u"VELM", settings.Path()));
    EXPECT_FALSE(ChildGetsLock(settings.Path(), runB.Path()));
    EXPECT_FALSE(ChildGetsLock(settings.Path(), runA.Path()));
    EXPECT_TRUE(ChildGetsLock(other.Path(), runA.Path()));  // another player's folder
    EXPECT_TRUE(std::ifstream(settings / "VELM.lock").good());
    unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
