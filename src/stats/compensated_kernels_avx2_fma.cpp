// The vector passes for x86-64 processors with AVX2 and FMA (built with
// -mavx2 -mfma, called only where the processor has both).
#define TRD_KERNEL_TABLE trd_kernels_avx2_fma
#define TRD_KERNELS_AVX2_FMA 1
#include "stats/compensated_kernels_body.h"
