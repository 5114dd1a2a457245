// Inside the two 32-bit kernel sets only: the named kernels of a set and its table, defined
// once for both from the set's runner (a template over an op and a rule) and its op types.
#pragma once

#include "dxdraw/pixelop32.h"

// Turns a set's runner template and its eight op types into named kernels, plus the braced list
// that places them by rule and op. VELM_KERNEL32_FAMILIES has to be expanded before
// VELM_KERNEL32_TABLE with the same suffix, because the table names the functions the first one
// defines; naming them there also instantiates each template for rules 0 to 3. The suffix is
// pasted onto every kernel name, which lets two sets share one namespace and one signature. This
// argument list works only inside a function declared with VELM_KERNEL32_ARGS and must keep that
// order: the pitches and rows are all int32_t, so a swap would still compile.
#define VELM_KERNEL32_PASS dst, src, mask, count, record, dstPitch, srcPitch, maskPitch, rows

// OpBlend above 256 is the toned source drawn whole, so it runs the tone op.
#define VELM_KERNEL32_FAMILIES(suffix, run, Copy, Tone, Blend, Add, Sub, SoftRule, Xor, DestBlend) \
    template <int Rule>                                                                            \
    void PixelOpCopy32##suffix(VELM_KERNEL32_ARGS) {                                               \
        run<Copy, Rule>(VELM_KERNEL32_PASS);                                                       \
    }                                                                                              \
    template <int Rule>                                                                            \
    void PixelOpTone32##suffix(VELM_KERNEL32_ARGS) {                                               \
        run<Tone, Rule>(VELM_KERNEL32_PASS);                                                       \
    }                                                                                              \
    template <int Rule>                                                                            \
    void PixelOpBlend32##suffix(VELM_KERNEL32_ARGS) {                                              \
        if (record->level > 256) run<Tone, Rule>(VELM_KERNEL32_PASS);                              \
        else run<Blend, Rule>(VELM_KERNEL32_PASS);                                                 \
    }                                                                                              \
    template <int Rule>                                                                            \
    void PixelOpAdd32##suffix(VELM_KERNEL32_ARGS) {                                                \
        run<Add, Rule>(VELM_KERNEL32_PASS);                                                        \
    }                                                                                              \
    template <int Rule>                                                                            \
    void PixelOpSub32##suffix(VELM_KERNEL32_ARGS) {                                                \
        run<Sub, Rule>(VELM_KERNEL32_PASS);                                                        \
    }                                                                                              \
    template <int Rule>                                                                            \
    void PixelOpSoftRule32##suffix(VELM_KERNEL32_ARGS) {                                           \
        run<SoftRule, Rule>(VELM_KERNEL32_PASS);                                                   \
    }                                                                                              \
    template <int Rule>                                                                            \
    void PixelOpXor32##suffix(VELM_KERNEL32_ARGS) {                                                \
        run<Xor, Rule>(VELM_KERNEL32_PASS);                                                        \
    }                                                                                              \
    void PixelOpDestBlend32##suffix(VELM_KERNEL32_ARGS) { run<DestBlend, 3>(VELM_KERNEL32_PASS); }

// One rule's 16 entries: ops 0-5, 10 and 11 filled (OpDestBlend one kernel for every rule).
#define VELM_KERNEL32_ROW(suffix, rule)                                                                            \
    PixelOpCopy32##suffix<rule>, PixelOpTone32##suffix<rule>, PixelOpBlend32##suffix<rule>,                        \
        PixelOpAdd32##suffix<rule>, PixelOpSub32##suffix<rule>, PixelOpSoftRule32##suffix<rule>, nullptr, nullptr, \
        nullptr, nullptr, PixelOpXor32##suffix<rule>, PixelOpDestBlend32##suffix, nullptr, nullptr, nullptr, nullptr

// The rows stand in rule order and each has exactly 16 entries, which is what makes rule * 16 + op
// a valid index: op 10 under rule 2 is entry 42, PixelOpXor32 for rule 2. A row one entry short
// would still compile, but every later rule would shift down by one and the last slot would become
// null. The null slots are ops without a kernel, so a caller must not call through an entry before
// ruling those out. The outer braces make this usable only as an initialiser; it holds nothing but
// function addresses and nulls, so the arrays it fills are ready before any constructor runs.
#define VELM_KERNEL32_TABLE(suffix)                                                               \
    {                                                                                             \
        VELM_KERNEL32_ROW(suffix, 0), VELM_KERNEL32_ROW(suffix, 1), VELM_KERNEL32_ROW(suffix, 2), \
            VELM_KERNEL32_ROW(suffix, 3)                                                          \
    }
