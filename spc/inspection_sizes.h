// The inspection sizes that a characteristic's subgroups of counts of
// defects were given, as the c and u charts use them: an element's size is
// the sum of those of its subgroups.
#ifndef ZEPTREND_SPC_INSPECTION_SIZES_H
#define ZEPTREND_SPC_INSPECTION_SIZES_H

#include "chart_analysis.h"
#include "store_access.h"

#include <cstdint>
#include <map>
#include <vector>

namespace zeptrend::spc {

class InspectionSizes {
public:
    InspectionSizes(const OpenStore &store, std::int32_t characteristic_id);

    // No subgroup of the characteristic has one.
    bool empty() const { return sizes_.empty(); }

    // The elements' counts with their sizes in place of their numbers of
    // values, `subgroups` holding the ids of each element's subgroups: the u
    // chart's n_i. DataError for an element of the u chart with a subgroup
    // that has none, or for a subgroup of several individual values: a size
    // is given for every subgroup charted or for none. The c chart takes its
    // counts as they are, with a note where the sizes differ.
    void apply(ChartAnalysis &chart, std::vector<AttributeCount> &counts,
               const std::vector<std::vector<std::int32_t>> &subgroups, const char *name) const;

private:
    std::map<std::int32_t, double> sizes_;
};

} // namespace zeptrend::spc

#endif
