// The processor check behind the choice of kernel sets, and the two process-wide flags it
// sets: MMX available and MMX in use. Written once at start-up, only read afterwards.
#pragma once

#include <cstdint>

namespace DxDraw {

// What the identification instruction reported, as the check reads it.
struct CpuIdentification {
    bool idBitChanges = false;  // the flags register's bit 21 could be flipped
    uint32_t highestLeaf = 0;   // leaf 0, register EAX
    uint32_t features = 0;      // leaf 1, register EDX (bit 23 MMX)
};

// 1 when the values show a processor with the identification instruction and MMX, else 0.
int MmxFromIdentification(const CpuIdentification& id);
// Reads this processor's identification values (all zero where there is no such instruction).
CpuIdentification ReadCpuIdentification();
// 1 when this processor reports MMX.
int IsMmxAvailable();

// True when the processor and the system let AVX2 registers be used (the wider form of the
// 32-bit vector kernels).
bool HasAvx2();

// Both flags become IsMmxAvailable().
void DetectMmx();
// With MMX available, MMX in use becomes on; otherwise nothing changes.
void EnableMmx(int on);
bool IsMmxDetected();
bool IsMmxInUse();

}  // namespace DxDraw
