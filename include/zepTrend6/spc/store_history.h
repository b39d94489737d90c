// What a process store keeps of its own history, read through the database
// library's operations: the import log, the limit settings of its
// characteristics, the periods of subgroups that imports grouped by one, and
// the inspection sizes they were given.
#ifndef ZEPTREND_STORE_HISTORY_H
#define ZEPTREND_STORE_HISTORY_H

#include "store_access.h"

#include <cstdint>
#include <vector>

namespace zeptrend::spc {

// Each throws DataError with the library's message when the store cannot
// be read.
std::vector<PROCESS_IMPORT_RECORD> stored_imports(const OpenStore &store);

// By characteristic (every one for 0), effective time and setting id.
std::vector<PROCESS_LIMIT_SETTING> stored_limit_settings(const OpenStore &store,
                                                         std::int32_t characteristic_id);

// By characteristic (every one for 0), chart, statistic, effective time
// and id.
std::vector<PROCESS_CHART_LIMITS> stored_chart_limits(const OpenStore &store,
                                                      std::int32_t characteristic_id);

// The inspection sizes of the characteristic's subgroups that have one, by
// subgroup id.
std::vector<PROCESS_INSPECTION_SIZE> stored_inspection_sizes(const OpenStore &store,
                                                             std::int32_t characteristic_id);

std::vector<PROCESS_SUBGROUP_PERIOD> stored_subgroup_periods(const OpenStore &store,
                                                             std::int32_t characteristic_id);

} // namespace zeptrend::spc

#endif
