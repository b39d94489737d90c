/* The six process-capability indices of the reference capability library,
 * libzepCap6.so / zepCap6.dll.
 *
 * Every operation takes (p0, p1, p2, characteristic_flags, m, s): the three
 * capability parameters of a characteristic record, its flags word, and the
 * mean m and standard deviation s of the data.
 *
 *   p0  the upper tolerance limit U       (record offset 304)
 *   p1  the lower tolerance limit L       (record offset 312)
 *   p2  the target T                      (record offset 320)
 *
 * Bits of the flags word say which of them apply: bit 1 (value 2) U, bit 2
 * (value 4) L, bit 3 (value 8) T. Every other bit is ignored (bits 0 and 6
 * are the value filter's). A parameter whose bit is clear is not read.
 *
 *   A  Cp   = (U - L) / 6s
 *   B  Cpk  = min(U - m, m - L) / 3s
 *   C  Cpu  = (U - m) / 3s
 *   D  Cpl  = (m - L) / 3s
 *   E  Cpm  = (U - L) / (6 sqrt(s^2 + (m - T)^2))
 *   F  Cpmk = min(U - m, m - L) / (3 sqrt(s^2 + (m - T)^2))
 *
 * With one limit only, Cpk and Cpmk are taken over the side that exists
 * (Cpk is then Cpu or Cpl). Without a target, Cpm and Cpmk take the
 * midpoint (U + L) / 2 when both limits exist.
 *
 * 0.0 is this library's value for an index that cannot be formed:
 *   - its inputs are missing: Cp and Cpm without both limits, Cpu without U,
 *     Cpl without L, Cpk without any limit, Cpmk without a target or a
 *     midpoint;
 *   - both limits apply and are not in order (U <= L);
 *   - s is not positive, or m or s is not finite;
 *   - a parameter that applies is not finite;
 *   - the index itself overflows to an infinity.
 * An index may be negative: the mean lies beyond a limit.
 *
 * Reference: NIST/SEMATECH e-Handbook of Statistical Methods, section
 * 6.1.6, "What is Process Capability?". Its example, U 20, L 8, m 16, s 2,
 * gives Cp 1.0, Cpu 0.6667, Cpl 1.3333 and Cpk 0.6667. */
#ifndef ZEP_CAPABILITY_INDICES_H
#define ZEP_CAPABILITY_INDICES_H

#include <cstdint>

enum class cap_index { cp, cpk, cpu, cpl, cpm, cpmk };

/* The index of the data (m, s) against the limits and target that the three
 * parameters and the flags word give, as described above. */
double cap_compute(cap_index index, double p0, double p1, double p2, int32_t characteristic_flags,
                   double m, double s);

#endif
