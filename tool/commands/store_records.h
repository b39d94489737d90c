// A store's data as the tables of the store's record format, which zeptrend
// import (the database library's ImportProcessData) reads back into a new
// store with the same ids, keys, stored counts, value keys, counted keys,
// definitions, counting modes and inspection sizes.
#ifndef ZEPTREND_STORE_RECORDS_H
#define ZEPTREND_STORE_RECORDS_H

#include "report.h"
#include "spc/store_access.h"

#include <vector>

namespace zeptrend {

// One table per record kind, named after it, with its fields as columns, in
// an order that an import reads: the characteristics, the definitions that
// their subgroups use, their counted keys, their subgroups in selection
// order, every stored value of those, and the inspection sizes of those
// that have one (no table when none has).
Report store_records(const spc::OpenStore &store,
                     const std::vector<PROCESS_CHARACTERISTIC_RECORD> &characteristics);

} // namespace zeptrend

#endif
