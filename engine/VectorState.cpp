/*
 * On x86 builds this issues vzeroupper only when the CPU reports AVX, checked once; on other
 * targets clearUpperVectorState does nothing.
 */
#include "engine/VectorState.h"

namespace tintrel {

#if defined(__x86_64__) || defined(__i386__)

namespace {

__attribute__((target("avx"))) void zeroUpper()
{
    __builtin_ia32_vzeroupper();
}

} // namespace

void clearUpperVectorState()
{
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        zeroUpper();
}

#else

void clearUpperVectorState() {}

#endif

} // namespace tintrel
