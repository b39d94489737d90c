/* The six operations of the capability library: ordinals 130 (A) to 170 (E)
 * and 190 (F). */
#include "capability_indices.h"

#include "host/capability_library.h"

// The body names p0 to std_dev without declaring them, so ZEP_CAPABILITY_OPERATION has to supply
// parameters with exactly these names.
#define CAPABILITY_OPERATION(letter, index)                                                        \
    ZEP_CAPABILITY_OPERATION(ComputeCapabilityIndex##letter)                                       \
    {                                                                                              \
        return cap_compute(index, p0, p1, p2, characteristic_flags, mean, std_dev);                \
    }

// The letters follow the list in capability_indices.h; swapping two indices here would still
// compile but answer with the wrong index.
CAPABILITY_OPERATION(A, cap_index::cp)
CAPABILITY_OPERATION(B, cap_index::cpk)
CAPABILITY_OPERATION(C, cap_index::cpu)
CAPABILITY_OPERATION(D, cap_index::cpl)
CAPABILITY_OPERATION(E, cap_index::cpm)
CAPABILITY_OPERATION(F, cap_index::cpmk)
