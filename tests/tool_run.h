// Running velm-tool from a test: the binary of the same build (VELM_TOOL_PATH, which the
// test folder's CMakeLists gives, else build/<type>/tools/velm-tool beside
// build/<type>/tests/<folder>/), its exit status and what it printed. The tool is always
// built, so a test that needs it fails when it is missing.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

inline std::string ToolPath() {
#ifdef VELM_TOOL_PATH
    return VELM_TOOL_PATH;
#else
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return "";
    std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/')) + "/../../tools/velm-tool";
#endif
}

inline bool ToolBuilt() { return access(ToolPath().c_str(), X_OK) == 0; }

// Fails the test at once when the tool is missing.
#define ASSERT_TOOL_BUILT() ASSERT_TRUE(ToolBuilt()) << "velm-tool missing at " << ToolPath()

// Runs "velm-tool ARGS"; the exit status (-1 when it did not exit). stdout goes to out,
// stderr to err, or into out as well when err is null.
inline int RunTool(const std::string& args, std::string* out, std::string* err = nullptr) {
    std::string errPath = ::testing::TempDir() + "tool_err_" + std::to_string(getpid());
    std::string command = ToolPath() + " " + args + (err ? " 2>" + errPath : " 2>&1");
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t got;
    out->clear();
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out->append(buffer, got);
    int status = pclose(pipe);
    if (err) {
        std::ifstream in(errPath, std::ios::binary);
        err->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::remove(errPath.c_str());
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
