/*
 * Supplies the texts that the page and the sheet share, so that both show the same figures rounded
 * in the same way. study_summary returns sentence parts for the caller to join or stack, and the
 * two table functions return plain unescaped cells for the caller to mark up. embedded_svg
 * prepares a chart for placing inside another document.
 */
#include "capability_tables.h"

#include "chart/number_text.h"

#include <cstdint>
#include <limits>
#include <sstream>

namespace zeptrend {

namespace {

constexpr int table_digits = 4;

std::string text_of(double value) { return rounded_number_text(value, table_digits); }

std::string text_of(const std::optional<double> &value) { return value ? text_of(*value) : "-"; }

// Rounding could leave little of a tiny rate, so a value below 1 is written in scientific form.
// Exactly 0 is excluded and stays plain, as does 1 and above; a missing value becomes "-".
std::string ppm_text(const std::optional<double> &value)
{
    if (!value) {
        return "-";
    }
    return *value != 0.0 && *value < 1.0 ? scientific_number_text(*value, table_digits)
                                         : text_of(*value);
}

} // namespace

// Needs at least one subgroup, since the recording times come from the first and the last. The
// final part ends with a full stop, which callers rely on when they add separators between the
// parts.
std::vector<std::string> study_summary(const spc::CapabilityStudy &study)
{
    const spc::CapabilityFigures &f = study.figures;
    const spc::ToleranceLimits &spec_limits = f.spec_limits;
    // The end key is exclusive, so covering the largest 32-bit key, 2147483647, takes an end of at
    // least 2147483648. When the range covers every key it says nothing about the selection and is
    // left out of the text.
    const bool every_key = study.first_key <= std::numeric_limits<std::int32_t>::min() &&
                           study.end_key > std::numeric_limits<std::int32_t>::max();
    return {"Subgroups recorded from " + study.subgroups.front().recorded_at + " to " +
                study.subgroups.back().recorded_at +
                (every_key ? std::string()
                           : " (interval keys from " + std::to_string(study.first_key) + " up to " +
                                 std::to_string(study.end_key) + ")") +
                ": " + std::to_string(f.n) + " values in " + std::to_string(f.subgroups) +
                " subgroups, mean " + text_of(f.mean) + ", minimum " + text_of(f.minimum) +
                ", maximum " + text_of(f.maximum),
            "sigma within " + text_of(f.sigma_within) + " (" +
                spc::within_sigma_text(f.within_method) + "), sigma overall " +
                text_of(f.sigma_overall) + " (n - 1)",
            "LSL " + text_of(spec_limits.lower) + ", USL " + text_of(spec_limits.upper) +
                ", target " + text_of(spec_limits.target) + "."};
}

// An index without a value gets no row, so the number of rows varies from 0 to 10. The sigma
// column is fixed text here, not read from `f`, and has to follow how the library forms each
// index.
TextTable index_table(const spc::CapabilityFigures &f)
{
    const struct {
        const char *name;
        const spc::IndexEstimate &index;
        const char *sigma;
    } rows[] = {{"Cp", f.cp, "within"},   {"Cpk", f.cpk, "within"},  {"Cpu", f.cpu, "within"},
                {"Cpl", f.cpl, "within"}, {"Cpm", f.cpm, "overall"}, {"Cpmk", f.cpmk, "overall"},
                {"Pp", f.pp, "overall"},  {"Ppk", f.ppk, "overall"}, {"Ppu", f.ppu, "overall"},
                {"Ppl", f.ppl, "overall"}};
    // The confidence is a fraction, so 0.95 heads the interval columns with 95 %.
    const std::string level = rounded_number_text(100.0 * f.confidence, 6) + " %";
    TextTable table{{"Index", "Value", "Lower " + level, "Upper " + level, "Sigma"}, {}};
    for (const auto &row : rows) {
        if (row.index.value) {
            table.rows.push_back({row.name, text_of(row.index.value), text_of(row.index.lower),
                                  text_of(row.index.upper), row.sigma});
        }
    }
    return table;
}

// Unlike the index table it keeps all three rows, with "-" where a figure is missing.
TextTable ppm_table(const spc::CapabilityFigures &f)
{
    const struct {
        const char *name;
        const spc::PartsPerMillion &ppm;
    } rows[] = {{"Expected within", f.expected_within},
                {"Expected overall", f.expected_overall},
                {"Observed", f.observed}};
    TextTable table{{"PPM", "Below LSL", "Above USL", "Total"}, {}};
    for (const auto &row : rows) {
        table.rows.push_back(
            {row.name, ppm_text(row.ppm.below), ppm_text(row.ppm.above), ppm_text(row.ppm.total)});
    }
    return table;
}

std::string embedded_svg(const SvgChart &chart)
{
    std::ostringstream svg;
    chart.write(svg);
    std::string text = svg.str();
    if (text.starts_with("<?xml")) {
        // An XML declaration may stand only at the very start of a document, so its line is
        // removed before embedding. Without a line break, find gives npos, npos + 1 wraps to 0,
        // and nothing is erased.
        text.erase(0, text.find('\n') + 1);
    }
    return text;
}

} // namespace zeptrend
