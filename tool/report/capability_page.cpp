#include "capability_page.h"

#include "capability_panels.h"
#include "chart/number_text.h"
#include <cstdint>
#include <limits>
#include <sstream>

namespace zeptrend {

namespace {

constexpr int page_digits = 4;

constexpr const char *page_style = R"(
body { font-family: sans-serif; color: #222; margin: 1.2em; }
h1 { font-size: 1.4em; margin: 0 0 0.2em; }
p.summary { margin: 0 0 0.8em; font-size: 0.9em; }
.panels { display: grid; grid-template-columns: repeat(3, 1fr); gap: 0.8em; }
.panel { border: 1px solid #ccc; padding: 0.4em; break-inside: avoid; }
.panel h2 { font-size: 1em; margin: 0 0 0.3em; }
.panel svg { width: 100%; height: auto; display: block; }
table { border-collapse: collapse; font-size: 0.8em; margin-top: 0.4em; }
th, td { padding: 1px 6px; text-align: right; border-bottom: 1px solid #ddd; }
th:first-child, td:first-child { text-align: left; }
@media print {
  @page { size: A4 landscape; margin: 8mm; }
  body { margin: 0; font-size: 9pt; }
  .panels { gap: 3mm; }
}
)";

std::string text_of(double value) { return rounded_number_text(value, page_digits); }

std::string text_of(const std::optional<double> &value)
{
    return value ? text_of(*value) : "-";
}

// Parts per million: in scientific form below 1, never rounded to 0.
std::string ppm_text(const std::optional<double> &value)
{
    if (!value) {
        return "-";
    }
    return *value != 0.0 && *value < 1.0 ? scientific_number_text(*value, page_digits)
                                         : text_of(*value);
}

std::string inline_svg(const SvgChart &chart)
{
    std::ostringstream svg;
    chart.write(svg);
    std::string text = svg.str();
    // The XML declaration belongs to a file of its own, not to a page.
    if (text.starts_with("<?xml")) {
        text.erase(0, text.find('\n') + 1);
    }
    return text;
}

std::string cell(const std::string &text, const char *tag = "td")
{
    return std::string("<") + tag + ">" + escaped_xml_text(text) + "</" + tag + ">";
}

std::string index_table(const spc::CapabilityFigures &f)
{
    const struct {
        const char *name;
        const spc::IndexEstimate &index;
        const char *sigma;
    } rows[] = {{"Cp", f.cp, "within"},     {"Cpk", f.cpk, "within"},   {"Cpu", f.cpu, "within"},
                {"Cpl", f.cpl, "within"},   {"Cpm", f.cpm, "overall"},  {"Cpmk", f.cpmk, "overall"},
                {"Pp", f.pp, "overall"},    {"Ppk", f.ppk, "overall"},  {"Ppu", f.ppu, "overall"},
                {"Ppl", f.ppl, "overall"}};
    const std::string level = rounded_number_text(100.0 * f.confidence, 6) + " %";
    std::string html = "<table class=\"indices\"><tr>" + cell("Index", "th") +
                       cell("Value", "th") + cell("Lower " + level, "th") +
                       cell("Upper " + level, "th") + cell("Sigma", "th") + "</tr>\n";
    for (const auto &row : rows) {
        if (!row.index.value) {
            continue;
        }
        html += "<tr>" + cell(row.name) + cell(text_of(row.index.value)) +
                cell(text_of(row.index.lower)) + cell(text_of(row.index.upper)) +
                cell(row.sigma) + "</tr>\n";
    }
    return html + "</table>\n";
}

std::string ppm_table(const spc::CapabilityFigures &f)
{
    const struct {
        const char *name;
        const spc::PartsPerMillion &ppm;
    } rows[] = {{"Expected within", f.expected_within},
                {"Expected overall", f.expected_overall},
                {"Observed", f.observed}};
    std::string html = "<table class=\"ppm\"><tr>" + cell("PPM", "th") + cell("Below LSL", "th") +
                       cell("Above USL", "th") + cell("Total", "th") + "</tr>\n";
    for (const auto &row : rows) {
        html += "<tr>" + cell(row.name) + cell(ppm_text(row.ppm.below)) +
                cell(ppm_text(row.ppm.above)) + cell(ppm_text(row.ppm.total)) + "</tr>\n";
    }
    return html + "</table>\n";
}

// What was studied: the subgroups' times and keys, the counts, the sigmas.
std::string summary(const spc::CapabilityStudy &study)
{
    const spc::CapabilityFigures &f = study.figures;
    const spc::Specification &spec = f.specification;
    const bool every_key = study.first_key <= std::numeric_limits<std::int32_t>::min() &&
                           study.end_key > std::numeric_limits<std::int32_t>::max();
    std::string text = "Subgroups recorded from " + study.subgroups.front().recorded_at + " to " +
                       study.subgroups.back().recorded_at +
                       (every_key ? std::string()
                                  : " (interval keys from " + std::to_string(study.first_key) +
                                        " up to " + std::to_string(study.end_key) + ")") +
                       ": " + std::to_string(f.n) + " values in " +
                       std::to_string(f.subgroups) + " subgroups, mean " + text_of(f.mean) +
                       ", minimum " + text_of(f.minimum) + ", maximum " + text_of(f.maximum) +
                       "; sigma within " + text_of(f.sigma_within) + " (" +
                       spc::within_sigma_text(f.within_method) + "), sigma overall " +
                       text_of(f.sigma_overall) + " (n - 1); LSL " + text_of(spec.lower) +
                       ", USL " + text_of(spec.upper) + ", target " + text_of(spec.target) + ".";
    return text;
}

} // namespace

std::string capability_page(const spc::CapabilityStudy &study)
{
    const std::string title = std::string("Capability study of ") + study.characteristic.name;
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>" +
                       escaped_xml_text(title) + "</title>\n<style>" + page_style +
                       "</style>\n</head>\n<body>\n<h1>" + escaped_xml_text(title) +
                       "</h1>\n<p class=\"summary\">" + escaped_xml_text(summary(study)) +
                       "</p>\n<div class=\"panels\">\n";
    for (const CapabilityPanel &panel : capability_panels(study)) {
        html += "<section class=\"panel\" id=\"" + panel.id + "\">\n" + inline_svg(panel.chart);
        if (panel.id == "capability-plot") {
            html += index_table(study.figures) + ppm_table(study.figures);
        }
        html += "</section>\n";
    }
    return html + "</div>\n</body>\n</html>\n";
}

} // namespace zeptrend
