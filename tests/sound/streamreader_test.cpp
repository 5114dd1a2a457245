#include "sound/streamreader.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/text.h"
#include "tests/sound/ogg_fixture.h"

namespace {

std::u16string MakeFile(const std::string& name, size_t bytes) {
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i * 7);
    std::string path = ::testing::TempDir() + name;
    EXPECT_TRUE(ogg_fixture::WriteFile(path, data));
    return platform::Utf8ToUtf16(path);
}

struct SeekCase {
    int offset, origin, result;
};

TEST(CStreamFileReader, SeeksAndReadsAsTheFileSystemDoes) {
    std::u16string path = MakeFile("reader1000.bin", 1000);
    IStreamReader* reader = CreateStreamFileReader();
    ASSERT_NE(reader, nullptr);
    void* none = reader;
    EXPECT_EQ(reader->QueryInterface(IID_IUnknown, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(reader->Read(&none, 1), 0);
    EXPECT_EQ(reader->Seek(0, 0), -1);
    ASSERT_EQ(reader->Open(path.c_str()), 1);
    EXPECT_EQ(reader->GetSize(), 1000u);

    // A file counts origin 2 from its size, and a position past the end is allowed.
    const SeekCase cases[] = {{0, 2, 1000}, {-1, 2, 999}, {99, 0, 99}, {1000, 0, 1000}, {1, 1, 1001}, {-2000, 1, -1}};
    for (const SeekCase& c : cases) EXPECT_EQ(reader->Seek(c.offset, c.origin), c.result) << c.offset << " " << c.origin;
    EXPECT_EQ(reader->Tell(), 1001);

    uint8_t buffer[64];
    ASSERT_EQ(reader->Seek(990, 0), 990);
    EXPECT_EQ(reader->Read(buffer, 64), 10);
    EXPECT_EQ(buffer[0], static_cast<uint8_t>(990 * 7));
    EXPECT_EQ(reader->Read(buffer, 64), 0);
    EXPECT_EQ(reader->Tell(), 1000);

    // Opening another name closes the first; a missing name leaves nothing open.
    std::u16string other = MakeFile("reader10.bin", 10);
    ASSERT_EQ(reader->Open(other.c_str()), 1);
    EXPECT_EQ(reader->GetSize(), 10u);
    EXPECT_EQ(reader->Tell(), 0);
    EXPECT_EQ(reader->Open(u"/nonexistent/x.ogg"), 0);
    EXPECT_EQ(reader->GetSize(), 0u);
    EXPECT_EQ(reader->Read(buffer, 1), 0);
    EXPECT_EQ(reader->Close(), 1);
    EXPECT_EQ(reader->Release(), 0u);
}

}  // namespace
