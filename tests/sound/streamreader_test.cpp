/*
 * Runs the three stream readers, over a file, an archive member and a memory block, through the
 * same interface and pins down where their seek rules differ. A file may be positioned at or past
 * its end, while a member and a block accept only positions on an existing byte. Seek cases run in
 * order on one reader, so relative ones depend on the position left by those before, and the read
 * after them shows that refused seeks did not move it. Small fake archive classes count calls
 * where the result alone would not show what the reader did.
 */
#include "sound/streamreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/archivewriter.h"
#include "platform/text.h"
#include "tests/sound/ogg_fixture.h"

namespace {

std::u16string MakeFile(const std::string& name, size_t bytes) {
    std::vector<uint8_t> data(bytes);
    // The pattern repeats only after 256 bytes, so a read from a slightly wrong offset shows in
    // the values.
    for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i * 7);
    std::string path = ::testing::TempDir() + name;
    EXPECT_TRUE(ogg_fixture::WriteFile(path, data));
    return platform::Utf8ToUtf16(path);
}

// One seek and the position it should return, or -1 when it is refused.
struct SeekCase {
    int offset, origin, result;
};

TEST(CStreamFileReader, SeeksAndReadsAsTheFileSystemDoes) {
    std::u16string path = MakeFile("reader1000.bin", 1000);
    IStreamReader* reader = CreateStreamFileReader();
    ASSERT_NE(reader, nullptr);
    // The pointer starts out non-null so that the check for null proves that the failed query
    // cleared it.
    void* none = reader;
    EXPECT_EQ(reader->QueryInterface(IID_IUnknown, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // Before a file is opened, reads give 0 bytes and seeks fail.
    EXPECT_EQ(reader->Read(&none, 1), 0);
    EXPECT_EQ(reader->Seek(0, 0), -1);
    ASSERT_EQ(reader->Open(path.c_str()), 1);
    EXPECT_EQ(reader->GetSize(), 1000u);

    // A file counts origin 2 from its size, and a position past the end is allowed.
    const SeekCase cases[] = {{0, 2, 1000}, {-1, 2, 999}, {99, 0, 99}, {1000, 0, 1000}, {1, 1, 1001}, {-2000, 1, -1}};
    for (const SeekCase& c : cases)
        EXPECT_EQ(reader->Seek(c.offset, c.origin), c.result) << c.offset << " " << c.origin;
    // The last case would have gone to 1001 - 2000 and was refused, so the position is still the
    // 1001 of the case before.
    EXPECT_EQ(reader->Tell(), 1001);

    uint8_t buffer[64];
    ASSERT_EQ(reader->Seek(990, 0), 990);
    // Only 10 bytes remain after 990, so the read comes back short; the next one returns 0 and
    // does not move.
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
    // Closing succeeds even though the failed Open has left nothing open.
    EXPECT_EQ(reader->Close(), 1);
    EXPECT_EQ(reader->Release(), 0u);
}

// A member that counts the reads it is asked for.
class CountingFile : public CComImpl<IArchiveFile> {
public:
    CountingFile(uint64_t size, int* reads) : m_nSize(size), m_pReads(reads) {}
    uint64_t GetSize() override { return m_nSize; }
    uint64_t Seek(int64_t offset, int origin) override {
        // Origin 2 counts from the last byte, so offset 0 gives 999 for a size of 1000. The sum is
        // taken back into a signed value so that a target before the start shows as negative.
        int64_t target = origin == 0 ? offset : origin == 1 ? m_nAt + offset : m_nSize - 1 + offset;
        // A refused seek leaves m_nAt as it was.
        if (target < 0 || static_cast<uint64_t>(target) >= m_nSize) return kArchiveSeekFailed;
        return m_nAt = static_cast<uint64_t>(target);
    }
    uint64_t Tell() override { return m_nAt; }
    uint64_t Read(void* buffer, uint64_t count) override {
        // Calls are counted before the count is capped, so even a read that yields no bytes would
        // show.
        ++*m_pReads;
        count = std::min(count, m_nSize - m_nAt);
        std::memset(buffer, 0x5A, count);
        m_nAt += count;
        return count;
    }
    IArchiveFile* Duplicate() override { return nullptr; }
    platform::File* GetHandle() override { return nullptr; }
    uint64_t GetFilePointer() override { return kArchiveSeekFailed; }
    std::unique_ptr<platform::FileMapping> CreateMapping() override { return nullptr; }
    const void* MapView(const platform::FileMapping*, uint64_t, uint64_t) override { return nullptr; }
    void UnmapView(const void*) override {}

private:
    uint64_t m_nSize, m_nAt = 0;
    int* m_pReads;
};

class OneMemberArchive : public CComImpl<IArchive> {
public:
    explicit OneMemberArchive(int* reads) : m_pReads(reads) {}
    bool Exists(const char16_t* path) override { return std::u16string(path) == u"m"; }
    IArchiveFile* OpenFile(const char16_t* path) override {
        return Exists(path) ? new CountingFile(1000, m_pReads) : nullptr;
    }
    IMappingFile* OpenMapping(const char16_t*) override { return nullptr; }
    IArchive* OpenArchive(const char16_t*) override { return nullptr; }
    std::vector<ArchiveFileInfo> GetFileList() override { return {}; }
    // Hands back the same object with one more reference, and counts the call so that the test can
    // see the reader take its own hold.
    IArchive* Duplicate() override {
        ++m_nDuplicates;
        AddRef();
        return this;
    }
    bool IsCompressed(const char16_t*) override { return false; }
    ICompressedFile* OpenCompressed(const char16_t*) override { return nullptr; }
    int m_nDuplicates = 0;

private:
    int* m_pReads;
};

TEST(CStreamArchiveReader, ReadsAtTheEndWithoutAskingTheMember) {
    int reads = 0;
    auto* archive = new OneMemberArchive(&reads);
    IStreamReader* reader = CreateStreamArchiveReader(archive);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(archive->m_nDuplicates, 1);
    EXPECT_EQ(reader->Open(u"other"), 0);
    ASSERT_EQ(reader->Open(u"m"), 1);
    uint8_t buffer[2000];
    // A request larger than the member is capped at its size.
    EXPECT_EQ(reader->Read(buffer, 2000), 1000);
    EXPECT_EQ(reads, 1);
    // The position is now at the end, and the reader must answer 0 by itself: the member's count
    // of reads stays at 1.
    EXPECT_EQ(reader->Read(buffer, 10), 0);
    EXPECT_EQ(reads, 1);
    // The reader keeps the archive alive after its creator let go.
    EXPECT_EQ(archive->Release(), 1u);
    EXPECT_EQ(reader->Release(), 0u);
    EXPECT_EQ(CreateStreamArchiveReader(nullptr), nullptr);
}

// A real archive member of 1000 bytes: origin 2 counts from its last byte and only positions
// inside the member are accepted.
// A member of 1000 bytes: origin 2 counts from the last byte, positions stay inside.
const SeekCase kMemberSeekCases[] = {{0, 2, 999},   {1, 2, -1},   {-999, 2, 0}, {1000, 0, -1},
                                     {999, 0, 999}, {-1, 1, 998}, {5, 1, -1}};

TEST(CStreamArchiveReader, SeeksAndReadsWithTheMembersRules) {
    std::string path = ::testing::TempDir() + "reader.dpk";
    DpkNode root;
    root.directory = true;
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    AddDpkMember(&root, "bgm/m1000.bin", data);
    AddDpkMember(&root, "bgm/m10.bin", std::vector<uint8_t>(10, 1));
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(WriteDpkArchive(root, DpkWriteOptions{6, DpkCompression::None, false}, &bytes, &error)) << error;
    ASSERT_TRUE(ogg_fixture::WriteFile(path, bytes));
    std::u16string wide = platform::Utf8ToUtf16(path);
    IArchive* archive = OpenArchiveFile(wide.c_str());
    ASSERT_NE(archive, nullptr);
    IStreamReader* reader = CreateStreamArchiveReader(archive);
    // The reader holds its own reference, so the rest of the test runs without the caller's.
    archive->Release();
    EXPECT_EQ(reader->Seek(0, 0), -1);
    // The member was added in lower case, so this also checks that names match regardless of case;
    // a backslash is accepted as separator further down.
    ASSERT_EQ(reader->Open(u"BGM/M1000.BIN"), 1);
    EXPECT_EQ(reader->GetSize(), 1000u);

    for (const SeekCase& c : kMemberSeekCases)
        EXPECT_EQ(reader->Seek(c.offset, c.origin), c.result) << c.offset << " " << c.origin;
    // The cases end at 998, since 998 + 5 lies outside and was refused. Two bytes are left to
    // read, 998 and 999.
    EXPECT_EQ(reader->Tell(), 998);
    uint8_t buffer[64];
    EXPECT_EQ(reader->Read(buffer, 64), 2);
    EXPECT_EQ(buffer[1], static_cast<uint8_t>(999 * 7));
    // Reading may leave the position at 1000, one past the last byte, although a seek to 1000 is
    // refused.
    EXPECT_EQ(reader->Tell(), 1000);
    EXPECT_EQ(reader->Read(buffer, 64), 0);

    ASSERT_EQ(reader->Open(u"bgm\\m10.bin"), 1);
    EXPECT_EQ(reader->GetSize(), 10u);
    EXPECT_EQ(reader->Tell(), 0);
    EXPECT_EQ(reader->Open(u"bgm/none.bin"), 0);
    // The failed Open has also let go of the member opened before, so nothing can be read.
    EXPECT_EQ(reader->Read(buffer, 1), 0);
    EXPECT_EQ(reader->Release(), 0u);
}

// A block in memory keeps a member's rules, so the decoder meets the same reader.
TEST(CStreamMemoryReader, SeeksAndReadsWithTheMembersRules) {
    // The block comes from malloc and is not freed here once the reader has been made from it.
    auto* block = static_cast<uint8_t*>(std::malloc(1000));
    for (size_t i = 0; i < 1000; ++i) block[i] = static_cast<uint8_t>(i * 7);
    IStreamReader* reader = CreateStreamMemoryReader(block, 1000);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Open(u"any"), 1);
    EXPECT_EQ(reader->GetSize(), 1000u);
    for (const SeekCase& c : kMemberSeekCases)
        EXPECT_EQ(reader->Seek(c.offset, c.origin), c.result) << c.offset << " " << c.origin;
    uint8_t buffer[64];
    EXPECT_EQ(reader->Read(buffer, 64), 2);
    EXPECT_EQ(buffer[1], static_cast<uint8_t>(999 * 7));
    EXPECT_EQ(reader->Tell(), 1000);
    EXPECT_EQ(reader->Read(buffer, 64), 0);
    // Open ignores the name, even a null one, and goes back to the start of the block.
    EXPECT_EQ(reader->Open(nullptr), 1);
    EXPECT_EQ(reader->Tell(), 0);
    EXPECT_EQ(reader->Release(), 0u);
}

}  // namespace
