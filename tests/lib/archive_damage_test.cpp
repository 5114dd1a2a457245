// Damaged archives: every truncation and a few thousand seeded bit flips of small valid
// archives are opened, listed and read whole. Nothing may crash or read outside its tables
// (the sanitizer build checks); a damaged directory gives no archive at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "lib/archive.h"
#include "platform/bytes.h"
#include "tests/lib/archive_fixture.h"

using namespace archive_test;

namespace {

DpkNode SmallTree() {
    DpkNode root;
    root.directory = true;
    AddDpkMember(&root, "bgm/b01.ogg", Pattern(900, 1));
    AddDpkMember(&root, "se/x/y.wav", Pattern(300, 2));
    AddDpkMember(&root, "n.bin", Noise(100, 3));
    AddDpkMember(&root, "e.txt", {});
    return root;
}

// What a damaged archive gave: whether it opened, and each listed member with its unpacked
// bytes (empty and unread when reading failed).
struct Outcome {
    bool opened = false;
    std::map<std::u16string, std::vector<uint8_t>> members;
    std::map<std::u16string, bool> read;
    int lost = 0;  // listed members that the archive then could not find
};

// Opens with the class of the given version (not by the header, which a flip may change),
// then touches every member every way.
Outcome Exercise(const std::string& path, int version) {
    Outcome outcome;
    std::u16string wide = U16(path);
    IArchive* archive = version == 5 ? static_cast<IArchive*>(CArchive5::Create(wide.c_str()))
                                     : static_cast<IArchive*>(CArchive6::Create(wide.c_str()));
    if (!archive) return outcome;
    outcome.opened = true;
    for (const ArchiveFileInfo& info : archive->GetFileList()) {
        uint64_t size = 0;
        void* data = ReadArchiveMember(archive, info.path, nullptr, 0, &size);
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        outcome.members[info.path] = data ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
        outcome.read[info.path] = data != nullptr;
        std::free(data);
        if (!archive->Exists(info.path)) ++outcome.lost;
        ComPtr<IMappingFile> mapping(archive->OpenMapping(info.path));
        if (mapping) mapping->Map(0, 0);
        ComPtr<IArchive> inner(archive->OpenArchive(info.path));
    }
    archive->Release();
    return outcome;
}

struct Sample {
    const char* label;
    DpkWriteOptions options;
};

const Sample kSamples[] = {
    {"v5 zlib", {5, DpkCompression::Zlib, false}},
    {"v6 zlib scrambled", {6, DpkCompression::Zlib, true}},
    {"v6 lzss", {6, DpkCompression::Lzss, false}},
};

TEST(DamagedArchive, EveryTruncation) {
    ScratchFolder dir;
    for (const Sample& s : kSamples) {
        std::vector<uint8_t> bytes = BuildArchive(SmallTree(), s.options);
        std::string path = dir / "t.dpk";
        WriteFile(path, bytes);
        const Outcome whole = Exercise(path, s.options.version);
        ASSERT_TRUE(whole.opened) << s.label;
        ASSERT_EQ(whole.members.size(), 4u) << s.label;
        // Every cut inside the directory and the first sectors, then sector steps. A cut
        // directory gives no archive; one that opens lists every member, and each reads
        // whole or not at all.
        bool opened = false;
        for (size_t cut = 0; cut < bytes.size(); cut += cut < 700 ? 1 : 61) {
            WriteFile(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
            const Outcome o = Exercise(path, s.options.version);
            if (cut < 8) {
                EXPECT_FALSE(o.opened) << s.label << " cut " << cut;
            }
            if (opened) {
                EXPECT_TRUE(o.opened) << s.label << ": a longer cut " << cut << " opens no more";
            }
            opened = opened || o.opened;
            if (!o.opened) continue;
            EXPECT_EQ(o.lost, 0) << s.label << " cut " << cut;
            ASSERT_EQ(o.members.size(), whole.members.size()) << s.label << " cut " << cut;
            for (const auto& [name, data] : o.members) {
                ASSERT_TRUE(whole.members.count(name)) << s.label << " cut " << cut;
                if (o.read.at(name)) {
                    EXPECT_EQ(data, whole.members.at(name)) << s.label << " cut " << cut;
                }
            }
        }
    }
}

TEST(DamagedArchive, SeededBitFlips) {
    ScratchFolder dir;
    for (const Sample& s : kSamples) {
        std::vector<uint8_t> bytes = BuildArchive(SmallTree(), s.options);
        std::string path = dir / "f.dpk";
        uint32_t x = 12345;
        for (int round = 0; round < 1000; ++round) {
            std::vector<uint8_t> damaged = bytes;
            int flips = 1 + round % 4;
            for (int i = 0; i < flips; ++i) {
                x = x * 1103515245u + 12345u;
                // Most flips land in the directory, where they matter most.
                size_t span = (round % 3 == 0) ? damaged.size() : 600;
                size_t at = (x >> 8) % span;
                damaged[at] ^= static_cast<uint8_t>(1u << ((x >> 4) & 7));
            }
            WriteFile(path, damaged);
            // Whatever a flipped directory still lists must be found again by its name.
            EXPECT_EQ(Exercise(path, s.options.version).lost, 0) << s.label << " round " << round;
        }
    }
}

TEST(DamagedArchive, HandMadeDirectoriesAreRefused) {
    ScratchFolder dir;
    // A version-6 archive: root, folder "d", member "m"; then one field spoiled per case.
    std::vector<uint8_t> good = BuildArchive(
        [] {
            DpkNode root;
            root.directory = true;
            AddDpkMember(&root, "d/m", Text("member"));
            return root;
        }(),
        {6, DpkCompression::None, false});
    struct Case {
        const char* label;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"root children past the table", 8 + 4, 3},          {"root count past the table", 8 + 12, 3},
        {"folder points at itself", 8 + 16 + 4, 1},          {"folder points at the root", 8 + 16 + 4, 0},
        {"name offset past the block", 8 + 32, 0x100},       {"member past the file end", 8 + 32 + 4, 1000},
        {"member size past the file end", 8 + 32 + 8, 5000}, {"unpacked size no stream gives", 8 + 32 + 12, 0x7FFFFFFF},
        {"name block size past the file", 4, 0xFFFFFFF0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        platform::PutLe32(bytes.data() + c.at, c.value);
        WriteFile(dir / "h.dpk", bytes);
        IArchive* archive = OpenArchiveFile(U16(dir / "h.dpk").c_str());
        EXPECT_EQ(archive, nullptr) << c.label;
        if (archive) archive->Release();
    }
    // The name block's last name without its NUL.
    std::vector<uint8_t> bytes = good;
    size_t nameBlockEnd = 8 + 3 * 16 + 5;  // "", "d", "m" with NULs
    bytes[nameBlockEnd - 1] = 'x';
    WriteFile(dir / "h.dpk", bytes);
    EXPECT_EQ(OpenArchiveFile(U16(dir / "h.dpk").c_str()), nullptr);

    // Names that no path could open again: one holding a separator, two alike in a folder.
    std::vector<uint8_t> pair = BuildArchive(
        [] {
            DpkNode root;
            root.directory = true;
            AddDpkMember(&root, "a", Text("first"));
            AddDpkMember(&root, "b", Text("second"));
            return root;
        }(),
        {6, DpkCompression::None, false});
    const size_t secondName = 8 + 3 * 16 + 3;  // "", "a", "b" with NULs
    ASSERT_EQ(pair[secondName], 'b');
    for (uint8_t spoilt : {'/', '\\', 'a', 'A'}) {
        std::vector<uint8_t> damaged = pair;
        damaged[secondName] = spoilt;
        WriteFile(dir / "n.dpk", damaged);
        IArchive* archive = OpenArchiveFile(U16(dir / "n.dpk").c_str());
        EXPECT_EQ(archive, nullptr) << "second name " << spoilt;
        if (archive) archive->Release();
    }
    WriteFile(dir / "n.dpk", pair);
    ComPtr<IArchive> intact(OpenArchiveFile(U16(dir / "n.dpk").c_str()));
    EXPECT_TRUE(intact) << "the same archive unspoilt opens";
}

}  // namespace
