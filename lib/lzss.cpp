// LZSS decoder and encoder. The encoder only refers to bytes it has produced itself, never to
// the ring's initial zeros, so it does not depend on how the ring starts beyond position 4078.
#include "lib/lzss.h"

#include <cstring>

namespace {

constexpr size_t kRingMask = kLzssRingSize - 1;
constexpr size_t kRingStart = kLzssRingSize - kLzssMaxMatch;  // 4078
constexpr size_t kMaxDistance = kLzssRingSize - 1;

}  // namespace

size_t DecodeLzss(uint8_t* output, size_t outputSize, const uint8_t* input, size_t inputSize) {
    uint8_t ring[kLzssRingSize];
    // Bytes 4078.. are left to us; a valid stream writes them before referring to them.
    std::memset(ring, 0, sizeof ring);
    size_t r = kRingStart;
    size_t in = 0;
    size_t out = 0;
    unsigned flags = 0;
    while (out < outputSize) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (in >= inputSize) break;
            flags = input[in++] | 0xFF00u;
        }
        if (flags & 1) {
            if (in >= inputSize) break;
            uint8_t c = input[in++];
            output[out++] = c;
            ring[r] = c;
            r = (r + 1) & kRingMask;
            continue;
        }
        if (inputSize - in < 2) break;
        unsigned b0 = input[in], b1 = input[in + 1];
        in += 2;
        size_t pos = b0 | ((b1 & 0xF0u) << 4);
        size_t length = (b1 & 0x0Fu) + kLzssMinMatch;
        for (size_t k = 0; k < length && out < outputSize; ++k) {
            uint8_t c = ring[(pos + k) & kRingMask];
            output[out++] = c;
            ring[r] = c;
            r = (r + 1) & kRingMask;
        }
    }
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
