// Characteristics named by a name or a decimal id, and the record that
// describes one to the trend library and to hosts.
#ifndef ZEP_CHARACTERISTIC_LOOKUP_H
#define ZEP_CHARACTERISTIC_LOOKUP_H

#include "process_store.h"
#include "store_backend.h"

#include <cstdint>
#include <string_view>

namespace zep_store {

// Id of the characteristic `name_or_id`: a name, or a decimal id (names are
// never all digits); 0 when the store has none.
int32_t find_characteristic(CharacteristicLookup &store, std::string_view name_or_id);

PROCESS_CHARACTERISTIC_RECORD record_of(const CharacteristicRow &row);

} // namespace zep_store

#endif
