// Member objects: the bounds of CArchiveFile, the three unpackers' failures, mappings at the
// allocation granularity, and the reference counting they share.
#include "lib/archivefile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "lib/archive.h"
#include "lib/lzss.h"
#include "tests/lib/archive_fixture.h"

using namespace archive_test;

namespace {

// A member [base, base + size) of a host file written from bytes, with no owner.
ComPtr<IArchiveFile> MemberOf(const std::string& path, uint64_t base, uint64_t size) {
    // EXPECT rather than ASSERT, because a fatal assertion can only return from a void function.
    // The open file is then moved into the member, which is its only holder here.
    platform::File file;
    EXPECT_TRUE(file.Open(path, platform::File::Mode::Read));
    return ComPtr<IArchiveFile>(new CArchiveFile(u"m", nullptr, std::move(file), base, size));
}

// The member covers host bytes 50 to 149. Positions given to Seek and returned by Tell count from
// the member's start, so they run from 0 to 99 for a successful seek.
TEST(CArchiveFile, SeekAndReadStayInsideTheMember) {
    ScratchFolder dir;
    WriteFile(dir / "host", Pattern(300, 1));
    ComPtr<IArchiveFile> file = MemberOf(dir / "host", 50, 100);
    // Origin 0 counts from the start, 1 from the current position and 2 from the last byte, so
    // offset 0 from origin 2 gives 99, not 100. The rows run in order on one object: after {10, 1}
    // the position is 10, -11 would reach -1 and is refused, and 89 then reaches exactly 99.
    struct Case {
        int64_t offset;
        int origin;
        uint64_t result;
    } cases[] = {
        {0, 2, 99},
        {1, 2, kArchiveSeekFailed},
        {-99, 2, 0},
        {-100, 2, kArchiveSeekFailed},
        {100, 0, kArchiveSeekFailed},
        {99, 0, 99},
        {-1, 0, kArchiveSeekFailed},
        {0, 0, 0},
        {10, 1, 10},
        {-11, 1, kArchiveSeekFailed},
        {89, 1, 99},
        {1, 1, kArchiveSeekFailed},
        {0, 3, kArchiveSeekFailed},
    };
    for (const Case& c : cases) {
        uint64_t before = file->Tell();
        uint64_t got = file->Seek(c.offset, c.origin);
        EXPECT_EQ(got, c.result) << c.offset << " from " << c.origin;
        // A refused seek must leave the position alone; the relative rows that follow a failure
        // depend on it.
        EXPECT_EQ(file->Tell(), got == kArchiveSeekFailed ? before : got);
    }
    ASSERT_EQ(file->Seek(90, 0), 90u);
    uint8_t buffer[64];
    // Only 10 of the 50 bytes asked for remain after position 90, so the read is cut short at the
    // member's end although the host file goes on to 300. The bytes come from host offset 50 + 90
    // = 140.
    EXPECT_EQ(file->Read(buffer, 50), 10u);
    EXPECT_EQ(std::memcmp(buffer, Pattern(300, 1).data() + 140, 10), 0);
    EXPECT_EQ(file->Read(buffer, 50), 0u);
    // GetFilePointer counts in the host file: 50 + 100 = 150. Reading can leave the position at
    // 100, one past the last place Seek accepts.
    EXPECT_EQ(file->GetFilePointer(), 150u);
}

TEST(CArchiveFile, DuplicateIsIndependentAtTheSamePosition) {
    ScratchFolder dir;
    DpkNode root;
    root.directory = true;
    AddDpkMember(&root, "m.bin", Pattern(100, 2));
    WriteFile(dir / "a.dpk", BuildArchive(root, {6, DpkCompression::None, false}));
    ComPtr<IArchive> archive(OpenArchiveFile(U16(dir / "a.dpk").c_str()));
    ASSERT_TRUE(archive);
    ComPtr<IArchiveFile> file(archive->OpenFile(u"m.bin"));
    ASSERT_EQ(file->Seek(40, 0), 40u);
    ComPtr<IArchiveFile> copy(file->Duplicate());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Tell(), 40u);
    uint8_t a[10], b[10];
    EXPECT_EQ(copy->Read(b, 10), 10u);
    // The copy has read 10 bytes by now. If both objects shared one file position, this would be
    // 50 and the next read would return the wrong bytes.
    EXPECT_EQ(file->Tell(), 40u);
    EXPECT_EQ(file->Read(a, 10), 10u);
    EXPECT_EQ(std::memcmp(a, b, 10), 0);
    EXPECT_FALSE(MemberOf(dir / "a.dpk", 0, 10)->Duplicate());  // no owner to reopen from

    // A mapping's duplicate maps the member again, on a file of its own.
    ComPtr<IMappingFile> mapping(archive->OpenMapping(u"M.BIN"));
    // The member was added as m.bin and opened as M.BIN, so this also needs a name lookup that
    // ignores case.
    ASSERT_TRUE(mapping);
    ComPtr<IMappingFile> twin(mapping->Duplicate());
    ASSERT_TRUE(twin);
    const void* p = mapping->Map(0, 0);
    const void* q = twin->Map(0, 0);
    ASSERT_TRUE(p && q);
    // Both views are alive at once, so equal addresses would mean the twin shares the first
    // mapping.
    EXPECT_NE(p, q);
    EXPECT_EQ(std::memcmp(p, Pattern(100, 2).data(), 100), 0);
    EXPECT_EQ(std::memcmp(q, Pattern(100, 2).data(), 100), 0);
}

std::vector<uint8_t> Zlib(const std::vector<uint8_t>& data) {
    // Goes in as the room in the buffer and comes back from compress2 as the bytes written, which
    // is why the vector is shrunk afterwards.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// Unpacks a stored form written to a file with the given unpacker. Unpacking it in windows
// must succeed and fail where the whole read does, with the same bytes.
template <class Unpacker>
uint64_t Unpack(const ScratchFolder& dir, const std::vector<uint8_t>& stored, uint64_t unpacked,
                std::vector<uint8_t>* out, uint64_t memberSize = ~0ull) {
    WriteFile(dir / "stored", stored);
    // The default of all ones stands for the whole stored file. A larger explicit size makes a
    // member that claims bytes its host file lacks.
    ComPtr<IArchiveFile> file = MemberOf(dir / "stored", 0, memberSize == ~0ull ? stored.size() : memberSize);
    ComPtr<Unpacker> member(new Unpacker(file.Get(), unpacked));
    // Sixteen guard bytes follow the expected output. They must still be 0xEE after ReadAll, on
    // failure too, and are cut off before callers compare the result.
    out->assign(unpacked + 16, 0xEE);
    uint64_t got = member->ReadAll(out->data());
    for (size_t i = unpacked; i < out->size(); ++i) EXPECT_EQ((*out)[i], 0xEE) << "wrote past the end";
    out->resize(unpacked);
    std::vector<uint8_t> pieces;
    // Runs on the same object after ReadAll has already read the stored file, so unpacking must
    // begin again at the member's start and not where the last read stopped.
    bool whole = member->Unpack([&](const uint8_t* data, size_t size) {
        EXPECT_LE(size, CCompressedFileBase::kUnpackWindowBytes);
        pieces.insert(pieces.end(), data, data + size);
        return true;
    });
    // ReadAll reports a byte count and Unpack a bool, so success is compared as "the count is the
    // full size". Pieces handed over before a failure are not checked.
    EXPECT_EQ(whole, got == unpacked) << "unpacked in windows";
    if (whole) {
        EXPECT_TRUE(pieces == *out) << "unpacked in windows";
    }
    return got;
}

TEST(CZipFile, BothPathsAndTheirFailures) {
    ScratchFolder dir;
    std::vector<uint8_t> smallData = Pattern(20000, 3);
    std::vector<uint8_t> bigData = Noise(300000, 4);  // stored form over 128 KiB
    std::vector<uint8_t> small = Zlib(smallData), big = Zlib(bigData);
    // The stored size chooses the path, so these two checks keep the inputs on either side of the
    // limit. If the compressed sizes drifted, the cases below could pass without running both
    // paths.
    ASSERT_LT(small.size(), CZipFile::kWindowBytes);
    ASSERT_GT(big.size(), CZipFile::kWindowBytes);
    // Exactly 128 KiB stored (trailing bytes after the stream) takes the windowed path.
    std::vector<uint8_t> exact = small;
    // The zeros after the stream's end must be ignored: the result is still the 20000 bytes of
    // smallData.
    exact.resize(CZipFile::kWindowBytes, 0);

    // The big stream cut to 200000 bytes stays over 128 KiB, so it fails on the windowed path. The
    // claimed size must match exactly: 20001 for a 20000-byte stream fails, and so does 299999 for
    // one of 300000.
    struct Case {
        const char* label;
        std::vector<uint8_t> stored;
        const std::vector<uint8_t>* data;
        uint64_t unpacked;
        bool ok;
    } cases[] = {
        {"small", small, &smallData, smallData.size(), true},
        {"big", big, &bigData, bigData.size(), true},
        {"exactly 128 KiB stored", exact, &smallData, smallData.size(), true},
        {"small cut short", std::vector<uint8_t>(small.begin(), small.end() - 50), &smallData, smallData.size(), false},
        {"big cut short", std::vector<uint8_t>(big.begin(), big.begin() + 200000), &bigData, bigData.size(), false},
        {"small claims more", small, &smallData, smallData.size() + 1, false},
        {"big claims less", big, &bigData, bigData.size() - 1, false},
        {"not zlib", Noise(1000, 5), &smallData, smallData.size(), false},
    };
    for (Case& c : cases) {
        std::vector<uint8_t> out;
        uint64_t got = Unpack<CZipFile>(dir, c.stored, c.unpacked, &out);
        // A failure gives 0, never the count of bytes unpacked before it.
        EXPECT_EQ(got, c.ok ? c.unpacked : 0u) << c.label;
        if (c.ok) {
            EXPECT_TRUE(out == *c.data) << c.label;
        }
    }
    std::vector<uint8_t> damaged = small;
    // A zlib stream ends in a four-byte Adler-32 checksum. One flipped bit there leaves the
    // compressed data intact, so only verifying the checksum can reject it.
    damaged[damaged.size() - 2] ^= 0x01;  // the checksum
    std::vector<uint8_t> out;
    EXPECT_EQ(Unpack<CZipFile>(dir, damaged, smallData.size(), &out), 0u);
}

TEST(CFlatFileAndCEggFile, ShortReadsAndShortStreamsFail) {
    ScratchFolder dir;
    std::vector<uint8_t> out;
    std::vector<uint8_t> data = Pattern(500, 6);
    EXPECT_EQ(Unpack<CFlatFile>(dir, data, data.size(), &out), data.size());
    EXPECT_EQ(out, data);
    // A member that claims more bytes than the host file holds.
    EXPECT_EQ(Unpack<CFlatFile>(dir, data, 600, &out, 600), 0u);
    std::vector<uint8_t> packed = EncodeLzss(data.data(), data.size());
    EXPECT_EQ(Unpack<CEggFile>(dir, packed, data.size(), &out), data.size());
    EXPECT_EQ(out, data);
    // LZSS carries no length or checksum of its own, so a cut stream shows only as fewer than the
    // 500 bytes expected.
    packed.resize(packed.size() - 3);
    EXPECT_EQ(Unpack<CEggFile>(dir, packed, data.size(), &out), 0u);
    EXPECT_EQ(Unpack<CEggFile>(dir, data, data.size(), &out, 600), 0u);
    // Members of several windows, read in several pieces.
    std::vector<uint8_t> big = Pattern(900000, 7);
    packed = EncodeLzss(big.data(), big.size());
    ASSERT_GT(packed.size(), CZipFile::kWindowBytes);
    EXPECT_EQ(Unpack<CEggFile>(dir, packed, big.size(), &out), big.size());
    EXPECT_EQ(Unpack<CFlatFile>(dir, big, big.size(), &out), big.size());
}

// A sink that refuses a piece (a full disk) stops the unpacking there, whatever the packing.
TEST(CCompressedFileBase, UnpackStopsWhereTheSinkRefuses) {
    ScratchFolder dir;
    std::vector<uint8_t> data = Pattern(3 * CCompressedFileBase::kUnpackWindowBytes, 8);
    std::vector<uint8_t> zlib = Zlib(data), lzss = EncodeLzss(data.data(), data.size());
    WriteFile(dir / "flat", data);
    WriteFile(dir / "zlib", zlib);
    WriteFile(dir / "lzss", lzss);
    ComPtr<IArchiveFile> flat = MemberOf(dir / "flat", 0, data.size());
    ComPtr<IArchiveFile> packedZlib = MemberOf(dir / "zlib", 0, zlib.size());
    ComPtr<IArchiveFile> packedLzss = MemberOf(dir / "lzss", 0, lzss.size());
    // The member files are declared before this array and therefore outlive the unpackers built on
    // them.
    ComPtr<CCompressedFileBase> members[] = {ComPtr<CCompressedFileBase>(new CFlatFile(flat.Get(), data.size())),
                                             ComPtr<CCompressedFileBase>(new CZipFile(packedZlib.Get(), data.size())),
                                             ComPtr<CCompressedFileBase>(new CEggFile(packedLzss.Get(), data.size()))};
    for (ComPtr<CCompressedFileBase>& member : members) {
        int calls = 0;
        // The sink accepts the first piece and refuses the second. The data fills three windows
        // and a piece is at most one window, so an unpacker that ignored the refusal would call a
        // third time.
        EXPECT_FALSE(member->Unpack([&](const uint8_t*, size_t) { return ++calls < 2; }));
        EXPECT_EQ(calls, 2);
    }
}

class Granularity : public ::testing::Test {
protected:
    // The granularity is set globally and would carry over into later tests. TearDown also runs
    // when a failed ASSERT has left the test body early.
    void TearDown() override { platform::SetAllocationGranularity(0); }
};

TEST_F(Granularity, MapRoundsTheHostPositionDown) {
    platform::SetAllocationGranularity(65536);
    ScratchFolder dir;
    std::vector<uint8_t> host = Pattern(200000, 7);
    WriteFile(dir / "host", host);
    ComPtr<IArchiveFile> file = MemberOf(dir / "host", 70000, 1000);
    ComPtr<CMappingFile> mapping(new CMappingFile(file.Get()));
    EXPECT_EQ(mapping->GetSize(), 1000u);
    const uint8_t* p = static_cast<const uint8_t*>(mapping->Map(10, 20));
    ASSERT_NE(p, nullptr);
    const uint8_t* view = static_cast<const uint8_t*>(mapping->GetView());
    // Offset 10 is host position 70010. The view has to start at a multiple of 65536, so it starts
    // at 65536 and the returned pointer lies 70010 - 65536 = 4474 bytes into it.
    EXPECT_EQ(p - view, 4474);
    EXPECT_EQ(view[0], host[65536]);
    EXPECT_EQ(std::memcmp(p, &host[70010], 20), 0);
    // Size 0 maps to the member's end; nothing leaves the member.
    p = static_cast<const uint8_t*>(mapping->Map(990, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, &host[70990], 10), 0);
    // 990 + 11 is one byte past the member's 1000, and is refused although the host file has data
    // there. An offset of exactly 1000 with size 0 leaves nothing to map and gives null too, not
    // an empty view.
    EXPECT_EQ(mapping->Map(990, 11), nullptr);
    EXPECT_EQ(mapping->Map(1001, 0), nullptr);
    EXPECT_EQ(mapping->Map(1000, 0), nullptr);

    void* out = nullptr;
    // Asked for the file interface, the mapping answers with the file it was built on. That
    // pointer carries a reference of its own, hence the Release below.
    EXPECT_EQ(mapping->QueryInterface(IID_IArchiveFile, &out), S_OK);
    EXPECT_EQ(out, file.Get());
    static_cast<IArchiveFile*>(out)->Release();
}

TEST_F(Granularity, AnyGranularityGivesTheRightBytes) {
    ScratchFolder dir;
    std::vector<uint8_t> host = Pattern(50000, 8);
    WriteFile(dir / "host", host);
    // The host position is 12345 + 7777 = 20122, so the view starts 0, 122, 3738 and 20122 bytes
    // before it in turn. 1000 is not a power of two, which rounding by a bit mask would get wrong.
    for (size_t granularity : {size_t(1), size_t(1000), size_t(4096), size_t(65536)}) {
        platform::SetAllocationGranularity(granularity);
        ComPtr<IArchiveFile> file = MemberOf(dir / "host", 12345, 30000);
        ComPtr<IMappingFile> mapping(new CMappingFile(file.Get()));
        const void* p = mapping->Map(7777, 100);
        ASSERT_NE(p, nullptr) << granularity;
        EXPECT_EQ(std::memcmp(p, &host[12345 + 7777], 100), 0) << granularity;
    }
}

TEST(CComImpl, CountsAndAnswers) {
    ScratchFolder dir;
    WriteFile(dir / "host", Pattern(10, 9));
    // Detach hands the single reference to a raw pointer, so the counts below start from 1 and the
    // test must release the object itself.
    IArchiveFile* file = MemberOf(dir / "host", 0, 10).Detach();
    EXPECT_EQ(file->AddRef(), 2u);
    EXPECT_EQ(file->Release(), 1u);
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(file->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, static_cast<IUnknown*>(file));
    // The successful query took a reference, which this gives back. The failed queries below take
    // none and the first must clear the pointer, so the last Release reaches 0 and deletes the
    // object.
    EXPECT_EQ(file->Release(), 1u);
    EXPECT_EQ(file->QueryInterface(IID_IArchive, &out), E_NOINTERFACE);  // no owner
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(file->QueryInterface(IID_ICompressedFile, &out), E_NOINTERFACE);
    EXPECT_EQ(file->Release(), 0u);
}

// An object whose count is made 0 without deleting it, as a stray Release would leave it.
struct Exhausted : CComImpl<IArchiveFile> {
    // The object lives on the stack and must never be deleted through Release. The overrides are
    // stubs that only make the class concrete.
    Exhausted() { m_nRefCount = 0; }
    uint64_t GetSize() override { return 0; }
    uint64_t Seek(int64_t, int) override { return 0; }
    uint64_t Tell() override { return 0; }
    uint64_t Read(void*, uint64_t) override { return 0; }
    IArchiveFile* Duplicate() override { return nullptr; }
    platform::File* GetHandle() override { return nullptr; }
    uint64_t GetFilePointer() override { return 0; }
    std::unique_ptr<platform::FileMapping> CreateMapping() override { return nullptr; }
    const void* MapView(const platform::FileMapping*, uint64_t, uint64_t) override { return nullptr; }
    void UnmapView(const void*) override {}
};

TEST(CComImplDeathTest, ReleaseOnZeroRaisesTheAssertion) {
    // The threadsafe style runs the test binary again for the child process instead of only
    // forking, so the child builds its own object.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Exhausted object;
    // The pattern is searched for in the child's error output, so the assertion must print the
    // condition, the source path and the number in this order. The parent's object is untouched.
    EXPECT_DEATH(object.Release(), "0.*lib/combase.*33");
}

}  // namespace
