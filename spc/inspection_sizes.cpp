/*
 * Brings the inspection sizes stored for a characteristic's subgroups into its charts of defects.
 * The constructor loads the sizes by subgroup id; `apply` then sums them over each element's
 * subgroups and writes the sums into both the counts and the chart. The u chart is strict and
 * throws DataError on a missing size, while any other kind carries on and has its notes replaced
 * by a remark on the sizes where one is due.
 */
#include "inspection_sizes.h"

#include "spc_errors.h"
#include "store_history.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

namespace zeptrend::spc {

namespace {

std::string size_shown(double size)
{
    char text[32];
    // Fifteen significant digits show a decimal such as 0.1 as it was entered, without the noise
    // of its binary form.
    std::snprintf(text, sizeof text, "%.15g", size);
    return text;
}

// The least and the most of the sizes that the elements have; nothing when
// none has one.
std::optional<std::pair<double, double>> size_range(const std::vector<std::optional<double>> &sizes)
{
    std::optional<std::pair<double, double>> range;
    for (const auto &size : sizes) {
        if (size) {
            range = range ? std::pair(std::min(range->first, *size), std::max(range->second, *size))
                          : std::pair(*size, *size);
        }
    }
    return range;
}

std::string range_text(const std::pair<double, double> &range)
{
    return size_shown(range.first) + " to " + size_shown(range.second);
}

} // namespace

InspectionSizes::InspectionSizes(const OpenStore &store, std::int32_t characteristic_id)
{
    for (const PROCESS_INSPECTION_SIZE &record :
         stored_inspection_sizes(store, characteristic_id)) {
        // A copy: the packed record's double may lie where no reference may point.
        const double size = record.inspection_size;
        // `emplace` keeps the first size should an id come twice.
        sizes_.emplace(record.subgroup_id, size);
    }
}

void InspectionSizes::apply(ChartAnalysis &chart, std::vector<AttributeCount> &counts,
                            const std::vector<std::vector<std::int32_t>> &subgroups,
                            const char *name) const
{
    const bool rates = chart.kind == ChartKind::u;
    std::vector<std::optional<double>> element_sizes(counts.size());
    std::set<std::int32_t> charted;
    bool without_size = false;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (!counts[i].present) {
            continue;
        }
        double size = 0.0;
        // `subgroups` runs parallel to `counts` and must have an entry for each present element.
        for (const std::int32_t id : subgroups[i]) {
            const auto found = sizes_.find(id);
            if (found == sizes_.end()) {
                if (rates) {
                    const std::string where =
                        "subgroup " + std::to_string(id) + " of element " + std::to_string(i + 1);
                    throw DataError(where + " has no inspection size, while other subgroups of " +
                                    name + " have one: the u chart needs the inspection size " +
                                    "of every subgroup it charts, or of none");
                }
                without_size = true;
                // One missing size voids the element's sum, so that a partial sum cannot pass for
                // the whole.
                size = 0.0;
                break;
            }
            // The set spans all the elements, so a subgroup spread over several of them is caught
            // at its second use; its one size would otherwise be counted again for each.
            if (rates && !charted.insert(id).second) {
                throw DataError("subgroup " + std::to_string(id) +
                                " holds several values under one inspection size: chart the "
                                "statistic subgroup-means, whose elements are subgroups");
            }
            size += found->second;
        }
        // Zero means no usable size, be it from a missing one, from stored zeros or from an
        // element without subgroups; the count then keeps the size it came with.
        if (size > 0.0) {
            element_sizes[i] = size;
            counts[i].size = size;
        }
    }
    chart.inspection_sizes = element_sizes;
    const auto range = size_range(element_sizes);
    if (rates) {
        if (range) {
            chart.size_text = range->first == range->second ? "n = " + size_shown(range->first)
                                                            : "n varying, " + range_text(*range);
        }
        return;
    }
    // Notes made before the sizes were looked at are dropped, even when none takes their place.
    chart.notes.clear();
    if (without_size) {
        chart.notes.push_back("some subgroups of " + std::string(name) +
                              " have an inspection size and some not; the c chart counts the "
                              "defects as they are");
    } else if (range && range->first != range->second) {
        chart.notes.push_back("the inspection sizes of the elements differ (" + range_text(*range) +
                              "); the c chart assumes equal inspection units: --chart u "
                              "charts the defects per unit");
    }
}

} // namespace zeptrend::spc
