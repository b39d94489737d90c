#include "inspection_sizes.h"

#include "spc_errors.h"
#include "store_history.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace zeptrend::spc {

namespace {

std::string size_shown(double size)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", size);
    return text;
}

// "n = 2.5", or "n varying, 1 to 3.5", over the sizes of the elements that
// have one.
std::string sizes_text(const std::vector<std::optional<double>> &sizes)
{
    std::optional<double> least;
    std::optional<double> most;
    for (const auto &size : sizes) {
        if (size) {
            least = std::min(least.value_or(*size), *size);
            most = std::max(most.value_or(*size), *size);
        }
    }
    if (!least) {
        return "";
    }
    return *least == *most ? "n = " + size_shown(*least)
                           : "n varying, " + size_shown(*least) + " to " + size_shown(*most);
}

} // namespace

InspectionSizes::InspectionSizes(const OpenStore &store, std::int32_t characteristic_id)
{
    for (const PROCESS_INSPECTION_SIZE &record :
         stored_inspection_sizes(store, characteristic_id)) {
        sizes_.emplace(record.subgroup_id, record.inspection_size);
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
        for (const std::int32_t id : subgroups[i]) {
            const auto found = sizes_.find(id);
            if (found == sizes_.end()) {
                if (rates) {
                    throw DataError("subgroup " + std::to_string(id) + " of element " +
                                    std::to_string(i + 1) +
                                    " has no inspection size, while "
                                    "other subgroups of " +
                                    name +
                                    " have one: the u chart needs the inspection size of every "
                                    "subgroup it charts, or of none");
                }
                without_size = true;
                size = 0.0;
                break;
            }
            if (rates && !charted.insert(id).second) {
                throw DataError("subgroup " + std::to_string(id) +
                                " holds several values under one inspection size: chart the "
                                "statistic subgroup-means, whose elements are subgroups");
            }
            size += found->second;
        }
        if (size > 0.0) {
            element_sizes[i] = size;
            counts[i].size = size;
        }
    }
    chart.inspection_sizes = element_sizes;
    const std::string text = sizes_text(element_sizes);
    if (rates) {
        chart.size_text = text;
        return;
    }
    chart.notes.clear();
    if (without_size) {
        chart.notes.push_back("some subgroups of " + std::string(name) +
                              " have an inspection size and some not; the c chart counts the "
                              "defects as they are");
    } else if (text.starts_with("n varying")) {
        chart.notes.push_back("the inspection sizes of the elements differ (" +
                              text.substr(std::string("n varying, ").size()) +
                              "); the c chart assumes equal inspection units: --chart u "
                              "charts the defects per unit");
    }
}

} // namespace zeptrend::spc
