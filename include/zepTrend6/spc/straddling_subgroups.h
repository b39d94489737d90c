// Subgroups that do not nest in a trend's intervals: an import that grouped
// rows by a period (--subgroup-every) records it, so a subgroup covers its
// whole period, which may reach beyond the interval in time that holds its
// first value, where the trend library counts all of it.
#ifndef ZEPTREND_SPC_STRADDLING_SUBGROUPS_H
#define ZEPTREND_SPC_STRADDLING_SUBGROUPS_H

#include "store_access.h"
#include "time_keys.h"

#include <cstdint>
#include <vector>

namespace zeptrend::spc {

// Per interval (starts and ends in keys of `key_time`), the subgroups that
// lie in it by their key and whose period begins before it or ends after
// it; empty when the store knows the period of none of the characteristic's
// subgroups. Reads the stored subgroups once more, when it knows any.
std::vector<std::int32_t> straddling_subgroups(const OpenStore &store,
                                               const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                                               const zep_time::KeyTime &key_time,
                                               const std::vector<std::int32_t> &starts,
                                               const std::vector<std::int32_t> &ends);

} // namespace zeptrend::spc

#endif
