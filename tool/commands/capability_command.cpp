// zeptrend capability: the capability study of a characteristic of a
// process store over a key range or a window in time, analysed by the SPC
// library: the study's figures, each index with its confidence interval, the
// parts per million beyond the specification limits and the normality test, and, for
// --report, its page or its sheet.
#include "chart/number_text.h"
#include "commands.h"
#include "report/capability_page.h"
#include "report/capability_sheet.h"
#include "spc/capability_analysis.h"

#include <string>

namespace zeptrend {

namespace {

// An absent value becomes a default Cell rather than a number, so a missing limit or index can't
// be mistaken for 0.
Cell optional_cell(const std::optional<double> &value) { return value ? Cell(*value) : Cell(); }

// Takes the confidence as a fraction, so 0.95 is shown as 95 percent.
std::string percent_text(double confidence)
{
    return rounded_number_text(100.0 * confidence, 6) + " %";
}

// Builds a table of a single row whose cells match the columns by position only. A field added,
// removed or moved in one list needs the same change in the other, or values appear under the
// wrong label. The specification limits and the target are optional and go through optional_cell.
Table study_table(const spc::CapabilityStudy &study)
{
    const spc::CapabilityFigures &f = study.figures;
    const spc::ToleranceLimits &spec_limits = f.spec_limits;
    return {"",
            std::string("Capability study of ") + study.characteristic.name,
            TableLayout::fields,
            {{"characteristic", "Characteristic"},
             {"n", "Values (n)"},
             {"subgroups", "Subgroups"},
             {"mean", "Mean"},
             {"minimum", "Minimum"},
             {"maximum", "Maximum"},
             {"sigma_within", "Sigma within"},
             {"sigma_within_method", "Sigma within from"},
             {"sigma_overall", "Sigma overall (n - 1)"},
             {"lsl", "LSL"},
             {"usl", "USL"},
             {"target", "Target"},
             {"confidence", "Confidence level"}},
            {{std::string(study.characteristic.name), f.n, f.subgroups, f.mean, f.minimum,
              f.maximum, f.sigma_within, std::string(spc::within_sigma_text(f.within_method)),
              f.sigma_overall, optional_cell(spec_limits.lower), optional_cell(spec_limits.upper),
              optional_cell(spec_limits.target), f.confidence}}};
}

// Gives each index a row with its estimate and both ends of its interval, each of which may be
// empty on its own. The confidence level stands in the title because it holds for all rows.
Table index_table(const spc::CapabilityFigures &f)
{
    const std::string level = percent_text(f.confidence);
    Table table{"",
                "Capability indices with " + level +
                    " confidence intervals (Cp to Cpl from sigma within; Cpm, Cpmk and Pp to "
                    "Ppl from sigma overall)",
                TableLayout::keyed,
                {{"index", "Index"}, {"value", "Value"}, {"lower", "Lower"}, {"upper", "Upper"}},
                {}};
    // The entries refer to the figures in f instead of copying them, which is fine as the array
    // doesn't outlive this call. The order here is the order of the rows, and a further index
    // needs only a further entry.
    const struct {
        const char *key;
        const spc::IndexEstimate &index;
    } indices[] = {{"cp", f.cp},   {"cpk", f.cpk},   {"cpu", f.cpu}, {"cpl", f.cpl},
                   {"cpm", f.cpm}, {"cpmk", f.cpmk}, {"pp", f.pp},   {"ppk", f.ppk},
                   {"ppu", f.ppu}, {"ppl", f.ppl}};
    for (const auto &row : indices) {
        table.rows.push_back({std::string(row.key), optional_cell(row.index.value),
                              optional_cell(row.index.lower), optional_cell(row.index.upper)});
    }
    return table;
}

// Sets the expected rates, from sigma within and from sigma overall, beside the observed one.
// Below and above can be empty, while the total is written as a plain number in each row.
Table ppm_table(const spc::CapabilityFigures &f)
{
    Table table{"ppm",
                "Parts per million beyond the specification limits",
                TableLayout::keyed,
                {{"ppm", "PPM"},
                 {"below", "Below LSL", true},
                 {"above", "Above USL", true},
                 {"total", "Total", true}},
                {}};
    const struct {
        const char *key;
        const spc::PartsPerMillion &ppm;
    } rows[] = {{"expected_within", f.expected_within},
                {"expected_overall", f.expected_overall},
                {"observed", f.observed}};
    for (const auto &row : rows) {
        table.rows.push_back({std::string(row.key), optional_cell(row.ppm.below),
                              optional_cell(row.ppm.above), row.ppm.total});
    }
    return table;
}

Table normality_table(const spc::CapabilityFigures &f)
{
    const std::optional<spc::NormalityTest> &test = f.anderson_darling;
    // cell_if takes its value as an ordinary argument, so figures.a2 and figures.p_value are read
    // even when no test was made. The default object makes that read valid, and has_value() passed
    // alongside tells cell_if that the figures are only placeholders.
    const spc::NormalityTest figures = test.value_or(spc::NormalityTest{});
    return {"anderson_darling",
            "Anderson-Darling test of normality",
            TableLayout::fields,
            {{"a2", "A2"}, {"p_value", "p-value"}},
            {{cell_if(test.has_value(), figures.a2), cell_if(test.has_value(), figures.p_value)}}};
}

} // namespace

// Runs the analysis once and draws the tables, the notes and the page from that one study, so
// their figures agree.
CommandOutput run_capability(const CapabilityOptions &options)
{
    const spc::OpenStore store(options.store_path);
    const spc::CapabilityStudy study = spc::analyse_capability(store, options.request);
    CommandOutput output;
    output.report.tables = {study_table(study), index_table(study.figures),
                            ppm_table(study.figures), normality_table(study.figures)};
    // Notes go out twice, as a last table of the report and as a list of their own in the output.
    // A study without notes adds neither, so the report then has just its four fixed tables.
    if (!study.notes.empty()) {
        output.report.tables.push_back(notes_table(study.notes));
        output.notes = study.notes;
    }
    // Without a requested format output.page is left as it was constructed. HTML selects the page,
    // and any other format gets the sheet.
    if (options.page) {
        output.page =
            *options.page == PageFormat::html ? capability_page(study) : capability_sheet(study);
    }
    return output;
}

} // namespace zeptrend
