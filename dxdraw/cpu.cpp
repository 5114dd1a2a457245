// The processor check and the kernel-set flags. The vector kernels are SSE2, which every
// processor reporting the identification instruction on this target has beside MMX.
#include "dxdraw/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace DxDraw {
namespace {

bool g_mmxAvailable = false;
bool g_mmxInUse = false;

#if defined(__x86_64__) || defined(__i386__)
// Flips bit 21 of the flags register and tells whether the flip stuck; the old flags are put
// back. The stack pointer steps over the red zone first, as the pushes would overwrite it.
bool IdBitChanges() {
#if defined(__x86_64__)
    unsigned long before, after;
    __asm__ volatile(
        "sub $128, %%rsp\n\t"
        "pushfq\n\t"
        "pop %0\n\t"
        "mov %0, %1\n\t"
        "xor $0x200000, %1\n\t"
        "push %1\n\t"
        "popfq\n\t"
        "pushfq\n\t"
        "pop %1\n\t"
        "push %0\n\t"
        "popfq\n\t"
        "add $128, %%rsp\n\t"
        : "=&r"(before), "=&r"(after)
        :
        : "cc", "memory");
#else
    unsigned long before, after;
    __asm__ volatile(
        "pushfl\n\t"
        "pop %0\n\t"
        "mov %0, %1\n\t"
        "xor $0x200000, %1\n\t"
        "push %1\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "pop %1\n\t"
        "push %0\n\t"
        "popfl\n\t"
        : "=&r"(before), "=&r"(after)
        :
        : "cc", "memory");
#endif
    return ((before ^ after) & 0x200000) != 0;
}
#endif

}  // namespace

int MmxFromIdentification(const CpuIdentification& id) {
    if (!id.idBitChanges) return 0;
    if (id.highestLeaf == 0) return 0;
    return (id.features & (1u << 23)) != 0 ? 1 : 0;
}

CpuIdentification ReadCpuIdentification() {
    CpuIdentification id;
#if defined(__x86_64__) || defined(__i386__)
    id.idBitChanges = IdBitChanges();
    if (!id.idBitChanges) return id;
    unsigned eax, ebx, ecx, edx;
    __cpuid(0, eax, ebx, ecx, edx);
    id.highestLeaf = eax;
    if (id.highestLeaf == 0) return id;
    __cpuid(1, eax, ebx, ecx, edx);
    id.features = edx;
#endif
    return id;
}

int IsMmxAvailable() { return MmxFromIdentification(ReadCpuIdentification()); }

bool HasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    // The compiler's check reads the identification leaves and the system's saved-state mask.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

void DetectMmx() { g_mmxAvailable = g_mmxInUse = IsMmxAvailable() != 0; }

void EnableMmx(int on) {
    if (g_mmxAvailable) g_mmxInUse = on != 0;
}

bool IsMmxDetected() { return g_mmxAvailable; }
bool IsMmxInUse() { return g_mmxInUse; }

}  // namespace DxDraw
