// DPK and folder archives: round trips through the writer and the readers for every version,
// packing and scramble; lookup; the factories' refusals; whole-member reads.
#include "lib/archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "lib/archivewriter.h"
#include "lib/limits.h"
#include "platform/file.h"
#include "tests/lib/archive_fixture.h"

using namespace archive_test;

namespace {

// One file to put into a test archive, with what a reader should give back for it. The path is
// UTF-8 with forward slashes; the tests turn it to UTF-16 with U16 before they compare or look up.
struct Member {
    std::string path;
    std::vector<uint8_t> data;
    // An expectation, not an instruction: TreeOf does not pass it to the writer. It has to agree
    // with what the writer does with these bytes when packing is on, because ExpectRoundTrip
    // compares IsCompressed with it.
    bool compressible;
};

// The noise and the empty member are marked false, so they are expected stored as they are even in
// a packed archive. bgm/b02.ogg stands last although its folder was begun by the first member, so
// the order of this list differs from the depth-first order of the archive.
std::vector<Member> SmallMembers() {
    return {
        {"bgm/b01.ogg", Pattern(3000, 1), true},
        {"se/b.ogg", Noise(500, 2), false},
        {"a/b/c/d/deep.txt", Text(std::string(400, 'q') + "deep"), true},
        {"empty.bin", {}, false},
        {"abcdefghijklmnopqrst", Pattern(700, 3), true},  // exactly 20 bytes, no space to end it
        {"bgm/b02.ogg", Pattern(5000, 4), true},
    };
}

// Members are added in the order of the vector, and that order decides the entry numbers. A folder
// takes its place when its first member is added; later members of it join it there.
DpkNode TreeOf(const std::vector<Member>& members) {
    DpkNode root;
    root.directory = true;
    for (const Member& m : members) AddDpkMember(&root, m.path, m.data);
    return root;
}

// The label names the case in failure messages and, in the round-trip test, the archive file as
// well.
struct Config {
    const char* label;
    DpkWriteOptions options;
};

// The options are version, packing and scramble, in that order. Version 5 has no LZSS row because
// the writer refuses that pair, as RefusesWhatVersion5CannotHold checks.
const Config kConfigs[] = {
    {"v5 stored", {5, DpkCompression::None, false}},        {"v5 zlib", {5, DpkCompression::Zlib, false}},
    {"v5 zlib scrambled", {5, DpkCompression::Zlib, true}}, {"v6 stored", {6, DpkCompression::None, false}},
    {"v6 zlib", {6, DpkCompression::Zlib, false}},          {"v6 zlib scrambled", {6, DpkCompression::Zlib, true}},
    {"v6 lzss", {6, DpkCompression::Lzss, false}},          {"v6 lzss scrambled", {6, DpkCompression::Lzss, true}},
};

// A member's bytes unpacked through windows, opened by its entry.
std::vector<uint8_t> UnpackMember(CDpkArchive* archive, const DpkMember& member, bool* ok) {
    // The pieces are appended as they come, so a member larger than one window is put together in
    // order. The result of Unpack goes to ok, and whatever was gathered before a failure is still
    // returned, so callers have to look at both.
    std::vector<uint8_t> bytes;
    ComPtr<CCompressedFileBase> unpacker(archive->OpenCompressedMember(member));
    *ok = unpacker->Unpack([&](const uint8_t* data, size_t size) {
        bytes.insert(bytes.end(), data, data + size);
        return true;
    });
    return bytes;
}

// Every member is listed in the depth-first order of the tree and reads back whole, by its
// path and, unpacked in windows, by its entry.
void ExpectRoundTrip(IArchive* archive, const std::vector<Member>& members, const DpkWriteOptions& options,
                     const char* label) {
    std::vector<ArchiveFileInfo> list = archive->GetFileList();
    // A failed ASSERT leaves only this function, and the calling test goes on. The equal sizes are
    // needed before the loop below, which walks both lists with one index.
    ASSERT_EQ(list.size(), members.size()) << label;
    // ListMembers belongs to the DPK class and not to IArchive, so a folder archive cannot be
    // passed to this helper.
    CDpkArchive* dpk = dynamic_cast<CDpkArchive*>(archive);
    ASSERT_TRUE(dpk);
    std::vector<DpkMember> whole = dpk->ListMembers();
    ASSERT_EQ(whole.size(), list.size()) << label;
    for (size_t i = 0; i < whole.size(); ++i) {
        // This comparison holds only for paths that fit the listing field of 259 units. Longer
        // ones are cut in the list and have a test of their own.
        EXPECT_EQ(whole[i].path, list[i].path) << label;
        EXPECT_EQ(whole[i].offset, list[i].offset) << label;
        // The expected member is searched by path, since the archive lists depth first: from
        // SmallMembers, bgm/b02.ogg comes right after bgm/b01.ogg and not at the end.
        auto m =
            std::find_if(members.begin(), members.end(), [&](const Member& x) { return U16(x.path) == whole[i].path; });
        ASSERT_NE(m, members.end()) << label;
        bool ok = false;
        EXPECT_TRUE(UnpackMember(dpk, whole[i], &ok) == m->data) << label << " " << m->path;
        EXPECT_TRUE(ok) << label << " " << m->path;
    }
    // The loop above shows that each listed entry is an expected member; this one shows the
    // reverse, that each expected member can be found by its path and is in the list.
    for (const Member& m : members) {
        std::u16string path = U16(m.path);
        bool ok = false;
        std::vector<uint8_t> got = ReadMember(archive, path, &ok);
        EXPECT_TRUE(ok) << label << " " << m.path;
        EXPECT_TRUE(got == m.data) << label << " " << m.path;
        // Both conditions are needed: in a zlib archive the 500 bytes of noise are still expected
        // to be stored plain, and in an archive without packing so is everything else.
        bool packed = options.compression != DpkCompression::None && m.compressible;
        EXPECT_EQ(archive->IsCompressed(path.c_str()), packed) << label << " " << m.path;
        auto it = std::find_if(list.begin(), list.end(), [&](const ArchiveFileInfo& i) { return path == i.path; });
        ASSERT_NE(it, list.end()) << label << " " << m.path;
        EXPECT_EQ(it->offset % kDpkSectorBytes, 0u);
        // The listed size is the size in the archive, not the unpacked one, so it can be compared
        // with the data only for members that were stored as they are.
        if (!packed) {
            EXPECT_EQ(it->size, m.data.size());
        }
    }
}

TEST(DpkArchive, RoundTripEveryVersionPackingAndScramble) {
    ScratchFolder dir;
    std::vector<Member> members = SmallMembers();
    for (const Config& c : kConfigs) {
        std::string path = dir / (std::string(c.label) + ".dpk");
        WriteFile(path, BuildArchive(TreeOf(members), c.options));
        ComPtr<IArchive> archive(OpenArchiveFile(U16(path).c_str()));
        ASSERT_TRUE(archive) << c.label;
        ExpectRoundTrip(archive.Get(), members, c.options, c.label);
    }
}

// The size test of a whole read goes by the unpacked size, whatever the member's storing,
// and a member of exactly the limit passes.
TEST(DpkArchive, MemberSizeOverALimitIsTheUnpackedSize) {
    ScratchFolder dir;
    const std::vector<Member> members = {{"dir/big.txt", Pattern(5000, 3), true}};
    for (const Config& c : kConfigs) {
        const std::string path = dir / "limit.dpk";
        WriteFile(path, BuildArchive(TreeOf(members), c.options));
        ComPtr<IArchive> archive(OpenArchiveFile(U16(path).c_str()));
        ASSERT_TRUE(archive) << c.label;
        // The function answers with the size itself when it is over the limit and with 0
        // otherwise: 5000 bytes against 4999 give 5000, against 5000 they give 0. The path is
        // looked up without regard to case here too.
        EXPECT_EQ(ArchiveMemberSizeOver(archive.Get(), u"DIR/BIG.TXT", 4999), 5000u) << c.label;
        EXPECT_EQ(ArchiveMemberSizeOver(archive.Get(), u"dir/big.txt", 5000), 0u) << c.label;
        // A missing member also gives 0, even with a limit of 0. A result of 0 therefore means
        // "not over the limit" and does not prove that the member exists.
        EXPECT_EQ(ArchiveMemberSizeOver(archive.Get(), u"dir/none.txt", 0), 0u) << c.label;
    }
    // Folder archives follow the same rule with the size of the file on disk, and a null archive
    // gives 0.
    ASSERT_TRUE(platform::CreateDirectories(dir / "loose"));
    WriteFile(dir / "loose/a.txt", Pattern(300, 1));
    ComPtr<IArchive> folder(OpenFolderArchive(U16(dir / "loose").c_str()));
    ASSERT_TRUE(folder);
    EXPECT_EQ(ArchiveMemberSizeOver(folder.Get(), u"a.txt", 299), 300u);
    EXPECT_EQ(ArchiveMemberSizeOver(folder.Get(), u"a.txt", 300), 0u);
    EXPECT_EQ(ArchiveMemberSizeOver(nullptr, u"a.txt", 0), 0u);
}

TEST(DpkArchive, ListIsDepthFirstInEntryOrder) {
    ScratchFolder dir;
    // The root is entry 0, then come bgm as 1, se as 2 and top.txt as 3. bgm/c.ogg is added last
    // but goes into the folder that is already there, so it is listed second, before se/b.ogg.
    DpkNode root = TreeOf({{"bgm/a.ogg", Text("aaaa"), false},
                           {"se/b.ogg", Text("bb"), false},
                           {"top.txt", Text("t"), false},
                           {"bgm/c.ogg", Text("c"), false}});
    WriteFile(dir / "x.dpk", BuildArchive(root, {6, DpkCompression::None, false}));
    ComPtr<IArchive> archive(OpenArchiveFile(U16(dir / "x.dpk").c_str()));
    ASSERT_TRUE(archive);
    std::vector<ArchiveFileInfo> list = archive->GetFileList();
    ASSERT_EQ(list.size(), 4u);
    const char16_t* expected[] = {u"bgm/a.ogg", u"bgm/c.ogg", u"se/b.ogg", u"top.txt"};
    const uint64_t sizes[] = {4, 1, 2, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::u16string(list[i].path), expected[i]);
        EXPECT_EQ(list[i].size, sizes[i]);
    }
    // The directory fits one sector; members follow in entry order (top.txt is entry 3, the
    // folders' members come after it), each on sectors of its own.
    EXPECT_EQ(list[3].offset, 2048u);
    // top.txt takes the sector at 2048 although it is only one byte long, so bgm/a.ogg starts at
    // 2048 + 2048 = 4096 and bgm/c.ogg one sector later at 6144.
    EXPECT_EQ(list[0].offset, 4096u);
    EXPECT_EQ(list[1].offset, 6144u);
}

// The listing field holds 259 units; the whole list keeps longer paths whole, and a member
// opened by its entry is that member even where its path would find another.
TEST(DpkArchive, WholeListKeepsLongPathsAndOpensByEntry) {
    ScratchFolder dir;
    // The first path is 200 + 1 + 58 = 259 units and just fits the listing field. With "-longer"
    // it has 266 and is cut to the very same text.
    const std::string folder(200, 'f'), name(58, 'n');  // folder + "/" + name: 259 units
    // 100 + 1 + 100 + 1 + 98 = 300 units, too long for the field although no single name in it is
    // longer than 100.
    const std::string deep = std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(98, 'c');
    std::vector<Member> members = {{folder + "/" + name, Text("short"), false},
                                   {folder + "/" + name + "-longer", Text("longer"), false},
                                   {deep, Text("deep"), false},
                                   {"x", Text("plain x"), false},
                                   {"c:x", Text("drive-like"), false}};
    WriteFile(dir / "long.dpk", BuildArchive(TreeOf(members), {6, DpkCompression::Zlib, false}));
    ComPtr<IArchive> archive(OpenArchiveFile(U16(dir / "long.dpk").c_str()));
    ASSERT_TRUE(archive);
    std::vector<ArchiveFileInfo> cut = archive->GetFileList();
    std::vector<DpkMember> whole = dynamic_cast<CDpkArchive*>(archive.Get())->ListMembers();
    ASSERT_EQ(cut.size(), members.size());
    ASSERT_EQ(whole.size(), members.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        SCOPED_TRACE(platform::Utf16ToUtf8(whole[i].path));
        // One unit of the field is kept for the terminating NUL, so a cut path is the first
        // kArchivePathUnits - 1 units of the whole one.
        EXPECT_EQ(std::u16string(cut[i].path), whole[i].path.substr(0, kArchivePathUnits - 1));
        auto m =
            std::find_if(members.begin(), members.end(), [&](const Member& x) { return U16(x.path) == whole[i].path; });
        ASSERT_NE(m, members.end());
        bool ok = false;
        // Opening by entry is what makes this work for "c:x": looked up by path it would give the
        // member "x", as the last check of this test shows.
        EXPECT_TRUE(UnpackMember(dynamic_cast<CDpkArchive*>(archive.Get()), whole[i], &ok) == m->data);
        EXPECT_TRUE(ok);
    }
    // Entries 0 and 1 are the two members of the long folder, in the order they were added.
    EXPECT_EQ(std::u16string(cut[1].path), std::u16string(cut[0].path));  // the field cannot tell them apart
    bool ok = false;
    EXPECT_TRUE(ReadMember(archive.Get(), u"c:x", &ok) == Text("plain x"));  // a drive is ignored by lookups
}

TEST(DpkArchive, LargeMembersTakeEveryPath) {
    // Over 128 KiB stored (the windowed inflate) and over 4 MiB unpacked.
    ScratchFolder dir;
    std::vector<Member> members = {{"big/medium.bin", Pattern(600 * 1024, 5), true},
                                   {"big/huge.bin", Pattern(5 * 1024 * 1024, 6), true},
                                   {"big/noise.bin", Noise(300 * 1024, 7), false}};
    // One run for each packing method. The noise member stays stored in both and so takes a large
    // member through the unpacked path.
    const DpkWriteOptions options[] = {{5, DpkCompression::Zlib, false}, {6, DpkCompression::Lzss, false}};
    for (const DpkWriteOptions& o : options) {
        std::string path = dir / "big.dpk";
        // Both runs write the same file; the archive of the first run is released at the end of
        // its loop body, before the file is written again.
        WriteFile(path, BuildArchive(TreeOf(members), o));
        ComPtr<IArchive> archive(OpenArchiveFile(U16(path).c_str()));
        ASSERT_TRUE(archive);
        ExpectRoundTrip(archive.Get(), members, o, o.version == 5 ? "v5" : "v6");
        for (const ArchiveFileInfo& info : archive->GetFileList())
            if (std::u16string(info.path) == u"big/huge.bin") {
                // The listed size is the packed one. This makes sure that the 5 MiB pattern did
                // not shrink below 128 KiB, where the test would no longer reach the windowed
                // reading it is meant for.
                EXPECT_GE(info.size, 128u * 1024);
            }
    }
}

TEST(DpkArchive, ArchivesInsideArchives) {
    ScratchFolder dir;
    std::vector<Member> inner = SmallMembers();
    for (int version : {5, 6}) {
        // The outer and the inner archive are written with the same options: version 5 plain and
        // version 6 scrambled.
        DpkWriteOptions o{version, DpkCompression::Zlib, version == 6};
        DpkNode root = TreeOf({{"readme.txt", Text("outer"), false}});
        // storeAsIs keeps the writer from packing the inner archive, although zlib is on for the
        // rest of the outer one.
        AddDpkMember(&root, "pack/inner.dpk", BuildArchive(TreeOf(inner), o)).storeAsIs = true;
        WriteFile(dir / "outer.dpk", BuildArchive(root, o));
        ComPtr<IArchive> outer(OpenArchiveFile(U16(dir / "outer.dpk").c_str()));
        ASSERT_TRUE(outer);
        EXPECT_FALSE(outer->OpenArchive(u"pack/missing.dpk"));
        ComPtr<IArchive> nested(outer->OpenArchive(u"PACK/INNER.DPK"));
        ASSERT_TRUE(nested) << version;
        ExpectRoundTrip(nested.Get(), inner, o, "nested");
    }
}

TEST(DpkArchive, InnerArchiveOfVersion6IsReadAsVersion6WhateverItsHeaderSays) {
    ScratchFolder dir;
    std::vector<uint8_t> inner = BuildArchive(TreeOf({{"x.txt", Text("inner text"), false}}), {});
    // Byte 1 of the header holds the version. Only this byte changes; the directory behind it is
    // still laid out as version 6.
    inner[1] = 5;  // the header now claims version 5
    DpkNode root;
    root.directory = true;
    AddDpkMember(&root, "inner.dpk", inner).storeAsIs = true;
    WriteFile(dir / "outer.dpk", BuildArchive(root, {}));
    ComPtr<IArchive> outer(OpenArchiveFile(U16(dir / "outer.dpk").c_str()));
    ASSERT_TRUE(outer);
    // The nested archive has to open and read correctly in spite of the changed byte. If the inner
    // header chose the reader here, a version-6 directory would be read by the rules of version 5.
    ComPtr<IArchive> nested(outer->OpenArchive(u"inner.dpk"));
    ASSERT_TRUE(nested);
    bool ok = false;
    EXPECT_EQ(ReadMember(nested.Get(), u"x.txt", &ok), Text("inner text"));
}

// A small stored archive with a file in a folder, one two folders deep and one at the top, which
// is enough to try each kind of wrong path.
class DpkLookup : public ::testing::Test {
protected:
    void SetUp() override {
        DpkNode root = TreeOf(
            {{"bgm/b01.ogg", Text("music"), false}, {"se/deep/x.wav", Text("x"), false}, {"file", Text("f"), false}});
        WriteFile(m_dir / "l.dpk", BuildArchive(root, {6, DpkCompression::None, false}));
        m_archive.Reset(OpenArchiveFile(U16(m_dir / "l.dpk").c_str()));
        ASSERT_TRUE(m_archive);
    }
    // Declared before the archive on purpose to be kept so: members are destroyed in reverse
    // order, and the archive is released before its folder goes.
    ScratchFolder m_dir;
    ComPtr<IArchive> m_archive;
};

TEST_F(DpkLookup, CaseAndSeparators) {
    // The refused paths are a leading separator, a folder in place of a file, a file used as a
    // folder, a name without its folder, an empty path and an empty component between two
    // separators. Nothing is normalised apart from case and the kind of separator.
    struct Case {
        const char16_t* path;
        bool found;
    } cases[] = {
        {u"bgm/b01.ogg", true},     {u"BGM/B01.OGG", true},      {u"bgm\\b01.ogg", true}, {u"Se\\DEEP/X.WAV", true},
        {u"/bgm/b01.ogg", false},   {u"nothere/b01.ogg", false}, {u"bgm", false},         {u"bgm/", false},
        {u"file/b01.ogg", false},   {u"bgm/b01.ogg/x", false},   {u"b01.ogg", false},     {u"", false},
        {u"se//deep/x.wav", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_archive->Exists(c.path), c.found) << platform::Utf16ToUtf8(c.path);
        // The output buffer may be null when only the answer is wanted.
        EXPECT_EQ(FindArchiveFile(m_archive.Get(), c.path, nullptr), c.found ? 1 : 0);
        ComPtr<IArchiveFile> file(m_archive->OpenFile(c.path));
        EXPECT_EQ(static_cast<bool>(file), c.found);
    }
    char16_t found[kArchivePathUnits] = {};
    EXPECT_EQ(FindArchiveFile(m_archive.Get(), u"BGM/B01.OGG", found), 1);
    // The path comes back as the caller spelled it, not as the archive stores it, so it cannot be
    // used to learn the stored case.
    EXPECT_EQ(std::u16string(found), u"BGM/B01.OGG");
}

TEST_F(DpkLookup, ObjectsAnswerTheirInterfacesAndDuplicateIsItself) {
    void* out = nullptr;
    EXPECT_EQ(m_archive->QueryInterface(IID_IArchive, &out), S_OK);
    EXPECT_EQ(out, m_archive.Get());
    // A successful QueryInterface adds a reference that the caller owns. Without this Release the
    // archive would never be destroyed.
    static_cast<IArchive*>(out)->Release();
    EXPECT_EQ(m_archive->QueryInterface(IID_IArchiveFile, &out), E_NOINTERFACE);
    // A refused interface must also clear the pointer, which still held the archive from the call
    // before.
    EXPECT_EQ(out, nullptr);
    ComPtr<IArchive> same(m_archive->Duplicate());
    EXPECT_EQ(same.Get(), m_archive.Get());

    ComPtr<IArchiveFile> file(m_archive->OpenFile(u"bgm/b01.ogg"));
    ASSERT_TRUE(file);
    // A member asked for IArchive hands out the archive it came from, as the same object.
    EXPECT_EQ(file->QueryInterface(IID_IArchive, &out), S_OK);
    EXPECT_EQ(out, m_archive.Get());
    static_cast<IArchive*>(out)->Release();
    // OpenCompressed also works on a member that is stored without packing, as all members of this
    // archive are.
    ComPtr<ICompressedFile> packed(m_archive->OpenCompressed(u"bgm/b01.ogg"));
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->QueryInterface(IID_IArchiveFile, &out), S_OK);
    static_cast<IArchiveFile*>(out)->Release();
    EXPECT_EQ(packed->QueryInterface(IID_IMappingFile, &out), E_NOINTERFACE);
}

TEST_F(DpkLookup, MembersKeepTheirArchiveAlive) {
    ComPtr<IArchiveFile> file(m_archive->OpenFile(u"bgm/b01.ogg"));
    // This drops the fixture's reference while the member is still open. The read and the
    // Duplicate below work only if the member holds a reference of its own.
    m_archive.Reset();
    ASSERT_TRUE(file);
    char buffer[5];
    EXPECT_EQ(file->Read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "music");
    ComPtr<IArchiveFile> copy(file->Duplicate());
    EXPECT_TRUE(copy);
}

TEST(OpenArchiveFile, RefusesWhatIsNotAnArchive) {
    ScratchFolder dir;
    WriteFile(dir / "empty.dpk", {});
    WriteFile(dir / "one.dpk", {0x00});
    WriteFile(dir / "short5.dpk", {0x00, 0x05, 0x01});
    // A version-6 header followed by zeros: it counts no entries, so there is not even a root.
    WriteFile(dir / "noentries.dpk", {0x00, 0x06, 0x00, 0x00, 0, 0, 0, 0});
    for (const char* name : {"empty.dpk", "one.dpk", "short5.dpk", "noentries.dpk", "missing.dpk"})
        EXPECT_EQ(OpenArchiveFile(U16(dir / name).c_str()), nullptr) << name;
    // The path of a folder is refused here; folders are opened with OpenFolderArchive.
    EXPECT_EQ(OpenArchiveFile(U16(dir.Path()).c_str()), nullptr);
}

// Another version or no archive at all: the assertion's report, then no archive and the
// program goes on.
TEST(OpenArchiveFile, UnknownVersionReportsTheAssertionAndGivesNone) {
    ScratchFolder dir;
    WriteFile(dir / "v7.dpk", {0x01, 0x07, 0x01, 0x00});
    WriteFile(dir / "text.dpk", {'n', 'o', 't', ' ', 'a', 'n'});
    for (const char* name : {"v7.dpk", "text.dpk"}) {
        // Each capture has to be ended by GetCapturedStderr before the next one starts, so the
        // pair stays inside the loop and the call under test stands between them.
        testing::internal::CaptureStderr();
        EXPECT_EQ(OpenArchiveFile(U16(dir / name).c_str()), nullptr) << name;
        // The text is matched literally, with its file name and line number, so these are fixed
        // parts of the report and do not follow the real position in the source.
        EXPECT_NE(testing::internal::GetCapturedStderr().find("(\"未対応のDPK形式\",0), file archive, line 1787"),
                  std::string::npos)
            << name;
    }
}

TEST(ReadArchiveText, AddsTheNulAndHonoursTheCapacity) {
    ScratchFolder dir;
    DpkNode root = TreeOf({{"ten.txt", Text("0123456789"), false}, {"zip.txt", Pattern(4000, 9), true}});
    WriteFile(dir / "t.dpk", BuildArchive(root, {6, DpkCompression::None, false}));
    ComPtr<IArchive> archive(OpenArchiveFile(U16(dir / "t.dpk").c_str()));
    ASSERT_TRUE(archive);

    uint64_t length = 99;
    char* text = ReadArchiveText(archive.Get(), u"ten.txt", nullptr, 0, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(length, 10u);
    // Eleven bytes are compared for a text of ten, so the NUL that the function adds is checked as
    // well.
    EXPECT_EQ(std::memcmp(text, "0123456789", 11), 0);
    // With no buffer given the text is allocated for the caller, who has to release it with
    // std::free.
    std::free(text);

    char small[11];
    uint64_t untouched = 7;
    // The capacity has to hold the NUL too: ten characters do not fit in 10 but do in 11. On
    // failure the length is left alone, which the value 7 shows.
    EXPECT_EQ(ReadArchiveText(archive.Get(), u"ten.txt", small, 10, &untouched), nullptr);
    EXPECT_EQ(untouched, 7u);
    EXPECT_EQ(ReadArchiveText(archive.Get(), u"ten.txt", small, 11, &length), small);
    EXPECT_EQ(std::string(small), "0123456789");
    EXPECT_EQ(ReadArchiveText(archive.Get(), u"missing.txt", small, 11, &untouched), nullptr);
    EXPECT_EQ(untouched, 7u);

    uint8_t member[10];
    // A plain member read adds no NUL, so here 10 bytes are enough and 9 are not.
    EXPECT_EQ(ReadArchiveMember(archive.Get(), u"ten.txt", member, 9, &untouched), nullptr);
    EXPECT_EQ(untouched, 7u);
    EXPECT_EQ(ReadArchiveMember(archive.Get(), u"TEN.TXT", member, 10, &length), member);
    EXPECT_EQ(length, 10u);
}

TEST(ReadArchiveText, ADamagedMemberGivesLengthZeroAndNoMember) {
    ScratchFolder dir;
    std::vector<uint8_t> data = Pattern(4000, 9);
    std::vector<uint8_t> bytes = BuildArchive(TreeOf({{"zip.txt", data, true}}), {});
    // The member's deflate data starts on sector 1; spoil the middle of it.
    for (size_t i = 2048 + 40; i < 2048 + 60; ++i) bytes[i] ^= 0x5A;
    WriteFile(dir / "d.dpk", bytes);
    ComPtr<IArchive> archive(OpenArchiveFile(U16(dir / "d.dpk").c_str()));
    ASSERT_TRUE(archive);
    uint64_t length = 99;
    char* text = ReadArchiveText(archive.Get(), u"zip.txt", nullptr, 0, &length);
    // A damaged member gives an empty text and not null, unlike a missing one. Callers that need
    // to tell damage from an empty file have to use the member read, which fails below.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(text[0], 0);
    std::free(text);
    bool ok = true;
    ReadMember(archive.Get(), u"zip.txt", &ok);
    EXPECT_FALSE(ok);
}

TEST(DpkWriter, RefusesWhatVersion5CannotHold) {
    // The names are 21 bytes long, hold a space, or hold a character outside ASCII. SmallMembers
    // has the counterpart of the first, a name of exactly 20 bytes that version 5 accepts.
    struct Case {
        std::string name;
        DpkCompression compression;
        const char* message;
    } cases[] = {
        {"abcdefghijklmnopqrstu", DpkCompression::Zlib, "20 bytes"},
        {"with space.txt", DpkCompression::Zlib, "space"},
        {"\xE3\x81\x82.txt", DpkCompression::Zlib, "double-byte"},
        {"ok.txt", DpkCompression::Lzss, "LZSS"},
    };
    for (const Case& c : cases) {
        DpkNode root = TreeOf({{c.name, Text("x"), false}});
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(WriteDpkArchive(root, {5, c.compression, false}, &out, &error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The same tree with the same packing is accepted as version 6, which shows that the
        // version alone is the reason for the refusal.
        EXPECT_TRUE(WriteDpkArchive(root, {6, c.compression, false}, &out, &error)) << error;
    }
}

TEST(DpkArchive, JapaneseNamesRoundTripThroughShiftJis) {
    ScratchFolder dir;
    // The name is given as UTF-8 bytes and compared as UTF-16 after reading, so both conversions
    // have to keep it unchanged. Five bytes of text are expected to stay unpacked.
    std::vector<Member> members = {{"\xE9\x9F\xB3\xE6\xA5\xBD/\xE6\x9B\xB2.ogg", Text("kyoku"), false}};
    WriteFile(dir / "j.dpk", BuildArchive(TreeOf(members), {}));
    ComPtr<IArchive> archive(OpenArchiveFile(U16(dir / "j.dpk").c_str()));
    ASSERT_TRUE(archive);
    ExpectRoundTrip(archive.Get(), members, {}, "japanese");
}

// --- folder archives ---------------------------------------------------------------------------

class FolderArchive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::CreateDirectories(m_dir / "root/Data/Sub"));
        WriteFile(m_dir / "root/Data/Sub/File.TXT", Text("hello"));
        WriteFile(m_dir / "root/top.bin", Text("top"));
        WriteFile(m_dir / "secret.txt", Text("outside"));
        // The link lies inside the root but points to a file beside it, so following it would lead
        // out of the archive.
        ASSERT_EQ(symlink((m_dir / "secret.txt").c_str(), (m_dir / "root/link.txt").c_str()), 0);
        WriteFile(m_dir / "root/inner.dpk", BuildArchive(TreeOf({{"i.txt", Text("in"), false}}), {}));
        m_archive.Reset(OpenFolderArchive(U16(m_dir / "root").c_str()));
        ASSERT_TRUE(m_archive);
    }
    ScratchFolder m_dir;
    ComPtr<IArchive> m_archive;
};

TEST_F(FolderArchive, MatchesComponentsWithoutRegardToCaseInsideTheRootOnly) {
    // A component of one or two dots is refused even where the path would stay inside the root, as
    // in Data/../top.bin. The link is refused although its target exists, and folders do not count
    // as files.
    struct Case {
        const char16_t* path;
        bool found;
    } cases[] = {
        {u"Data/Sub/File.TXT", true},
        {u"DATA/SUB/FILE.TXT", true},
        {u"data\\sub\\file.txt", true},
        {u"TOP.BIN", true},
        {u"Data", false},
        {u"Data/Sub", false},
        {u"../secret.txt", false},
        {u"Data/../top.bin", false},
        {u"./top.bin", false},
        {u"/etc/passwd", false},
        {u"link.txt", false},
        {u"missing", false},
        {u"", false},
        {u"Data//Sub/File.TXT", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_archive->Exists(c.path), c.found) << platform::Utf16ToUtf8(c.path);
        ComPtr<IArchiveFile> file(m_archive->OpenFile(c.path));
        EXPECT_EQ(static_cast<bool>(file), c.found) << platform::Utf16ToUtf8(c.path);
    }
}

TEST_F(FolderArchive, ReadsMembersFlatAndOpensInnerArchives) {
    bool ok = false;
    EXPECT_EQ(ReadMember(m_archive.Get(), u"DATA/SUB/FILE.TXT", &ok), Text("hello"));
    EXPECT_FALSE(m_archive->IsCompressed(u"top.bin"));
    // A folder archive gives no listing. An empty list therefore does not mean that there are no
    // members.
    EXPECT_TRUE(m_archive->GetFileList().empty());
    ComPtr<IArchiveFile> file(m_archive->OpenFile(u"top.bin"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetSize(), 3u);
    ComPtr<IArchive> inner(m_archive->OpenArchive(u"INNER.DPK"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(ReadMember(inner.Get(), u"i.txt", &ok), Text("in"));
    EXPECT_FALSE(m_archive->OpenArchive(u"nothere.dpk"));
    ComPtr<IMappingFile> mapping(m_archive->OpenMapping(u"top.bin"));
    ASSERT_TRUE(mapping);
    // A size of 0 does not ask for an empty view: all three bytes of the file can be read through
    // it.
    const void* view = mapping->Map(0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::memcmp(view, "top", 3), 0);
}

TEST(FolderArchiveRoot, MissingFolderOrAFileIsRefused) {
    ScratchFolder dir;
    WriteFile(dir / "plain", Text("x"));
    EXPECT_EQ(OpenFolderArchive(U16(dir / "missing").c_str()), nullptr);
    EXPECT_EQ(OpenFolderArchive(U16(dir / "plain").c_str()), nullptr);
    // A slash at the end of the root path is accepted and does not disturb the lookups.
    ComPtr<IArchive> withSlash(OpenFolderArchive(U16(dir.Path() + "/").c_str()));
    EXPECT_TRUE(withSlash);
    EXPECT_TRUE(withSlash->Exists(u"PLAIN"));
}

}  // namespace

// A member that is there but cannot be read is a failure, never an empty member: a file
// without read permission (read by an unprivileged user: root reads it anyway), a FIFO
// (which must not block the read either) and a folder in a file's place.
TEST(FolderArchiveRead, UnreadableMembersFail) {
    ScratchFolder dir;
    WriteFile(dir / "locked.ogg", Text("secret"));
    WriteFile(dir / "fine.ogg", Text("fine"));
    ASSERT_EQ(chmod((dir / "locked.ogg").c_str(), 0), 0);
    ASSERT_EQ(mkfifo((dir / "pipe.ogg").c_str(), 0644), 0);
    // The child may run as another user, who needs to be able to enter the folder; otherwise even
    // fine.ogg would fail.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    // Giving up root cannot be undone within a process, so it is done in a child and the parent
    // keeps its rights for the tests that follow.
    pid_t child = fork();
    if (child == 0) {
        // Each step that can fail has an exit code of its own, because a gtest failure recorded in
        // the child would not reach the parent. _exit also skips destructors, so the child does
        // not run that of the ScratchFolder the parent still uses.
        if (geteuid() == 0 && setuid(65534) != 0) _exit(2);  // nobody
        ComPtr<IArchive> archive(OpenFolderArchive(U16(dir.Path()).c_str()));
        if (!archive) _exit(3);
        uint64_t size = 99;
        // The readable member comes first as a control: it shows that this user can use the
        // archive at all, and it sets size to 4 for the checks below.
        void* fine = ReadArchiveMember(archive.Get(), u"fine.ogg", nullptr, 0, &size);
        if (!fine || size != 4) _exit(4);
        std::free(fine);
        for (const char16_t* name : {u"locked.ogg", u"pipe.ogg"}) {
            // Exists still answers yes for both names, so it does not promise that a member can be
            // read. The failed read must return null and leave size at 4.
            if (!archive->Exists(name)) _exit(5);
            if (ReadArchiveMember(archive.Get(), name, nullptr, 0, &size) || size != 4) _exit(6);
            if (ReadArchiveText(archive.Get(), name, nullptr, 0, nullptr)) _exit(7);
            if (ComPtr<IArchiveFile>(archive->OpenFile(name))) _exit(8);
        }
        _exit(0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this comes before the code is read. After
    // that the number names the failed step, for example 5 when Exists denied a member.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
