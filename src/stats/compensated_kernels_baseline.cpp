// The vector passes for every processor: SSE2 on x86 (the 32-bit DLL's
// only build), whatever vectors the target has elsewhere, Dekker's product.
#define TRD_KERNEL_TABLE trd_kernels_baseline
#define TRD_KERNELS_AVX2_FMA 0
#include "stats/compensated_kernels_body.h"
