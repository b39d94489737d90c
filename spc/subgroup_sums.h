// The sums behind the centre line and the pooled sigma of sigma_estimate.h,
// one subgroup at a time: what a mean trend keeps while the trend library
// reads its subgroups.
#ifndef ZEPTREND_SPC_SUBGROUP_SUMS_H
#define ZEPTREND_SPC_SUBGROUP_SUMS_H

#include "sigma_estimate.h"
#include "stats/compensated_sum.h"

#include <cstdint>
#include <vector>

namespace zeptrend::spc {

// What one subgroup adds to grand_mean and pooled_sigma.
// Packed to 28 bytes, of plain members: a mean trend keeps one for every
// subgroup it reads.
#pragma pack(push, 4)
struct SubgroupSummary {
    double sum = 0.0;       // of its values, as the compensated sum
    double sum_error = 0.0; // sum + sum_error
    double ss = 0.0;        // squares about its own mean
    std::int32_t n = 0;     // values
};
#pragma pack(pop)

SubgroupSummary summary_of(const std::vector<double> &subgroup);

// The sums behind grand_mean and pooled_sigma, taken one subgroup at a time,
// so that the subgroups need not be in memory together.
class SubgroupSums {
public:
    void add(const SubgroupSummary &subgroup);
    void add(const std::vector<double> &subgroup) { add(summary_of(subgroup)); }
    double grand_mean() const;
    SigmaEstimate pooled_sigma() const;

private:
    trd_compensated_sum sum_;       // of every value
    std::int64_t n_ = 0;            // values
    trd_compensated_sum ss_within_; // squares about each subgroup's own mean
    std::int64_t d_ = 0;            // sum (n_i - 1) over subgroups of two or more
};

} // namespace zeptrend::spc

#endif
