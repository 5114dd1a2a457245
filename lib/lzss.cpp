// LZSS decoder and encoder. The encoder only refers to bytes it has produced itself, never to
// the ring's initial zeros, so it does not depend on how the ring starts beyond position 4078.
//
// The decoder keeps no ring: output byte j is written to ring position (4078 + j) mod 4096,
// so at output position n a reference to ring position p reads the byte d = (4078 + n - p)
// mod 4096 positions back (4096 when that is 0), the same for every byte of the reference;
// before the output's start lie the ring's zeros. The output is therefore its own ring.
#include "lib/lzss.h"

#include <cstring>

namespace {

constexpr size_t kRingMask = kLzssRingSize - 1;
constexpr size_t kRingStart = kLzssRingSize - kLzssMaxMatch;  // 4078
constexpr size_t kMaxDistance = kLzssRingSize - 1;

// The fast groups of eight items copy in fixed-size pieces that may write up to this many
// bytes past the item's end; later items write those bytes again.
constexpr size_t kOverrun = 32;
// A group needs at most 17 input bytes (a flag byte and eight references) and writes at most
// 8 * 18 bytes plus the overrun; the input margin is large enough that the exact items after
// the last fast group write more than the overrun (nine input bytes give at least eight
// output bytes), so nothing is left past the bytes returned.
constexpr size_t kFastInput = 64;
constexpr size_t kFastOutput = 8 * kLzssMaxMatch + kOverrun;

// How far back a reference to ring position pos reaches from output position out: 1 to 4096.
inline size_t Distance(size_t out, size_t pos) { return ((kRingStart + out - pos - 1) & kRingMask) + 1; }

template <size_t N>
inline void CopyPiece(uint8_t* to, const uint8_t* from) {
    uint8_t piece[N];
    std::memcpy(piece, from, N);
    std::memcpy(to, piece, N);
}

// One reference inside a fast group. Pieces of 16 (or 8) bytes are safe when the distance is
// at least the piece: each piece reads only bytes already written.
inline void CopyReference(uint8_t* output, size_t out, size_t distance, size_t length) {
    uint8_t* to = output + out;
    if (distance > out) {
        for (size_t k = 0; k < length; ++k, ++out) output[out] = out >= distance ? output[out - distance] : 0;
    } else if (distance >= 16) {
        CopyPiece<16>(to, to - distance);
        CopyPiece<16>(to + 16, to + 16 - distance);
    } else if (distance >= 8) {
        CopyPiece<8>(to, to - distance);
        CopyPiece<8>(to + 8, to + 8 - distance);
        CopyPiece<8>(to + 16, to + 16 - distance);
    } else {
        const uint8_t* from = to - distance;
        for (size_t k = 0; k < length; ++k) to[k] = from[k];
    }
}

}  // namespace

size_t DecodeLzss(uint8_t* output, size_t outputSize, const uint8_t* input, size_t inputSize) {
    size_t in = 0;
    size_t out = 0;
    // Whole groups while the input and the output have room for the largest one. A run of
    // literals is copied as one piece of eight bytes.
    while (inputSize - in >= kFastInput && outputSize - out >= kFastOutput) {
        unsigned flags = input[in++];
        unsigned items = 8;
        while (items) {
            if (flags & 1) {
                // Bits above the group's items are clear, so the run stops there.
                const unsigned run = static_cast<unsigned>(__builtin_ctz(~flags));
                CopyPiece<8>(output + out, input + in);
                in += run;
                out += run;
                flags >>= run;
                items -= run;
                continue;
            }
            const unsigned b0 = input[in], b1 = input[in + 1];
            in += 2;
            const size_t length = (b1 & 0x0Fu) + kLzssMinMatch;
            CopyReference(output, out, Distance(out, b0 | ((b1 & 0xF0u) << 4)), length);
            out += length;
            flags >>= 1;
            --items;
        }
    }
    // The rest item by item, exactly as the format reads.
    unsigned flags = 0;
    while (out < outputSize) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (in >= inputSize) break;
            flags = input[in++] | 0xFF00u;
        }
        if (flags & 1) {
            if (in >= inputSize) break;
            output[out++] = input[in++];
            continue;
        }
        if (inputSize - in < 2) break;
        const unsigned b0 = input[in], b1 = input[in + 1];
        in += 2;
        const size_t distance = Distance(out, b0 | ((b1 & 0xF0u) << 4));
        const size_t length = (b1 & 0x0Fu) + kLzssMinMatch;
        for (size_t k = 0; k < length && out < outputSize; ++k, ++out)
            output[out] = out >= distance ? output[out - distance] : 0;
    }
    return out;
}

size_t LzssStreamDecoder::Decode(const uint8_t* input, size_t inputSize, size_t* used, uint8_t* output,
                                 size_t outputSize) {
    size_t in = 0, out = 0;
    while (out < outputSize) {
        if (m_copyLeft) {
            for (; m_copyLeft && out < outputSize; --m_copyLeft, ++m_copyFrom) {
                output[out++] = m_ring[m_r] = m_ring[m_copyFrom & kRingMask];
                m_r = (m_r + 1) & kRingMask;
            }
            continue;
        }
        if (m_items == 0) {
            if (in == inputSize) break;
            m_flags = input[in++];
            m_items = 8;
        }
        if (m_flags & 1) {
            if (in == inputSize) break;
            output[out++] = m_ring[m_r] = input[in++];
            m_r = (m_r + 1) & kRingMask;
        } else {
            if (m_lowByte < 0) {
                if (in == inputSize) break;
                m_lowByte = input[in++];
            }
            if (in == inputSize) break;
            const unsigned b0 = static_cast<unsigned>(m_lowByte), b1 = input[in++];
            m_lowByte = -1;
            m_copyFrom = b0 | ((b1 & 0xF0u) << 4);
            m_copyLeft = (b1 & 0x0Fu) + kLzssMinMatch;
        }
        m_flags >>= 1;
        --m_items;
    }
    *used = in;
    return out;
}

namespace {

constexpr size_t kHashBits = 15;
constexpr int kMaxChain = 48;

uint32_t Hash3(const uint8_t* p) {
    uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Greedy matcher: head[h] is the newest position with hash h, prev[i & mask] the one before i.
class Matcher {
public:
    Matcher(const uint8_t* data, size_t size)
        : m_data(data), m_size(size), m_head(size_t(1) << kHashBits, -1), m_prev(kLzssRingSize, -1) {}

    void Insert(size_t i) {
        if (i + kLzssMinMatch > m_size) return;
        uint32_t h = Hash3(m_data + i);
        m_prev[i & kRingMask] = m_head[h];
        m_head[h] = static_cast<long>(i);
    }

    // Longest earlier match at i within the window; returns its length (0 when under 3).
    size_t Find(size_t i, size_t* source) const {
        if (i + kLzssMinMatch > m_size) return 0;
        size_t limit = m_size - i < kLzssMaxMatch ? m_size - i : kLzssMaxMatch;
        size_t best = 0;
        long candidate = m_head[Hash3(m_data + i)];
        for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
            size_t j = static_cast<size_t>(candidate);
            if (i - j > kMaxDistance) break;
            size_t n = 0;
            while (n < limit && m_data[j + n] == m_data[i + n]) ++n;
            if (n > best) {
                best = n;
                *source = j;
                if (n == limit) break;
            }
            long next = m_prev[j & kRingMask];
            if (next >= candidate) break;  // the slot was reused by a newer position
            candidate = next;
        }
        return best >= kLzssMinMatch ? best : 0;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    std::vector<long> m_head;
    std::vector<long> m_prev;
};

}  // namespace

std::vector<uint8_t> EncodeLzss(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(size + size / 8 + 16);
    Matcher matcher(data, size);
    size_t flagPos = 0;
    int items = 8;
    size_t i = 0;
    while (i < size) {
        if (items == 8) {
            flagPos = out.size();
            out.push_back(0);
            items = 0;
        }
        size_t source = 0;
        size_t length = matcher.Find(i, &source);
        if (length == 0) {
            out[flagPos] |= static_cast<uint8_t>(1u << items);
            out.push_back(data[i]);
            length = 1;
        } else {
            // Output byte j sits at ring position 4078 + j.
            size_t pos = (kRingStart + source) & kRingMask;
            out.push_back(static_cast<uint8_t>(pos & 0xFF));
            out.push_back(static_cast<uint8_t>(((pos >> 4) & 0xF0) | (length - kLzssMinMatch)));
        }
        for (size_t k = 0; k < length; ++k) matcher.Insert(i + k);
        i += length;
        ++items;
    }
    return out;
}
