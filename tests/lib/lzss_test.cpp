// The LZSS decoder on hand-made streams, and the encoder's output through it.
#include "lib/lzss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/lib/archive_fixture.h"

namespace {

// The result is cut to the count that the decoder returns, so comparing it checks count and bytes
// together. Bytes the decoder counted but never wrote would show as 0xEE.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& in, size_t outputSize) {
    std::vector<uint8_t> out(outputSize, 0xEE);
    out.resize(DecodeLzss(out.data(), out.size(), in.data(), in.size()));
    return out;
}

TEST(DecodeLzss, HandMadeStreams) {
    struct Case {
        const char* label;
        std::vector<uint8_t> in;
        size_t outputSize;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"eight literals", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, 8, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}},
        {"reference to the zeroed ring", {0x00, 0x00, 0x00}, 3, {0, 0, 0}},
        // "ab" at ring 4078, then a reference to 4078 of length 6 overlapping its own output.
        {"overlapping reference", {0x03, 'a', 'b', 0xEE, 0xF3}, 8, {'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b'}},
        {"longest reference", {0x00, 0x00, 0x0F}, 18, std::vector<uint8_t>(18, 0)},
        {"ends after the flag byte", {0xFF}, 8, {}},
        {"ends inside a reference", {0x01, 'x', 0x00}, 8, {'x'}},
        {"ends before a literal", {0x03, 'x'}, 8, {'x'}},
        {"output limit cuts a reference", {0x00, 0x00, 0x0F}, 5, std::vector<uint8_t>(5, 0)},
        {"second flag byte",
         {0xFF, '1', '2', '3', '4', '5', '6', '7', '8', 0x01, '9'},
         9,
         {'1', '2', '3', '4', '5', '6', '7', '8', '9'}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.in, c.outputSize), c.expected) << c.label;
}

TEST(EncodeLzss, RoundTripsAndUsesReferences) {
    std::vector<std::vector<uint8_t>> inputs = {
        {}, {'z'}, std::vector<uint8_t>(10000, 'a'), archive_test::Pattern(70000, 3), archive_test::Noise(5000, 4),
    };
    for (const std::vector<uint8_t>& data : inputs) {
        std::vector<uint8_t> packed = EncodeLzss(data.data(), data.size());
        EXPECT_EQ(Decode(packed, data.size()), data) << data.size();
    }
    std::vector<uint8_t> packed = EncodeLzss(inputs[2].data(), inputs[2].size());
    EXPECT_LT(packed.size(), inputs[2].size() / 8);
}

// The format read item by item through a 4096-byte ring, as the archives define it.
size_t RingDecode(uint8_t* output, size_t outputSize, const std::vector<uint8_t>& input) {
    // The ring starts as zeros, so a reference to a place not yet written yields zeros. Writing
    // starts at 4078, which is 4096 less the longest reference.
    uint8_t ring[4096] = {};
    size_t r = 4078, in = 0, out = 0;
    unsigned flags = 0;
    while (out < outputSize) {
        // The 0xFF00 set above the flag byte counts its bits. After seven shifts bit 8 is still
        // set; after the eighth it is clear, which means all eight flags are used and a new byte
        // is due.
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (in >= input.size()) break;
            flags = input[in++] | 0xFF00u;
        }
        if (flags & 1) {
            if (in >= input.size()) break;
            output[out++] = ring[r] = input[in++];
            r = (r + 1) & 4095;
            continue;
        }
        // A reference with just one byte left is dropped whole. The subtraction can't wrap, as in
        // never passes the input's size.
        if (input.size() - in < 2) break;
        size_t pos = input[in] | ((input[in + 1] & 0xF0u) << 4), length = (input[in + 1] & 0x0Fu) + 3;
        in += 2;
        // Each byte is stored in the ring before the next is read, so a reference may run into its
        // own output and repeat it. The output limit can stop it part way.
        for (size_t k = 0; k < length && out < outputSize; ++k) {
            output[out++] = ring[r] = ring[(pos + k) & 4095];
            r = (r + 1) & 4095;
        }
    }
    return out;
}

// The stream decoder given the input in pieces of piece bytes and room for window bytes at a
// time, as a member is unpacked to a file, until the output is full or nothing more comes.
std::vector<uint8_t> StreamDecode(const std::vector<uint8_t>& in, size_t outputSize, size_t piece, size_t window) {
    LzssStreamDecoder decoder;
    std::vector<uint8_t> out;
    std::vector<uint8_t> room(window);
    size_t at = 0, left = 0;
    while (out.size() < outputSize) {
        if (left == 0) left = std::min(piece, in.size() - at);
        size_t used = 0;
        size_t n = decoder.Decode(in.data() + at, left, &used, room.data(), std::min(window, outputSize - out.size()));
        out.insert(out.end(), room.begin(), room.begin() + static_cast<ptrdiff_t>(n));
        at += used;
        left -= used;
        if (n == 0 && left == 0 && at == in.size()) break;
    }
    return out;
}

// The whole output buffer, bytes past the count included, against the ring decoder; and the
// stream decoder's bytes in pieces of every awkward size (an item or a reference split
// between pieces or windows) against the same.
void ExpectSameAsRing(const std::vector<uint8_t>& in, size_t outputSize, const char* label) {
    std::vector<uint8_t> want(outputSize, 0xEE), got(outputSize, 0xEE);
    const size_t wantCount = RingDecode(want.data(), want.size(), in);
    ASSERT_EQ(DecodeLzss(got.data(), got.size(), in.data(), in.size()), wantCount)
        << label << ": " << in.size() << " bytes into " << outputSize;
    const auto differ = std::mismatch(got.begin(), got.end(), want.begin());
    ASSERT_TRUE(differ.first == got.end()) << label << ": " << in.size() << " bytes into " << outputSize
                                           << ", first difference at " << (differ.first - got.begin());
    want.resize(wantCount);
    const struct { size_t piece, window; } splits[] = {{1, 1}, {2, 5}, {3, 17}, {5000, 7}, {1, 100000}, {4097, 4096}};
    for (const auto& split : splits)
        ASSERT_TRUE(StreamDecode(in, outputSize, split.piece, split.window) == want)
            << label << ": " << in.size() << " bytes into " << outputSize << " in pieces of " << split.piece
            << ", windows of " << split.window;
}

TEST(DecodeLzss, AgreesWithTheRingOnCutAndDamagedStreams) {
    const std::vector<uint8_t> data = archive_test::Pattern(30000, 5);
    const std::vector<uint8_t> packed = EncodeLzss(data.data(), data.size());
    // Cut anywhere (every length near the end), and into outputs too small.
    for (size_t cut = 0; cut <= packed.size(); cut += (packed.size() - cut < 300 ? 1 : 97)) {
        const std::vector<uint8_t> part(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(cut));
        ExpectSameAsRing(part, data.size(), "cut stream");
    }
    for (size_t size : {0, 1, 17, 4095, 4096, 4097, 29999}) ExpectSameAsRing(packed, size, "short output");
    // Random bytes: references into the ring's zeros, overlapping ones at every distance.
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        const std::vector<uint8_t> noise = archive_test::Noise(4000 + seed * 700, seed);
        for (size_t size : {100, 5000, 20000, 100000}) ExpectSameAsRing(noise, size, "random stream");
    }
    // Only short-distance references after a literal (runs of one to seventeen bytes back).
    std::vector<uint8_t> runs;
    size_t out = 0;
    for (int group = 0; group < 400; ++group) {
        runs.push_back(0x01);
        runs.push_back(static_cast<uint8_t>(group));
        ++out;
        for (int item = 1; item < 8; ++item) {
            const size_t distance = 1 + (group * 8 + item) % 17, length = 3 + (group + item) % 16;
            const size_t pos = (4078 + out - distance) & 4095;
            runs.push_back(static_cast<uint8_t>(pos & 0xFF));
            runs.push_back(static_cast<uint8_t>(((pos >> 4) & 0xF0) | (length - 3)));
            out += length;
        }
    }
    ExpectSameAsRing(runs, 100000, "short distances");
}

}  // namespace
