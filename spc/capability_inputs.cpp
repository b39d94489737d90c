/*
 * Decides from a characteristic's flags whether a capability statistic can be computed, and pairs
 * the answer with words for what it needs.
 */
#include "capability_inputs.h"

#include "process_store.h"
#include "zepTrend6.h"

namespace zeptrend::spc {

CapabilityInputs capability_inputs(std::int32_t code, std::int32_t characteristic_flags)
{
    const bool upper = (characteristic_flags & PROCESS_FLAG_UPPER_LIMIT) != 0;
    const bool lower = (characteristic_flags & PROCESS_FLAG_LOWER_LIMIT) != 0;
    const bool target = (characteristic_flags & PROCESS_FLAG_TARGET) != 0;
    switch (code) {
    case OLMTRD_STAT_CAPABILITY_A: // Cp
    case OLMTRD_STAT_CAPABILITY_E: // Cpm
        return {upper && lower, "both specification limits"};
    case OLMTRD_STAT_CAPABILITY_B: // Cpk
        return {upper || lower, "an upper or a lower specification limit"};
    case OLMTRD_STAT_CAPABILITY_C: // Cpu
        return {upper, "the upper specification limit"};
    case OLMTRD_STAT_CAPABILITY_D: // Cpl
        return {lower, "the lower specification limit"};
    case OLMTRD_STAT_CAPABILITY_F: // Cpmk
        // A target makes one limit enough: target and upper limit pass, while a target alone or
        // one limit alone does not.
        return {(upper && lower) || (target && (upper || lower)),
                "both specification limits, or a target and one of them"};
    default:
        // Any other code needs no specification limit.
        return {true, ""};
    }
}

} // namespace zeptrend::spc
