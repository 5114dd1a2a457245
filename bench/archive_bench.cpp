// Archives against their peers in the same run:
// - reading every member of a 64 MiB archive of mixed members (stored and zlib) against
//   reading the same members as loose files;
// - the LZSS decoder against zlib's inflate on the same data (MB/s; the packed ratios are
//   counters);
// - 10,000 lookups in a 10,000-entry archive against a hash map of the same names;
// - `velm-tool dpk extract` of 16,000 small members against `velm-tool dpk create` of the
//   same tree, both run as a user runs them (the goal: extract within 3 times create).
// The ratios of the pairs are printed at the end.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_ratio.h"
#include "lib/archive.h"
#include "lib/archivewriter.h"
#include "lib/lzss.h"
#include "platform/file.h"
#include "platform/text.h"

namespace {

std::vector<uint8_t> Mixed(size_t size, uint32_t seed, bool compressible) {
    std::vector<uint8_t> out(size);
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        bool literal = !compressible || (i % 61) < 9;
        out[i] =
            literal ? static_cast<uint8_t>(x) : static_cast<uint8_t>("scenario text, voice and picture "[(i / 2) % 33]);
    }
    return out;
}

// Ends the process with status 1 when the file can't be opened or written, so no benchmark goes on
// to time incomplete input.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    platform::File file;
    if (!file.Open(path, platform::File::Mode::WriteCreate) || !file.Write(bytes.data(), bytes.size())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// A scratch folder holding one archive written from a tree, removed at exit.
struct ScratchArchive {
    std::string folder;
    IArchive* archive = nullptr;

    ScratchArchive() {
        // mkdtemp replaces the six X in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/velm_bench_XXXXXX";
        folder = mkdtemp(pattern);
    }
    // Call once per object: archive is overwritten without releasing an earlier one. The file has
    // to be written before it is opened from the same path.
    void Write(const DpkNode& root, const DpkWriteOptions& options) {
        std::vector<uint8_t> bytes;
        std::string error;
        WriteDpkArchive(root, options, &bytes, &error);
        WriteBytes(folder + "/bench.dpk", bytes);
        archive = OpenArchiveFile(platform::Utf8ToUtf16(folder + "/bench.dpk").c_str());
    }
    // The archive is released before its file is deleted with the folder. The test covers an
    // object whose archive was never opened.
    ~ScratchArchive() {
        if (archive) archive->Release();
        std::system(("rm -rf '" + folder + "'").c_str());
    }
};

// The 64 MiB archive and the same members as loose files, made once.
struct BigArchive : ScratchArchive {
    std::vector<std::string> names;

    // The base constructor has already made the folder. Even members are mostly text and odd ones
    // pure noise, 1 MiB each, so 64 of them make 64 MiB.
    BigArchive() {
        DpkNode root;
        root.directory = true;
        for (int i = 0; i < 64; ++i) {
            std::string name = "m" + std::to_string(i) + ".bin";
            std::vector<uint8_t> data = Mixed(1 << 20, i, i % 2 == 0);
            // The loose copy is written first because the next statement moves data away.
            WriteBytes(folder + "/" + name, data);
            AddDpkMember(&root, name, std::move(data));
            names.push_back(name);
        }
        Write(root, {6, DpkCompression::Zlib, false});
    }
};

// Built on the first call, which the benchmarks make before their timed loops, and kept however
// often the library calls them again. The destructor removes the folder at exit.
BigArchive& Big() {
    static BigArchive big;
    return big;
}

void ArchiveReadAll(benchmark::State& state) {
    BigArchive& big = Big();
    std::vector<std::u16string> paths;
    for (const std::string& n : big.names) paths.push_back(platform::Utf8ToUtf16(n));
    // 2 MiB, twice the size of a member, allocated once so that allocation stays out of the
    // timing, as does the conversion of the paths.
    std::vector<uint8_t> buffer(2 << 20);
    for (auto _ : state) {
        for (const std::u16string& p : paths) {
            uint64_t size = 0;
            benchmark::DoNotOptimize(ReadArchiveMember(big.archive, p.c_str(), buffer.data(), buffer.size(), &size));
        }
    }
    // Counts unpacked bytes; 64 and 1 << 20 repeat the member count and size in BigArchive and
    // must change with them.
    state.SetBytesProcessed(state.iterations() * int64_t(64) * (1 << 20));
}

// Reads the same names in the same order as ArchiveReadAll and credits the same byte count, so the
// two times compare directly.
void LooseFilesReadAll(benchmark::State& state) {
    BigArchive& big = Big();
    std::vector<uint8_t> data;
    for (auto _ : state) {
        for (const std::string& n : big.names) {
            platform::ReadFileBytes(big.folder + "/" + n, &data);
            benchmark::DoNotOptimize(data.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(64) * (1 << 20));
}

// Members are initialized in the order declared: data has to stay above lzss, which is encoded
// from it, and the constructor body packs the same 8 MiB with zlib.
struct Packed {
    std::vector<uint8_t> data = Mixed(8 << 20, 99, true);
    std::vector<uint8_t> lzss = EncodeLzss(data.data(), data.size());
    std::vector<uint8_t> zlib;
    Packed() {
        // compressBound gives the worst-case size for the buffer. compress2 then replaces size
        // with the length really used, and the second resize trims to it, which packed_ratio
        // relies on.
        uLongf size = compressBound(static_cast<uLong>(data.size()));
        zlib.resize(size);
        compress2(zlib.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
        zlib.resize(size);
    }
};

Packed& SameData() {
    static Packed packed;
    return packed;
}

void LzssDecode(benchmark::State& state) {
    Packed& p = SameData();
    std::vector<uint8_t> out(p.data.size());
    for (auto _ : state) benchmark::DoNotOptimize(DecodeLzss(out.data(), out.size(), p.lzss.data(), p.lzss.size()));
    state.SetBytesProcessed(state.iterations() * int64_t(p.data.size()));
    state.counters["packed_ratio"] = double(p.lzss.size()) / double(p.data.size());
}

void ZlibInflate(benchmark::State& state) {
    Packed& p = SameData();
    std::vector<uint8_t> out(p.data.size());
    for (auto _ : state) {
        // uncompress takes the capacity in size and writes back the decoded length, so it is set
        // afresh for each pass.
        uLongf size = static_cast<uLongf>(out.size());
        benchmark::DoNotOptimize(uncompress(out.data(), &size, p.zlib.data(), static_cast<uLong>(p.zlib.size())));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(p.data.size()));
    state.counters["packed_ratio"] = double(p.zlib.size()) / double(p.data.size());
}

// 10,000 entries: 9,900 voices in one folder (the game's worst case) and 99 in a second.
struct ManyEntries : ScratchArchive {
    std::vector<std::u16string> queries;
    ManyEntries() {
        DpkNode root;
        root.directory = true;
        std::vector<std::string> paths;
        // Starting at 100000 keeps all the numbers six digits long, v100000 to v109899.
        for (int i = 0; i < 9900; ++i) paths.push_back("voice/v" + std::to_string(100000 + i) + ".ogg");
        for (int i = 0; i < 97; ++i) paths.push_back("bgm/b" + std::to_string(i) + ".ogg");
        // Three bytes per member are enough, since only names are looked up.
        for (const std::string& p : paths) AddDpkMember(&root, p, {1, 2, 3});
        Write(root, {6, DpkCompression::None, false});
        // Upper-cased, as scripts ask, in a scattered order.
        for (size_t i = 0; i < 10000; ++i) {
            // There are 9,997 paths, and 7919 shares no factor with that, so the first 9,997
            // queries take each path once and the last three repeat the first three. Query 1 is
            // path 7919, VOICE/V107919.OGG; query 2 is 15838 - 9997 = 5841.
            std::string p = paths[(i * 7919) % paths.size()];
            // The cast to unsigned char keeps the argument in the range toupper accepts.
            for (char& c : p) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            queries.push_back(platform::Utf8ToUtf16(p));
        }
    }
};

ManyEntries& Many() {
    static ManyEntries many;
    return many;
}

// One iteration asks for all 10,000 queries, so the reported time is for the whole batch and the
// item rate is per lookup.
void ArchiveLookup(benchmark::State& state) {
    ManyEntries& m = Many();
    for (auto _ : state)
        for (const std::u16string& q : m.queries) benchmark::DoNotOptimize(m.archive->Exists(q.c_str()));
    state.SetItemsProcessed(state.iterations() * int64_t(m.queries.size()));
}

// The map is filled from the archive's own list before the timed loop, so only find is measured.
// Keys are upper-cased to suit the queries, as the map compares exactly.
void HashMapLookup(benchmark::State& state) {
    ManyEntries& m = Many();
    std::unordered_map<std::u16string, int> index;
    for (const ArchiveFileInfo& info : m.archive->GetFileList()) {
        std::u16string key = info.path;
        // Folds ASCII letters only: 'a' (97) becomes 'A' (65), and other characters stay as they
        // are.
        for (char16_t& c : key)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        index.emplace(key, 0);
    }
    for (auto _ : state)
        for (const std::u16string& q : m.queries) benchmark::DoNotOptimize(index.find(q) != index.end());
    state.SetItemsProcessed(state.iterations() * int64_t(m.queries.size()));
}

// 16,000 small members on disk: 15,000 voices in one folder (where a sweep of the folder per
// member would cost the most) and 1,000 effects in 20 folders; the archive create makes of it.
struct ToolTree : ScratchArchive {
    std::string tree = folder + "/tree", packed = folder + "/tree.dpk";

    ToolTree() {
        platform::CreateDirectories(tree + "/voice");
        for (int i = 0; i < 16000; ++i) {
            std::string dir = i < 15000 ? "/voice" : "/se" + std::to_string(i % 20);
            platform::CreateDirectories(tree + dir);
            WriteBytes(tree + dir + "/m" + std::to_string(i) + ".txt", Mixed(200 + (i * 37) % 1800, i, true));
        }
    }
};

ToolTree& Tree() {
    static ToolTree tree;
    return tree;
}

// Runs velm-tool with the arguments; false when it does not end with status 0.
bool RunTool(std::vector<std::string> args) {
    args.insert(args.begin(), VELM_TOOL_PATH);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t child;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ToolCreate(benchmark::State& state) {
    ToolTree& t = Tree();
    for (auto _ : state)
        if (!RunTool({"dpk", "create", t.packed, t.tree})) state.SkipWithError("dpk create failed");
}

// Into a new folder each time, as a first extract is; the last one is removed untimed.
void ToolExtract(benchmark::State& state) {
    ToolTree& t = Tree();
    if (!RunTool({"dpk", "create", t.packed, t.tree})) state.SkipWithError("dpk create failed");
    for (auto _ : state) {
        state.PauseTiming();
        std::system(("rm -rf '" + t.folder + "/out'").c_str());
        state.ResumeTiming();
        if (!RunTool({"dpk", "extract", t.packed, t.folder + "/out"})) state.SkipWithError("dpk extract failed");
    }
}

BENCHMARK(ArchiveReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(LooseFilesReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(LzssDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(ArchiveLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(HashMapLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(ToolCreate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ToolExtract)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return velm_bench::RunWithRatios(argc, argv, [](const velm_bench::RunTimes& t) {
        t.PrintRatio("archive read / loose files (time)", "ArchiveReadAll", "LooseFilesReadAll");
        t.PrintRatio("LZSS decode / zlib inflate (time)", "LzssDecode", "ZlibInflate");
        t.PrintRatio("archive lookup / hash map (time)", "ArchiveLookup", "HashMapLookup");
        t.PrintRatio("dpk extract / dpk create, 16000 members (time)", "ToolExtract/real_time", "ToolCreate/real_time");
    });
}
