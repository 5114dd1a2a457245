// Shared fixtures of the archive tests: a scratch folder removed afterwards, archives written
// from small member tables, and deterministic byte patterns.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/archive.h"
#include "lib/archivewriter.h"
#include "platform/file.h"
#include "platform/text.h"

namespace archive_test {

// A fresh folder under the test temp dir, deleted with everything in it.
class ScratchFolder {
public:
    // mkdtemp writes the chosen name over the six X's in place, hence the writable, NUL-terminated
    // copy of the pattern. When it fails, m_path stays empty and the destructor has nothing to
    // remove.
    ScratchFolder() {
        std::string pattern = ::testing::TempDir() + "velm_archive_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        char* made = mkdtemp(buffer.data());
        m_path = made ? made : "";
    }
    ~ScratchFolder() {
        // The single quotes keep a temp path with spaces as one argument for the shell.
        if (!m_path.empty()) std::system(("rm -rf '" + m_path + "'").c_str());
    }
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::u16string U16(const std::string& utf8) { return platform::Utf8ToUtf16(utf8); }

// ASSERT_TRUE leaves only the function it stands in, so a failed write marks the test failed but
// the caller still goes on.
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    platform::File file;
    ASSERT_TRUE(file.Open(path, platform::File::Mode::WriteCreate)) << path;
    ASSERT_TRUE(file.Write(bytes.data(), bytes.size()));
}

inline std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Bytes that compress somewhat (runs and repeats) but are not trivial.
inline std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Of each 97 bytes the first 60 are phrase letters, each three times in a row (i = 0 to 2
        // give 'v', 3 to 5 give 'e'); the other 37 are generator output. The top byte is taken
        // because the low bits of such a generator repeat soon.
        out[i] = (i % 97 < 60) ? static_cast<uint8_t>("velm archive "[(i / 3) % 13]) : static_cast<uint8_t>(x >> 24);
    }
    return out;
}

// Incompressible bytes.
inline std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    // The xorshift below would stay at zero forever from a zero state; this constant plus a 32-bit
    // seed cannot wrap round to zero.
    uint64_t x = seed + 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        out[i] = static_cast<uint8_t>(x);
    }
    return out;
}

inline std::vector<uint8_t> BuildArchive(const DpkNode& root, const DpkWriteOptions& options) {
    std::vector<uint8_t> bytes;
    std::string error;
    // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT.
    EXPECT_TRUE(WriteDpkArchive(root, options, &bytes, &error)) << error;
    return bytes;
}

// An empty member and a failed read both return an empty vector; only *ok tells them apart.
inline std::vector<uint8_t> ReadMember(IArchive* archive, const std::u16string& path, bool* ok) {
    uint64_t size = 0;
    void* data = ReadArchiveMember(archive, path.c_str(), nullptr, 0, &size);
    *ok = data != nullptr;
    if (!data) return {};
    std::vector<uint8_t> out(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    std::free(data);
    return out;
}

}  // namespace archive_test
