// Subgroups of plain measurements appended to their characteristics inside
// a write transaction: what ImportMeasurements and ImportLoggedMeasurements
// share.
#ifndef ZEP_MEASUREMENT_IMPORT_H
#define ZEP_MEASUREMENT_IMPORT_H

#include "process_store.h"
#include "store_backend.h"

#include <string>
#include <vector>

namespace zep_store {

// What an import added: per characteristic of its arguments, in their
// order, and the earliest and latest time stamp of its subgroups ("" without
// any).
struct ImportedMeasurements {
    std::vector<ImportedPart> parts;
    std::string first_time;
    std::string last_time;
};

// `inspection_sizes`, when not null, holds one per subgroup (0.0: none).
ImportedMeasurements import_measurements(StoreWriter &store,
                                         const PROCESS_MEASURED_CHARACTERISTIC *characteristics,
                                         int32_t characteristic_count,
                                         const PROCESS_MEASURED_SUBGROUP *subgroups,
                                         int32_t subgroup_count, const double *inspection_sizes,
                                         const double *values, int32_t value_count);

// Refuses a null path and arrays that are null or of a negative count.
void check_measurement_arguments(const char *store_path, int32_t characteristic_count,
                                 const void *characteristics, int32_t subgroup_count,
                                 const void *subgroups, int32_t value_count, const void *values);

} // namespace zep_store

#endif
