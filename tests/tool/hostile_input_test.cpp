// The built zeptrend on input made to break it: names that are not UTF-8,
// NUL bytes, terminal escape sequences, fields of a megabyte, and memory
// running out. Every output stays valid UTF-8, every message short and
// printable, and every failure a message with exit code 1.
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace {

using nlohmann::json;

const std::string fffd = "\xEF\xBF\xBD";

std::string written(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Throws nlohmann's type_error 316 when `text` is not valid UTF-8.
void expect_valid_utf8(const std::string &text)
{
    EXPECT_NO_THROW((void)json(text).dump()) << text;
}

// A message is one line of printable text, and short whatever the input.
void expect_printable_message(const std::string &message)
{
    expect_valid_utf8(message);
    EXPECT_LT(message.size(), 400u) << message.substr(0, 400);
    ASSERT_TRUE(message.ends_with('\n'));
    for (const char c : message.substr(0, message.size() - 1)) {
        EXPECT_GE(static_cast<unsigned char>(c), 0x20) << message;
        EXPECT_NE(c, '\x7F') << message;
    }
}

// A name with a byte that begins no character used to abort `--format json`
// (exit 134) after the import had committed; U+FFFE went out as it stood.
TEST(HostileInput, NamesThatAreNotUtf8BecomeReplacementCharactersInEveryOutput)
{
    const std::string folder = scratch_folder("names_not_utf8");
    const std::string store = folder + "/names.db";
    const std::string csv =
        written(folder + "/names.csv", "characteristic,1,bad\xFF,mm,,,,,\n"
                                       "characteristic,2,non\xEF\xBF\xBE,mm,,,,,\n"
                                       "characteristic,3,esc\x1B[2Jape,mm,,,,,\n"
                                       "definition,1,0,d\n"
                                       "subgroup,1,1,1,0,2,2024-01-01T00:00:00\n"
                                       "value,1,1,0,4\n"
                                       "value,1,2,0,6\n");
    const ToolRun imported = run_tool({"import", "--store", store, csv, "--format", "json"});
    ASSERT_EQ(imported.exit_code, 0) << imported.err;
    const json report = json::parse(imported.out);
    const json &names = report.at("characteristics");
    EXPECT_EQ(names.at(0).at("name"), "bad" + fffd);
    EXPECT_EQ(names.at(1).at("name"), "non" + fffd);
    EXPECT_EQ(names.at(2).at("name"), "esc\x1B[2Jape");

    const ToolRun listed =
        run_tool({"import", "--store", folder + "/text.db", csv, "--format", "table"});
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    expect_valid_utf8(listed.out);
    EXPECT_NE(listed.out.find("esc\\x1B[2Jape"), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find('\x1B'), std::string::npos) << listed.out;

    const std::string chart = folder + "/trend.svg";
    const ToolRun trend =
        run_tool({"trend", "--store", store, "--characteristic", "1", "--statistic", "individuals",
                  "--intervals", "1", "--plot", chart});
    ASSERT_EQ(trend.exit_code, 0) << trend.err;
    const std::string svg = read_file(chart);
    expect_valid_utf8(svg);
    EXPECT_NE(svg.find("bad" + fffd), std::string::npos);
}

// A name or unit that is not UTF-8 would come back from every output with
// U+FFFD in it, and an exported table read back would then make a second
// characteristic: a table import refuses it with its line. A store that
// holds such a name (from the record format) exports it replaced, in JSON
// too, where it keys the value column.
TEST(HostileInput, TextThatIsNotUtf8IsRefusedByATableImportAndReplacedByAnExport)
{
    const std::string folder = scratch_folder("text_not_utf8");
    const std::string table = folder + "/table.csv";
    const std::string settings = written(folder + "/settings.csv", "name,unit\nw,\xB5m\n");
    const std::string hint = " is not UTF-8 text; names and units are stored as UTF-8, so convert "
                             "the file from its encoding (such as Latin-1 or Windows-1252)";
    const struct {
        const char *case_name;
        std::string table;
        std::vector<std::string> options;
        std::string message; // after "zeptrend: "
    } cases[] = {
        {"a value column's name",
         "time,caf\xE9\n2024-01-01,1\n",
         {"--values", "caf\xE9"},
         table + ", line 1 (the header row): characteristic name \"caf" + fffd + "\"" + hint},
        {"a name in the characteristic column",
         "c,v\nok,1\ncaf\xE9,2\n",
         {"--characteristic-column", "c", "--value-column", "v"},
         table + ", line 3, column 1 (\"c\"): characteristic name \"caf" + fffd + "\"" + hint},
        {"a unit of the options",
         "w\n1\n",
         {"--values", "w", "--unit", "\xB5m"},
         "unit \"" + fffd + "m\"" + hint},
        {"a unit of the characteristics file",
         "w\n1\n",
         {"--values", "w", "--characteristics", settings},
         settings + ", line 2: unit \"" + fffd + "m\"" + hint},
    };
    const std::string store = folder + "/refused.db";
    for (const auto &c : cases) {
        written(table, c.table);
        std::vector<std::string> arguments{"import", "--store", store, "--table", table};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = run_tool(arguments);
        EXPECT_EQ(run.exit_code, 1) << c.case_name;
        EXPECT_EQ(run.err, "zeptrend: " + c.message + "\n") << c.case_name;
        EXPECT_FALSE(std::filesystem::exists(store)) << c.case_name;
    }

    const std::string records =
        written(folder + "/records.csv", "characteristic,1,caf\xE9,mm,,,,,\n"
                                         "definition,1,0,d\n"
                                         "subgroup,1,1,1,0,1,2024-01-01T00:00:00\n"
                                         "value,1,1,0,4\n");
    const std::string stored = folder + "/stored.db";
    ASSERT_EQ(run_tool({"import", "--store", stored, records}).exit_code, 0);
    for (const char *format : {"json", "csv", "table"}) {
        const ToolRun exported =
            run_tool({"export", "--store", stored, "--characteristic", "1", "--format", format});
        EXPECT_EQ(exported.exit_code, 0) << format << ": " << exported.err;
        expect_valid_utf8(exported.out);
        EXPECT_NE(exported.out.find("caf" + fffd), std::string::npos) << exported.out;
    }
    const json document = json::parse(
        run_tool({"export", "--store", stored, "--characteristic", "1", "--format", "json"}).out);
    EXPECT_EQ(document.at("values").at(0).at("caf" + fffd), 4.0);
}

// A header of 100,000 columns used to be listed whole, 3.9 MB, by the
// message for a column that is not there.
TEST(HostileInput, AColumnThatIsNotThereNamesTwentyColumnsOfAWideHeader)
{
    const std::string folder = scratch_folder("wide_header");
    std::string header;
    std::string row;
    for (int c = 0; c < 100000; ++c) {
        header += (c == 0 ? "c" : ",c") + std::to_string(c);
        row += (c == 0 ? "1" : ",1");
    }
    const std::string csv = written(folder + "/wide.csv", header + "\n" + row + "\n");
    const std::string listed = "the columns are c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, "
                               "c12, c13, c14, c15, c16, c17, c18, c19 ... and 99980 more\n";
    const std::vector<std::string> commands[] = {
        {"import", "--store", folder + "/wide.db", "--table", csv, "--values", "nosuch"},
        {"regress", csv, "--x", "nosuch", "--y", "c1"},
    };
    for (const auto &command : commands) {
        const ToolRun run = run_tool(command);
        EXPECT_EQ(run.exit_code, 1) << command.front();
        expect_printable_message(run.err);
        EXPECT_TRUE(run.err.ends_with(listed)) << run.err.substr(0, 400);
    }
}

// Standard input closed read as a file that is empty.
TEST(HostileInput, AClosedStandardInputIsSaidToBeClosed)
{
    const std::string folder = scratch_folder("closed_input");
    const std::vector<std::string> commands[] = {
        {"regress", "-", "--x", "a", "--y", "b"},
        {"import", "--store", folder + "/table.db", "--table", "-", "--values", "w"},
        {"import", "--store", folder + "/records.db", "-"},
    };
    for (const auto &command : commands) {
        std::vector<std::string> shell{"sh", "-c", "exec \"$0\" \"$@\" <&-", ZEPTREND_PATH};
        shell.insert(shell.end(), command.begin(), command.end());
        const ToolRun run = StartedTool(shell).wait();
        EXPECT_EQ(run.exit_code, 1) << command.front();
        EXPECT_EQ(run.err, "zeptrend: cannot read standard input: it is closed\n");
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/table.db"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/records.db"));
}

// `w\0` used to import and then read, cut at the NUL, as the name `w`.
TEST(HostileInput, ANulByteInAnyFieldIsRefusedAndTheStoreLeftAsItWas)
{
    const std::string folder = scratch_folder("nul_byte");
    const std::string store = folder + "/nul.db";
    const ToolRun created = run_tool(
        {"import", "--store", store, written(folder + "/w.csv", "characteristic,1,w,mm,,,,,\n")});
    ASSERT_EQ(created.exit_code, 0) << created.err;
    const std::string before = read_file(store);
    const std::string records =
        written(folder + "/nul.csv", std::string("characteristic,2,w\0,mm,,,,,\n", 27));
    const std::string table =
        written(folder + "/table.csv", std::string("gauge,reading\nw\0,1\n", 20));
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{records}, records + ":1: the line holds a NUL byte, which no field may hold"},
        {{"--table", table, "--characteristic-column", "gauge", "--value-column", "reading"},
         table + ", line 2, column 1 (\"gauge\"): characteristic name \"w\\x00\" holds a NUL "
                 "byte"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> arguments{"import", "--store", store};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ToolRun run = run_tool(arguments);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err, "zeptrend: " + c.message + "\n");
        EXPECT_EQ(read_file(store), before);
    }
}

// Errors used to quote whole fields, escape sequences and NUL bytes
// included, straight to the terminal.
TEST(HostileInput, MessagesQuoteAShortEscapedPrefixOfAField)
{
    const std::string folder = scratch_folder("message_fields");
    const std::string huge(1000000, '7');
    const struct {
        std::vector<std::string> arguments;
        std::string quoted;
    } cases[] = {
        {{"import", "--store", folder + "/s.db",
          written(folder + "/kind.csv", "\x1B]0;owned\x07,1\n")},
         "unknown record kind '\\x1B]0;owned\\x07'"},
        {{"import", "--store", folder + "/s.db",
          written(folder + "/huge.csv",
                  "characteristic,1,c,mm,,,,,\ncounted_key,1," + huge + "x\n")},
         "'" + std::string(40, '7') + "... (1000001 bytes)'"},
        {{"regress", written(folder + "/x.csv", "x,y\n1,2\n" + huge + "\x1B[2J,3\n"), "--x", "x",
          "--y", "y"},
         "\"" + std::string(40, '7') + "... (1000004 bytes)\" is not a finite number"},
        {{"regress", written(folder + "/header.csv", "x,y,\x1B[2J\n1,2,3\n"), "--x", "x", "--y",
          "z"},
         "no column \"z\"; the columns are x, y, \\x1B[2J"},
    };
    for (const auto &c : cases) {
        const ToolRun run = run_tool(c.arguments);
        EXPECT_EQ(run.exit_code, 1) << run.err.substr(0, 400);
        expect_printable_message(run.err);
        EXPECT_NE(run.err.find(c.quoted), std::string::npos) << run.err.substr(0, 400);
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
constexpr bool address_sanitizer = __has_feature(address_sanitizer);
#else
constexpr bool address_sanitizer = false;
#endif

// Running out of memory used to abort the tool (exit 134, no message).
TEST(HostileInput, RunningOutOfMemoryIsAMessageAndExitCode1)
{
    if (address_sanitizer) {
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit allows";
    }
    // A quoted field that never closes: lines of 16 MB, holes of the file
    // that cost no disk, until the field outgrows the limit.
    const std::string folder = scratch_folder("out_of_memory");
    const std::string csv = written(folder + "/open_quote.csv", "x,y\n1,\"");
    const int file = open(csv.c_str(), O_WRONLY);
    ASSERT_GE(file, 0);
    constexpr off_t line_length = off_t{16} << 20;
    for (off_t end = line_length; end <= 32 * line_length; end += line_length) {
        ASSERT_EQ(pwrite(file, "\n", 1, end), 1);
    }
    close(file);
    const ToolRun run = StartedTool({"sh", "-c", "ulimit -v 150000 && exec \"$@\"", "sh",
                                     ZEPTREND_PATH, "regress", csv, "--x", "x", "--y", "y"})
                            .wait();
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "zeptrend: out of memory\n");
}

} // namespace
