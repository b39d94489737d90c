/*
 * Builds the HTML page of a study as one string, from top to bottom. The head carries the style
 * sheet, and the body holds the title, the summary joined into one paragraph, a paragraph per note
 * and a grid of panels in the order that capability_panels returns them. Table and summary texts
 * arrive unescaped and are escaped here as they are added, while chart SVG and panel ids go in as
 * they are.
 */
#include "capability_page.h"

#include "capability_panels.h"
#include "capability_tables.h"

namespace zeptrend {

namespace {

// Goes into the style element unescaped. Three equal columns put six panels in two rows, and
// break-inside keeps a panel from being split between printed sheets.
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

// `tag` is used unescaped in both the opening and the closing tag, so it must be a bare element
// name such as "td".
std::string cell(const std::string &text, const char *tag)
{
    return std::string("<") + tag + ">" + escaped_xml_text(text) + "</" + tag + ">";
}

std::string html_table(const char *css_class, const TextTable &table)
{
    std::string html = std::string("<table class=\"") + css_class + "\"><tr>";
    for (const std::string &heading : table.header) {
        html += cell(heading, "th");
    }
    html += "</tr>\n";
    for (const auto &row : table.rows) {
        html += "<tr>";
        for (const std::string &text : row) {
            html += cell(text, "td");
        }
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

// The separator goes before a part once there is text, so "a" and "b" give "a; b", and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string> &parts)
{
    std::string text;
    for (const std::string &part : parts) {
        text += text.empty() ? "" : "; ";
        text += part;
    }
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
                       "</h1>\n<p class=\"summary\">" +
                       escaped_xml_text(joined(study_summary(study))) + "</p>\n";
    for (const std::string &note : study.notes) {
        html += "<p class=\"summary note\">" + escaped_xml_text(note) + "</p>\n";
    }
    html += "<div class=\"panels\">\n";
    for (const CapabilityPanel &panel : capability_panels(study)) {
        html += "<section class=\"panel\" id=\"" + panel.id + "\">\n" + embedded_svg(panel.chart);
        // The tables are attached by panel id. If the id changes in capability_panels and not
        // here, the page still builds but loses both tables.
        if (panel.id == "capability-plot") {
            html += html_table("indices", index_table(study.figures)) +
                    html_table("ppm", ppm_table(study.figures));
        }
        html += "</section>\n";
    }
    return html + "</div>\n</body>\n</html>\n";
}

} // namespace zeptrend
