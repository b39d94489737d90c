#include "csv_reader.h"

#include "tool_errors.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace zeptrend {

namespace {

std::string location(const std::string &source, int line, std::size_t column)
{
    return source + ", line " + std::to_string(line) + ", column " + std::to_string(column);
}

class CsvParser {
public:
    CsvParser(std::string_view text, const std::string &source) : text_(text), source_(source)
    {
        constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
        if (text_.starts_with(byte_order_mark)) {
            pos_ = byte_order_mark.size();
        }
    }

    bool at_end() const { return pos_ >= text_.size(); }

    // One row; `line_` moves past it, and past the line breaks inside quoted
    // fields.
    CsvRow next_row()
    {
        CsvRow row{line_, {}};
        bool quoted_seen = false;
        for (;;) {
            const std::size_t column = row.fields.size() + 1;
            bool quoted = false;
            row.fields.push_back(next_field(column, quoted));
            quoted_seen = quoted_seen || quoted;
            if (at_end()) {
                break;
            }
            const char c = text_[pos_];
            if (c == ',') {
                ++pos_;
                continue;
            }
            if (c == '\n' || c == '\r') {
                end_of_line(column);
                break;
            }
            fail(line_, column, "text after the closing quote");
        }
        if (row.fields.size() == 1 && row.fields[0].empty() && !quoted_seen) {
            fail(row.line, 1, "empty line");
        }
        return row;
    }

    [[noreturn]] void fail(int line, std::size_t column, const std::string &reason) const
    {
        throw DataError(location(source_, line, column) + ": " + reason);
    }

private:
    std::string next_field(std::size_t column, bool &quoted)
    {
        if (!at_end() && text_[pos_] == '"') {
            quoted = true;
            return quoted_field(column);
        }
        const std::size_t start = pos_;
        while (!at_end()) {
            const char c = text_[pos_];
            if (c == ',' || c == '\n' || c == '\r') {
                break;
            }
            if (c == '"') {
                fail(line_, column, "quote inside an unquoted field (quote the whole field)");
            }
            ++pos_;
        }
        return std::string(text_.substr(start, pos_ - start));
    }

    std::string quoted_field(std::size_t column)
    {
        const int start_line = line_;
        ++pos_;
        std::string field;
        while (!at_end()) {
            const char c = text_[pos_++];
            if (c != '"') {
                if (c == '\n') {
                    ++line_;
                }
                field += c;
            } else if (!at_end() && text_[pos_] == '"') {
                field += '"';
                ++pos_;
            } else {
                return field;
            }
        }
        fail(start_line, column, "quoted field without its closing quote");
    }

    void end_of_line(std::size_t column)
    {
        if (text_[pos_] == '\r') {
            ++pos_;
            if (at_end() || text_[pos_] != '\n') {
                fail(line_, column, "carriage return without a line feed");
            }
        }
        ++pos_;
        ++line_;
    }

    std::string_view text_;
    const std::string &source_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

} // namespace

std::string_view trim_spaces(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

CsvTable parse_csv(std::string_view text, const std::string &source)
{
    CsvParser parser(text, source);
    if (parser.at_end()) {
        throw DataError(source + ": the file is empty; a header row is expected");
    }
    CsvTable table{source, {}, {}};
    const CsvRow header = parser.next_row();
    std::set<std::string> names;
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        std::string name(trim_spaces(header.fields[i]));
        if (name.empty()) {
            parser.fail(header.line, i + 1, "empty column name in the header row");
        }
        if (!names.insert(name).second) {
            parser.fail(header.line, i + 1, "column name \"" + name + "\" appears twice");
        }
        table.header.push_back(std::move(name));
    }
    while (!parser.at_end()) {
        CsvRow row = parser.next_row();
        const std::size_t expected = table.header.size();
        if (row.fields.size() != expected) {
            parser.fail(row.line, std::min(row.fields.size(), expected) + 1,
                        std::to_string(row.fields.size()) + " fields, but the header has " +
                            std::to_string(expected));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

CsvTable read_csv_file(const std::string &path)
{
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        throw DataError("cannot read " + path + ": it is a folder");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw DataError("cannot open " + path + ": " + std::strerror(errno));
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        throw DataError("cannot read " + path);
    }
    return parse_csv(text.str(), path);
}

} // namespace zeptrend
