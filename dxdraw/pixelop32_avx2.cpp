// The vector 32-bit kernel set in its AVX2 form: the ops of pixelop32_vector.h eight pixels a
// step, an even rest of a row through masked loads and stores. This file alone is compiled
// for AVX2 (see CMakeLists.txt); nothing in it runs unless the processor reports AVX2, and it
// includes nothing whose inline functions another file could share.
#include <immintrin.h>

#include "dxdraw/pixelop32_vector.h"

namespace DxDraw {
namespace {

struct Avx2 {
    using Reg = __m256i;
    static constexpr int kPixels = 8;
    static Reg Zero() { return _mm256_setzero_si256(); }
    static Reg Set16(int v) { return _mm256_set1_epi16(static_cast<int16_t>(v)); }
    static Reg Set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int32_t>(v)); }
    static Reg Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint8_t* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static void StoreAligned(uint8_t* p, Reg v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
    // The first n pixels (n even, below 8); the others are neither read nor written.
    static Reg PartMask(int n) {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static Reg LoadPart(const uint8_t* p, int n) {
        return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), PartMask(n));
    }
    static void StorePart(uint8_t* p, Reg v, int n) {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), PartMask(n), v);
    }
    static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
    static Reg AndNot(Reg a, Reg b) { return _mm256_andnot_si256(a, b); }
    static Reg Xor(Reg a, Reg b) { return _mm256_xor_si256(a, b); }
    template <int N>
    static Reg Srl16(Reg a) {
        return _mm256_srli_epi16(a, N);
    }
    template <int N>
    static Reg Sll16(Reg a) {
        return _mm256_slli_epi16(a, N);
    }
    template <int N>
    static Reg Srl32(Reg a) {
        return _mm256_srli_epi32(a, N);
    }
    template <int N>
    static Reg Sll32(Reg a) {
        return _mm256_slli_epi32(a, N);
    }
    static Reg Mul16(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
    static Reg AddSat16(Reg a, Reg b) { return _mm256_adds_epu16(a, b); }
    static Reg SubSat16(Reg a, Reg b) { return _mm256_subs_epu16(a, b); }
    static Reg Sub16(Reg a, Reg b) { return _mm256_sub_epi16(a, b); }
    static Reg Add16(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
    static Reg Gt16(Reg a, Reg b) { return _mm256_cmpgt_epi16(a, b); }
    static Reg Min16(Reg a, Reg b) { return _mm256_min_epi16(a, b); }
    static Reg Max16(Reg a, Reg b) { return _mm256_max_epi16(a, b); }
    static Reg SubSat8(Reg a, Reg b) { return _mm256_subs_epu8(a, b); }
    static Reg Eq32(Reg a, Reg b) { return _mm256_cmpeq_epi32(a, b); }
    static bool AllSet(Reg m) { return _mm256_movemask_epi8(m) == -1; }
    static uint32_t First32(Reg a) { return static_cast<uint32_t>(_mm256_cvtsi256_si32(a)); }
    static Reg BroadcastFirst32(Reg a) { return _mm256_broadcastd_epi32(_mm256_castsi256_si128(a)); }
    static Reg HighWordsDown(Reg a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xF5), 0xF5); }
};

using CopyA = CopyV<Avx2>;
using ToneA = ToneV<Avx2>;
using BlendA = BlendV<Avx2>;
using AddA = AddV<Avx2>;
using SubA = SubV<Avx2>;
using SoftRuleA = SoftRuleV<Avx2>;
using XorA = XorV<Avx2>;
using DestBlendA = DestBlendV<Avx2>;

}  // namespace

VELM_KERNEL32_FAMILIES(Avx2, KernelsV<Avx2>::Run, CopyA, ToneA, BlendA, AddA, SubA, SoftRuleA, XorA, DestBlendA)

const PixelOpFunc PixelOpTable32Avx2[kPixelOpTableSize] = VELM_KERNEL32_TABLE(Avx2);

void FillRect32Avx2(void* dst, int32_t count, int32_t pitch, uint32_t value, int32_t rows) {
    KernelsV<Avx2>::Fill(dst, count, pitch, value, rows);
}

}  // namespace DxDraw
