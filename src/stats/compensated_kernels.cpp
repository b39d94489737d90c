/*
 * Chooses the kernel table at each call; the baseline serves unless both AVX2 and FMA are present.
 */
#include "stats/compensated_kernels.h"

const trd_kernel_table &trd_compensated_kernels()
{
#ifdef TRD_HAVE_AVX2_FMA_KERNELS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        return trd_kernels_avx2_fma;
    }
#endif
    return trd_kernels_baseline;
}
