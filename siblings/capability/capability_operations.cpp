/* The six operations of the capability library: ordinals 130 (A) to 170 (E)
 * and 190 (F). */
#include "capability_indices.h"

#include "host/capability_library.h"

ZEP_CAPABILITY_OPERATION(ComputeCapabilityIndexA)
{
    return cap_compute(cap_index::cp, p0, p1, p2, characteristic_flags, mean, std_dev);
}

ZEP_CAPABILITY_OPERATION(ComputeCapabilityIndexB)
{
    return cap_compute(cap_index::cpk, p0, p1, p2, characteristic_flags, mean, std_dev);
}

ZEP_CAPABILITY_OPERATION(ComputeCapabilityIndexC)
{
    return cap_compute(cap_index::cpu, p0, p1, p2, characteristic_flags, mean, std_dev);
}

ZEP_CAPABILITY_OPERATION(ComputeCapabilityIndexD)
{
    return cap_compute(cap_index::cpl, p0, p1, p2, characteristic_flags, mean, std_dev);
}

ZEP_CAPABILITY_OPERATION(ComputeCapabilityIndexE)
{
    return cap_compute(cap_index::cpm, p0, p1, p2, characteristic_flags, mean, std_dev);
}

ZEP_CAPABILITY_OPERATION(ComputeCapabilityIndexF)
{
    return cap_compute(cap_index::cpmk, p0, p1, p2, characteristic_flags, mean, std_dev);
}
