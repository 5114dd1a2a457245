// The vector 32-bit kernel set in its SSE2 form (four pixels a step, a pair for the rest of a
// row), its constant row tables, and the choice of the form in use. The ops themselves are
// written once for both forms in pixelop32_vector.h. SSE registers do not share the x87
// state, so nothing needs clearing.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "dxdraw/cpu.h"
#include "dxdraw/pixelop32_vector.h"

namespace DxDraw {
namespace {

// Fills the weight and transparency tables at start-up, wraps SSE2 as the register type the shared
// ops are built on, and keeps the switch between the two vector forms. The arrays are private and
// reach other code only through const references. Calls through PixelOpTable32Mmx and
// FillRect32Mmx follow the switch, because UseVectorForm32 changes the table entries, the fill
// pointer and the recorded form together. All three start as SSE2 constants, and a static
// initialiser then asks the processor and may widen them.
uint16_t g_weightRows[256][4];
uint16_t g_invWeightRows[256][4];
uint16_t g_levelRows[257][4];
uint16_t g_invLevelRows[257][4];
uint8_t g_alphaSum[65536];
uint8_t g_alphaCut[65536];
uint8_t g_ruleRamp[768];

// The zero in the T word makes a multiplication by the row clear T, so T has to be supplied
// separately.
void SetRow(uint16_t (&row)[4], int v) {
    row[0] = row[1] = row[2] = static_cast<uint16_t>(v);
    row[3] = 0;
}

struct VectorTablesInit {
    VectorTablesInit() {
        for (int a = 0; a < 256; ++a) {
            // Weight 1 is skipped so that 255 reaches a full 256. W(1) is 2 and N(1) is 254; the
            // pair sums to 256 for every a, so mixing two equal bytes returns that byte.
            const int w = a == 0 ? 0 : a + 1;
            SetRow(g_weightRows[a], w);
            SetRow(g_invWeightRows[a], 256 - w);
        }
        for (int l = 0; l <= 256; ++l) {
            SetRow(g_levelRows[l], l);
            SetRow(g_invLevelRows[l], 256 - l);
        }
        for (int td = 0; td < 256; ++td)
            for (int ts = 0; ts < 256; ++ts) {
                // With 255 - T as opacity, the two opacities add up and stop at 255: Ts 200 and Td
                // 100 give 55 + 155 = 210, stored as T 45.
                g_alphaSum[ts + 256 * td] = static_cast<uint8_t>(std::max(0, ts + td - 255));
                // Here the source's opacity is taken away from the destination's, down to 0: Ts
                // 200 and Td 100 leave 155 - 55 = 100, stored as T 155.
                g_alphaCut[ts + 256 * td] = static_cast<uint8_t>(std::min(255, 255 - ts + td));
            }
        // M is at most 255 and L at most 512, so the sum never passes 767. M 100 with L 300 reads
        // entry 400, which holds 144.
        for (int i = 0; i < 768; ++i) g_ruleRamp[i] = static_cast<uint8_t>(std::clamp(i - 256, 0, 255));
    }
} g_vectorTablesInit;

// Four pixels a step in one SSE2 register; the rest of a row is one pixel pair.
struct Sse2 {
    using Reg = __m128i;
    static constexpr int kPixels = 4;
    static Reg Zero() { return _mm_setzero_si128(); }
    // Only the low 16 bits matter: ToneWords passes up to 255 * 256 = 65280, which is negative as
    // int16_t but has the right bits for the unsigned sums.
    static Reg Set16(int v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }
    static Reg Set32(uint32_t v) { return _mm_set1_epi32(static_cast<int32_t>(v)); }
    static Reg Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint8_t* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    // Faults unless p is a multiple of 16, so Fill uses it only from its first aligned address on.
    static void StoreAligned(uint8_t* p, Reg v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
    // The count is ignored because an even, non-zero rest below four can only be 2; the upper two
    // pixels come out as zero.
    static Reg LoadPart(const uint8_t* p, int) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
    static void StorePart(uint8_t* p, Reg v, int) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
    static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
    static Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
    static Reg AndNot(Reg a, Reg b) { return _mm_andnot_si128(a, b); }
    static Reg Xor(Reg a, Reg b) { return _mm_xor_si128(a, b); }
    template <int N>
    static Reg Srl16(Reg a) {
        return _mm_srli_epi16(a, N);
    }
    template <int N>
    static Reg Sll16(Reg a) {
        return _mm_slli_epi16(a, N);
    }
    template <int N>
    static Reg Srl32(Reg a) {
        return _mm_srli_epi32(a, N);
    }
    template <int N>
    static Reg Sll32(Reg a) {
        return _mm_slli_epi32(a, N);
    }
    static Reg Mul16(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
    static Reg AddSat16(Reg a, Reg b) { return _mm_adds_epu16(a, b); }
    static Reg SubSat16(Reg a, Reg b) { return _mm_subs_epu16(a, b); }
    static Reg Sub16(Reg a, Reg b) { return _mm_sub_epi16(a, b); }
    static Reg Add16(Reg a, Reg b) { return _mm_add_epi16(a, b); }
    static Reg Gt16(Reg a, Reg b) { return _mm_cmpgt_epi16(a, b); }
    static Reg Min16(Reg a, Reg b) { return _mm_min_epi16(a, b); }
    static Reg Max16(Reg a, Reg b) { return _mm_max_epi16(a, b); }
    static Reg SubSat8(Reg a, Reg b) { return _mm_subs_epu8(a, b); }
    static Reg Eq32(Reg a, Reg b) { return _mm_cmpeq_epi32(a, b); }
    static bool AllSet(Reg m) { return _mm_movemask_epi8(m) == 0xFFFF; }
    static uint32_t First32(Reg a) { return static_cast<uint32_t>(_mm_cvtsi128_si32(a)); }
    static Reg BroadcastFirst32(Reg a) { return _mm_shuffle_epi32(a, 0); }
    // 0xF5 selects words 1, 1, 3, 3 within each half of the register.
    static Reg HighWordsDown(Reg a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xF5), 0xF5); }
};

using CopyS = CopyV<Sse2>;
using ToneS = ToneV<Sse2>;
using BlendS = BlendV<Sse2>;
using AddS = AddV<Sse2>;
using SubS = SubV<Sse2>;
using SoftRuleS = SoftRuleV<Sse2>;
using XorS = XorV<Sse2>;
using DestBlendS = DestBlendV<Sse2>;

}  // namespace

const uint16_t (&WeightRows32)[256][4] = g_weightRows;
const uint16_t (&InvWeightRows32)[256][4] = g_invWeightRows;
const uint16_t (&LevelRows32)[257][4] = g_levelRows;
const uint16_t (&InvLevelRows32)[257][4] = g_invLevelRows;
const uint8_t (&AlphaSumTable32)[65536] = g_alphaSum;
const uint8_t (&AlphaCutTable32)[65536] = g_alphaCut;
const uint8_t (&RuleRampTable32)[768] = g_ruleRamp;

VELM_KERNEL32_FAMILIES(Mmx, KernelsV<Sse2>::Run, CopyS, ToneS, BlendS, AddS, SubS, SoftRuleS, XorS, DestBlendS)

const PixelOpFunc PixelOpTable32Sse2[kPixelOpTableSize] = VELM_KERNEL32_TABLE(Mmx);

void FillRect32Sse2(void* dst, int32_t count, int32_t pitch, uint32_t value, int32_t rows) {
    KernelsV<Sse2>::Fill(dst, count, pitch, value, rows);
}

// The form in use: SSE2 from the start (constant data), the wider form once the processor
// has been asked, before main runs.
namespace {

PixelOpFunc g_table32Mmx[kPixelOpTableSize] = VELM_KERNEL32_TABLE(Mmx);
void (*g_fill32Mmx)(void*, int32_t, int32_t, uint32_t, int32_t) = FillRect32Sse2;
VectorForm32 g_form32 = VectorForm32::Sse2;
// Initialising this bool is what runs the choice; its value is not the form in use.
const bool g_form32Chosen = UseVectorForm32(HasAvx2() ? VectorForm32::Avx2 : VectorForm32::Sse2);

}  // namespace

const PixelOpFunc (&PixelOpTable32Mmx)[kPixelOpTableSize] = g_table32Mmx;

// The table is overwritten in place without a lock, so no other thread may be drawing through it
// during the call.
bool UseVectorForm32(VectorForm32 form) {
    if (form == VectorForm32::Avx2 && !HasAvx2()) return false;
    const bool wide = form == VectorForm32::Avx2;
    // The entries are copied because the public reference cannot be bound to another array. Both
    // sources are constant data, so this also works during static initialisation, whatever the
    // order of the files.
    std::memcpy(g_table32Mmx, wide ? PixelOpTable32Avx2 : PixelOpTable32Sse2, sizeof g_table32Mmx);
    g_fill32Mmx = wide ? FillRect32Avx2 : FillRect32Sse2;
    g_form32 = form;
    return true;
}

VectorForm32 VectorFormInUse32() { return g_form32; }

void FillRect32Mmx(void* dst, int32_t count, int32_t pitch, uint32_t value, int32_t rows) {
    g_fill32Mmx(dst, count, pitch, value, rows);
}

}  // namespace DxDraw
