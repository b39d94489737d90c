/*
 * Lays out the whole study as one SVG picture by computing every position itself, since SVG text
 * and groups do not flow as HTML does. From top to bottom come the title, the summary lines, the
 * notes, the grid of panels and the two tables. The top of each block is derived from the size of
 * the block above it, and the total height must be known before the opening tag is written, so all
 * sizes are worked out first.
 */
#include "capability_sheet.h"

#include "capability_panels.h"
#include "capability_tables.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace zeptrend {

namespace {

constexpr std::size_t columns = 3;
constexpr double margin = 20.0;
constexpr double title_baseline = 40.0;
constexpr double line_height = 22.0;
constexpr double notes_top = 140.0;
constexpr double first_column = 180.0;
constexpr double column_width = 150.0;

// Cuts the fraction off, so 184.9 becomes "184". Going through a whole number also keeps decimals
// and any locale's decimal comma out of the attributes.
std::string pixels(double value) { return std::to_string(static_cast<long>(value)); }

// `text` is escaped here, but `attributes` is inserted as it is straight after y, so it must begin
// with a space.
std::string text_at(double x, double y, const std::string &text, const char *attributes = "")
{
    return "<text x=\"" + pixels(x) + "\" y=\"" + pixels(y) + "\"" + attributes + ">" +
           escaped_xml_text(text) + "</text>\n";
}

// `table` with its top left at (x, y): the first column left-aligned, the
// others right-aligned, its header in bold.
std::string svg_table(const TextTable &table, double x, double y)
{
    std::string svg = "<g font-size=\"16\">\n";
    const auto row_text = [&](const std::vector<std::string> &row, double baseline, bool header) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            // The right edge of column c. With x = 20, column 1 ends at 350 and column 4, the last
            // of the index table, at 800; a wider table could run into the one drawn beside it.
            const double right = x + first_column + column_width * static_cast<double>(c);
            svg += c == 0 ? text_at(x, baseline, row[c], header ? " font-weight=\"bold\"" : "")
                          : text_at(right, baseline, row[c],
                                    header ? " text-anchor=\"end\" font-weight=\"bold\""
                                           : " text-anchor=\"end\"");
        }
    };
    row_text(table.header, y + line_height, true);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        row_text(table.rows[r], y + line_height * static_cast<double>(r + 2), false);
    }
    return svg + "</g>\n";
}

} // namespace

std::string capability_sheet(const spc::CapabilityStudy &study)
{
    const std::vector<CapabilityPanel> panels = capability_panels(study);
    // Division rounded up, so that a part-filled row still gets its space: 6 panels give 8 / 3 = 2
    // rows, 7 give 9 / 3 = 3.
    const std::size_t rows = (panels.size() + columns - 1) / columns;
    const double width = chart_width * static_cast<double>(columns);
    // The notes, a line each, between the summary and the panels.
    const double panels_top = notes_top + line_height * static_cast<double>(study.notes.size());
    const double tables_top = panels_top + chart_height * static_cast<double>(rows);
    const TextTable indices = index_table(study.figures);
    const TextTable ppm = ppm_table(study.figures);
    const std::size_t table_rows = std::max(indices.rows.size(), ppm.rows.size());
    // The header and the rows of the longer table, one spare line and the margin. With 10 rows the
    // last baseline is 242 below tables_top and the sheet ends at 284.
    const double height = tables_top + line_height * static_cast<double>(table_rows + 2) + margin;
    const std::string title = std::string("Capability study of ") + study.characteristic.name;

    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        pixels(width) + "\" height=\"" + pixels(height) + "\" viewBox=\"0 0 " + pixels(width) +
        " " + pixels(height) + "\" font-family=\"sans-serif\">\n<title>" + escaped_xml_text(title) +
        "</title>\n" + "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n" +
        text_at(margin, title_baseline, title, " font-size=\"28\" font-weight=\"bold\"");
    const std::vector<std::string> summary = study_summary(study);
    // Three summary lines have their baselines at 70, 92 and 114, above the first note at 148.
    // notes_top is fixed, so a longer summary would need it moved down. The last line gets no
    // semicolon because study_summary ends it with a full stop.
    for (std::size_t i = 0; i < summary.size(); ++i) {
        svg += text_at(margin, title_baseline + line_height * static_cast<double>(i + 1) + 8.0,
                       summary[i] + (i + 1 < summary.size() ? ";" : ""), " font-size=\"16\"");
    }
    for (std::size_t i = 0; i < study.notes.size(); ++i) {
        svg += text_at(margin, notes_top + line_height * static_cast<double>(i) + 8.0,
                       study.notes[i], " font-size=\"16\"");
    }
    // The remainder gives the column and the quotient the row: panel 4 goes to column 1 of row 1,
    // the middle of the second row.
    for (std::size_t i = 0; i < panels.size(); ++i) {
        svg += "<g id=\"" + panels[i].id + "\" transform=\"translate(" +
               pixels(chart_width * static_cast<double>(i % columns)) + " " +
               pixels(panels_top + chart_height * static_cast<double>(i / columns)) + ")\">\n" +
               embedded_svg(panels[i].chart) + "</g>\n";
    }
    svg +=
        svg_table(indices, margin, tables_top) + svg_table(ppm, chart_width + margin, tables_top);
    return svg + "</svg>\n";
}

} // namespace zeptrend
