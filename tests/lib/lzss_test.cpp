// The LZSS decoder on hand-made streams, and the encoder's output through it.
#include "lib/lzss.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/lib/archive_fixture.h"

namespace {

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
        {"second flag byte", {0xFF, '1', '2', '3', '4', '5', '6', '7', '8', 0x01, '9'}, 9,
         {'1', '2', '3', '4', '5', '6', '7', '8', '9'}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.in, c.outputSize), c.expected) << c.label;
}

TEST(EncodeLzss, RoundTripsAndUsesReferences) {
    std::vector<std::vector<uint8_t>> inputs = {
        {},
        {'z'},
        std::vector<uint8_t>(10000, 'a'),
        archive_test::Pattern(70000, 3),
        archive_test::Noise(5000, 4),
    };
    for (const std::vector<uint8_t>& data : inputs) {
        std::vector<uint8_t> packed = EncodeLzss(data.data(), data.size());
        EXPECT_EQ(Decode(packed, data.size()), data) << data.size();
    }
    std::vector<uint8_t> packed = EncodeLzss(inputs[2].data(), inputs[2].size());
    EXPECT_LT(packed.size(), inputs[2].size() / 8);
}

}  // namespace
