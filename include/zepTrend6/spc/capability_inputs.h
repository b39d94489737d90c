// What a capability index needs of a characteristic's specification limits
// and target, as the capability library forms it: without them the library
// gives 0.0 for every interval.
#ifndef ZEPTREND_SPC_CAPABILITY_INPUTS_H
#define ZEPTREND_SPC_CAPABILITY_INPUTS_H

#include <cstdint>

namespace zeptrend::spc {

struct CapabilityInputs {
    bool present;       // the characteristic's flags say that it has them
    const char *needed; // "both specification limits", ...; "" for other statistics
};

// The inputs of statistic `code` for a characteristic with the flags
// `characteristic_flags` (PROCESS_FLAG_*); the statistics that are no
// capability index need nothing.
CapabilityInputs capability_inputs(std::int32_t code, std::int32_t characteristic_flags);

} // namespace zeptrend::spc

#endif
