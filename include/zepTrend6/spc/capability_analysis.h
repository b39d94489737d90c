// A capability study of one characteristic of an open process store over a
// range of interval keys or a window in time: its stored subgroups, read
// through the database library's own selection with the values that pass the
// characteristic's value filter (as a trend reads them), the study's figures
// and what its charts show, against the limits in force at the window's end
// (limits_in_force.h). The analysis writes nothing anywhere; it fails
// with the errors of spc_errors.h.
#ifndef ZEPTREND_SPC_CAPABILITY_ANALYSIS_H
#define ZEPTREND_SPC_CAPABILITY_ANALYSIS_H

#include "capability_charts.h"
#include "capability_study.h"
#include "store_access.h"
#include "time_keys.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeptrend::spc {

struct CapabilityRequest {
    std::string characteristic; // name or decimal id
    // Keys: the subgroups whose interval keys lie from first_start up to,
    // not including, first_start + interval_count * interval_width; every
    // subgroup when interval_count is 0 and `from` is empty.
    std::int32_t first_start = 0;
    std::int32_t interval_width = 1;
    std::int32_t interval_count = 0;
    // Times, for keys that count time: the subgroups from the key at which
    // `from` begins up to the one at which `to` begins (or the last stored
    // one when `to` is empty).
    std::string from;
    std::string to;
    std::optional<WithinSigma> sigma; // nothing: pooled, or the moving range for single values
    double confidence = 0.95;         // a fraction above 0 and below 1
};

struct StudySubgroup {
    std::int32_t subgroup_id = 0;
    std::int32_t interval_key = 0;
    std::string recorded_at;    // "YYYY-MM-DDTHH:MM:SS"
    std::vector<double> values; // the accepted ones, in position order
};

struct CapabilityStudy {
    PROCESS_CHARACTERISTIC_RECORD characteristic{}; // without its counts; the limits studied
    std::optional<zep_time::KeyTime> key_time;      // what the interval keys count, when times
    std::int64_t first_key = 0;                     // the keys studied: from first_key
    std::int64_t end_key = 0;                       // up to, not including, end_key
    std::vector<StudySubgroup> subgroups; // with at least one accepted value, in selection order
    CapabilityFigures figures;
    CapabilityCharts charts;
    // Where the limits change within the window: the study uses those in
    // force at its end, which `characteristic` carries.
    std::vector<std::string> notes;
};

// The specification limits and target of a characteristic, from its flags.
ToleranceLimits tolerance_limits_of(const PROCESS_CHARACTERISTIC_RECORD &characteristic);

// Studies `request` over `store`, one analysis of the process at a time.
// UsageError for a window that cannot be read or times asked of keys that
// are not times, or a confidence level outside (0, 1); DataError for a
// characteristic that is not there, one without a specification limit, a
// store that cannot be read, and data from which the study cannot be formed
// (capability_figures).
CapabilityStudy analyse_capability(const OpenStore &store, const CapabilityRequest &request);

} // namespace zeptrend::spc

#endif
