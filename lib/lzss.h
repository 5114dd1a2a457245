// The LZSS format of version-6 DPK archives (header flag bit 1): a 4096-byte ring whose
// write position starts at 4078, flag bytes read least significant bit first (set = a
// literal byte, clear = a two-byte reference of a 12-bit ring position and a length of 3..18).
// Used by CEggFile to unpack members and by the archive writer to pack them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kLzssRingSize = 4096;
constexpr size_t kLzssMaxMatch = 18;
constexpr size_t kLzssMinMatch = 3;

// Unpacks input into output, writing at most outputSize bytes; returns the bytes written, and
// the bytes past them are left as they were. Ends when the input is used up, also in the
// middle of an item, or when the output is full. The output serves as the ring, so members
// may be unpacked on several threads at once.
size_t DecodeLzss(uint8_t* output, size_t outputSize, const uint8_t* input, size_t inputSize);

// The same stream decoded piece by piece through a ring of its own, for members too large
// to hold whole: each call continues where the last one stopped, also inside an item, and
// the bytes come out exactly as DecodeLzss gives them.
class LzssStreamDecoder {
public:
    // Decodes input into output (at most outputSize bytes) and returns the bytes written. The
    // input is used up unless the output fills first; *used receives the bytes taken (an item
    // cut at the input's end is kept and finished by the next call's input).
    size_t Decode(const uint8_t* input, size_t inputSize, size_t* used, uint8_t* output, size_t outputSize);

private:
    uint8_t m_ring[kLzssRingSize] = {};
    size_t m_r = kLzssRingSize - kLzssMaxMatch;
    unsigned m_flags = 0;   // the current group's flags, the next item's in bit 0
    unsigned m_items = 0;   // items left in the current group
    int m_lowByte = -1;     // a reference's first byte when its second is still to come
    size_t m_copyFrom = 0;  // a reference being copied: its ring position and bytes left
    size_t m_copyLeft = 0;
};

// Packs data so that DecodeLzss gives it back: greedy longest matches (hash chains) over the
// last 4095 bytes, literals where no match of 3 bytes exists.
std::vector<uint8_t> EncodeLzss(const uint8_t* data, size_t size);
