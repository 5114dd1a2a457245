// Files for tests: a fresh folder per test and process, and whole-file read and write.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh folder below the test temp folder, named per process so that builds running the
// same test at once do not meet, and removed with its contents when the object goes (only
// by the process that made it, not by a death test's child).

class TempFolder {
public:
    explicit TempFolder(const std::string& name)
        : m_path(::testing::TempDir() + name + "_" + std::to_string(getpid())), m_owner(getpid()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
        EXPECT_TRUE(std::filesystem::create_directories(m_path));
    }
    ~TempFolder() {
        std::error_code ignored;
        if (getpid() == m_owner) std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& leaf) const { return m_path + "/" + leaf; }

private:
    std::string m_path;
    pid_t m_owner;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}
