/*
 * Extends two report tables with the results of a control chart: the element table gains
 * statistics, limits and signals per row, and the summary's first row gains the chart's set-up.
 * add_chart_columns works in two passes, first the headings, then the cells of each row, under the
 * same conditions and in the same order. Cells belong to headings by position alone, so a change
 * to one pass needs the same change in the other. A value that was not formed still takes up an
 * empty cell, which keeps the later cells under their headings.
 */
#include "chart_columns.h"

#include <algorithm>

namespace zeptrend {

namespace {

// Keeps an absent value apart from a computed zero.
Cell optional_cell(const std::optional<double> &x) { return x ? Cell(*x) : Cell(); }

// For these kinds the plotted value overwrites the result column; an EWMA gets a column of its own
// instead.
bool is_attribute(spc::ChartKind kind)
{
    return kind == spc::ChartKind::p || kind == spc::ChartKind::np || kind == spc::ChartKind::c ||
           kind == spc::ChartKind::u;
}

// The number where it was formed, an empty cell where not (built in place:
// GCC 12 warns of the copy of a conditional Cell).
void push_if(std::vector<Cell> &row, bool formed, double value)
{
    if (formed) {
        row.emplace_back(value);
    } else {
        row.emplace_back();
    }
}

NumberList numbers_of(const std::vector<int> &rules)
{
    return NumberList(rules.begin(), rules.end());
}

} // namespace

// Needs analysis.chart to be set, a column keyed "result" for the attribute kinds, and chart
// vectors parallel to the rows, since one index i reads them all.
void add_chart_columns(Table &elements, const spc::TrendAnalysis &analysis)
{
    const spc::ChartAnalysis &chart = *analysis.chart;
    const bool cusum = chart.kind == spc::ChartKind::cusum;
    if (is_attribute(chart.kind)) {
        const auto result = std::find_if(elements.columns.begin(), elements.columns.end(),
                                         [](const Column &c) { return c.key == "result"; });
        // Headings and rows share positions, so the heading's offset also finds the cell to
        // overwrite in each row.
        const auto at = static_cast<std::size_t>(result - elements.columns.begin());
        // The last label is left for kind c, the only attribute kind that the three tests do not
        // name.
        result->label = chart.kind == spc::ChartKind::p    ? "Proportion"
                        : chart.kind == spc::ChartKind::u  ? "Defects per unit"
                        : chart.kind == spc::ChartKind::np ? "Defectives"
                                                           : "Defects";
        for (std::size_t i = 0; i < elements.rows.size(); ++i) {
            elements.rows[i][at] = optional_cell(chart.plotted[i]);
        }
    }
    const bool sized = !chart.inspection_sizes.empty();
    if (sized) {
        elements.columns.push_back({"inspection_size", "Inspection size"});
    }
    if (chart.kind == spc::ChartKind::ewma) {
        elements.columns.push_back({"ewma", "EWMA"});
    }
    if (cusum) {
        elements.columns.insert(elements.columns.end(),
                                {{"cusum_upper", "C+"}, {"cusum_lower", "C-"}, {"h", "H"}});
    } else {
        elements.columns.insert(elements.columns.end(),
                                {{"cl", "CL"}, {"lcl", "LCL"}, {"ucl", "UCL"}});
    }
    elements.columns.insert(
        elements.columns.end(),
        {{"signals", "Signals"}, {"beyond_limits", "Beyond"}, {"run_of_8", "Run of 8"}});
    // The name is the key prefix and, in capitals, the label: "r" gives the keys r, r_cl, r_lcl,
    // r_ucl and r_signals, labelled R, R CL and so on. An empty name means no dispersion columns.
    const std::string &d = chart.dispersion_name;
    if (!d.empty()) {
        std::string upper = d;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        elements.columns.insert(elements.columns.end(), {{d, upper},
                                                         {d + "_cl", upper + " CL"},
                                                         {d + "_lcl", upper + " LCL"},
                                                         {d + "_ucl", upper + " UCL"},
                                                         {d + "_signals", upper + " signals"}});
    }
    const bool kept = !chart.kept_in_force.empty();
    if (kept) {
        elements.columns.push_back({"kept_limits", "Kept limits"});
    }
    // From here the order of the pushes must repeat the order of the headings above.
    for (std::size_t i = 0; i < elements.rows.size(); ++i) {
        std::vector<Cell> &row = elements.rows[i];
        const bool shown = chart.limited && chart.plotted[i].has_value();
        if (sized) {
            row.push_back(optional_cell(chart.inspection_sizes[i]));
        }
        if (chart.kind == spc::ChartKind::ewma) {
            row.push_back(optional_cell(chart.plotted[i]));
        }
        if (cusum) {
            const auto &point = chart.cusum[i];
            row.push_back(point ? Cell(point->upper) : Cell());
            row.push_back(point ? Cell(point->lower) : Cell());
            // The sums need no limits to be reported, but H does, so an unlimited chart shows C+
            // and C- beside an empty H.
            row.push_back(point && chart.limited ? Cell(point->h) : Cell());
        } else {
            const spc::ControlBand &band = chart.bands[i];
            row.push_back(shown ? Cell(band.centre) : Cell());
            row.push_back(shown ? Cell(band.lower) : Cell());
            row.push_back(shown ? Cell(band.upper) : Cell());
        }
        // A CUSUM point is judged where its sums exist, other kinds where a value is plotted. An
        // empty cell then means not judged, while an empty list of signals means judged and quiet.
        const bool judged =
            chart.limited && (cusum ? chart.cusum[i].has_value() : chart.plotted[i].has_value());
        row.push_back(judged ? Cell(numbers_of(chart.signals[i])) : Cell());
        row.push_back(judged ? Cell(static_cast<bool>(chart.beyond_limits[i])) : Cell());
        row.push_back(judged ? Cell(static_cast<bool>(chart.run_of_8[i])) : Cell());
        if (!d.empty()) {
            const bool formed = chart.limited && chart.dispersion[i].has_value();
            // Bound before formed is consulted, so a named dispersion needs a band entry for every
            // row, even those without a value.
            const spc::ControlBand &band = chart.dispersion_bands[i];
            row.push_back(optional_cell(chart.dispersion[i]));
            row.push_back(formed ? Cell(band.centre) : Cell());
            row.push_back(formed ? Cell(band.lower) : Cell());
            row.push_back(formed ? Cell(band.upper) : Cell());
            row.push_back(formed ? Cell(numbers_of(chart.dispersion_signals[i])) : Cell());
        }
        if (kept) {
            // An optional index into kept_limits, not an id: the cell shows the limits_id found
            // there, or stays empty where no kept limits were in force.
            const auto &k = chart.kept_in_force[i];
            row.push_back(k ? Cell(std::int64_t{chart.kept_limits[*k].limits_id}) : Cell());
        }
    }
}

void add_chart_fields(Table &summary, const spc::ChartAnalysis &chart)
{
    // Joins the active rule numbers with commas: rules 1, 2 and 5 give "1,2,5".
    std::string rules;
    for (int rule = 1; rule <= 8; ++rule) {
        if (chart.rules.has(rule)) {
            rules += rules.empty() ? "" : ",";
            rules += std::to_string(rule);
        }
    }
    // Counts elements with at least one signal, not the signals themselves: {1, 5}, {} and {2}
    // count as 2.
    std::int64_t signalling = 0;
    for (const auto &s : chart.signals) {
        signalling += s.empty() ? 0 : 1;
    }
    summary.columns.insert(summary.columns.end(), {{"chart", "Chart"},
                                                   {"subgroup_size", "Subgroup size"},
                                                   {"chart_centre", "Chart centre"},
                                                   {"chart_sigma", "Chart sigma"},
                                                   {"chart_sigma_method", "Chart sigma from"},
                                                   {"centre_from", "Centre from"},
                                                   {"rules", "Rules"},
                                                   {"points_signalling", "Points signalling"},
                                                   {"baseline_first", "Baseline from element"},
                                                   {"baseline_last", "Baseline to element"}});
    // Sigma is shown only when a method is named for it and it is positive; otherwise its cell is
    // empty.
    const bool variables = !chart.method.empty() && chart.sigma > 0.0;
    const std::string rule_text = std::string(spc::family_name(chart.rules.family)) + " " + rules;
    // The summary must already have its row. The cells below follow the order of the ten headings
    // just added.
    std::vector<Cell> &fields = summary.rows.front();
    fields.emplace_back(chart.name);
    fields.emplace_back(chart.size_text);
    push_if(fields, chart.limited, chart.centre);
    push_if(fields, variables, chart.sigma);
    fields.emplace_back(chart.method);
    fields.emplace_back(chart.centre_from);
    fields.emplace_back(rule_text);
    fields.emplace_back(signalling);
    // Indexes from zero become element numbers from one: 0 and 24 are reported as 1 and 25.
    fields.emplace_back(static_cast<std::int64_t>(chart.baseline_first + 1));
    fields.emplace_back(static_cast<std::int64_t>(chart.baseline_last + 1));
    // This heading and its cell are added together, so the summary has no such column when the
    // limits have no named source.
    if (!chart.limits_source.empty()) {
        summary.columns.push_back({"limits_from", "Limits from"});
        fields.emplace_back(chart.limits_source);
    }
}

} // namespace zeptrend
