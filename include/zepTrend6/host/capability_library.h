/* Capability library of the host: zepCap6.dll / libzepCap6.so. The six
 * operations share one argument list: the three capability parameters of
 * the characteristic record, its flags word, and a mean and standard
 * deviation. */
#ifndef ZEP_CAPABILITY_LIBRARY_H
#define ZEP_CAPABILITY_LIBRARY_H

#include "host_linkage.h"

#define ZEP_CAPABILITY_OPERATION(name)                                                             \
    ZEP_HOST_EXTERN double ZEP_HOST_CALL name(double p0, double p1, double p2,                     \
                                              int32_t characteristic_flags, double mean,           \
                                              double std_dev)

ZEP_CAPABILITY_OPERATION(ComputeCapabilityIndexA); /* ordinal 130 */
ZEP_CAPABILITY_OPERATION(ComputeCapabilityIndexB); /* ordinal 140 */
ZEP_CAPABILITY_OPERATION(ComputeCapabilityIndexC); /* ordinal 150 */
ZEP_CAPABILITY_OPERATION(ComputeCapabilityIndexD); /* ordinal 160 */
ZEP_CAPABILITY_OPERATION(ComputeCapabilityIndexE); /* ordinal 170 */
ZEP_CAPABILITY_OPERATION(ComputeCapabilityIndexF); /* ordinal 190 */

#endif
