/*
 * Turns the rows of a measurement CSV into a batch of characteristics, subgroups and values, and
 * lays settings from a second CSV over those characteristics. TableReader checks the options and
 * resolves the columns in its constructor, then read() gathers values in subgroups_ and copies
 * them to the batch after the last row, so a subgroup's values lie together even when its rows are
 * scattered. A characteristic's position in the batch is its number, which links measurements,
 * subgroups and missing counts. apply_characteristics_file needs a batch that is already filled;
 * it shares apply_settings with the table import, so both check limits alike.
 */
#include "measurement_table.h"

#include "column_list.h"
#include "time_format.h"
#include "time_keys.h"
#include "tool_errors.h"

#include "csv_record.h"
#include "safe_text.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace zeptrend {

namespace {

std::size_t column_of(const CsvReader &reader, const std::string &name, const char *option)
{
    const auto &header = reader.header();
    const auto found = std::find(header.begin(), header.end(), name);
    if (found == header.end()) {
        throw DataError(reader.source() + ": no column \"" + zep_text::excerpt(name) + "\" for " +
                        option + "; the columns are " + column_list(header) +
                        reader.delimiter_hint());
    }
    return static_cast<std::size_t>(found - header.begin());
}

void put_text(char *field, std::size_t size, const std::string &text, const std::string &what)
{
    // One byte stays free for the terminating NUL: a field of 8 bytes takes at most 7 bytes of
    // text.
    if (text.size() >= size) {
        throw DataError(what + " \"" + zep_text::excerpt(text) + "\" is longer than " +
                        std::to_string(size - 1) + " bytes");
    }
    // Cut at a NUL byte, the text would read as another one.
    if (text.find('\0') != std::string::npos) {
        throw DataError(what + " \"" + zep_text::excerpt(text) + "\" holds a NUL byte");
    }
    // Every output shows such bytes as U+FFFD, so that an exported name read
    // back would name another characteristic.
    if (zep_text::valid_utf8(text) != text) {
        throw DataError(what + " \"" + zep_text::excerpt(text) +
                        "\" is not UTF-8 text; names and units are stored as UTF-8, so convert "
                        "the file from its encoding (such as Latin-1 or Windows-1252)");
    }
    // Clearing the whole field supplies the terminator and removes the rest of a longer text
    // written earlier, as when a characteristics file replaces a unit.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size());
}

std::string limit_text(double number)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

// Where settings come from: the options (bad usage when they do not fit
// together) or a file (bad data); `where` names them in messages.
struct SettingsSource {
    std::string where;
    bool options = false;
};

[[noreturn]] void refuse_settings(const SettingsSource &source, const std::string &reason)
{
    if (source.options) {
        throw UsageError(source.where + reason);
    }
    throw DataError(source.where + reason);
}

// `settings` with those that `more` gives in their place.
CharacteristicSettings overlaid(CharacteristicSettings settings, const CharacteristicSettings &more)
{
    // Each setting is replaced on its own: limits 1 to 10 overlaid with an upper limit of 12
    // become 1 to 12. Presence decides, not the value, so a given 0 replaces too.
    settings.unit = more.unit ? more.unit : settings.unit;
    settings.upper_limit = more.upper_limit ? more.upper_limit : settings.upper_limit;
    settings.lower_limit = more.lower_limit ? more.lower_limit : settings.lower_limit;
    settings.target = more.target ? more.target : settings.target;
    return settings;
}

// Writes `settings` into the record.
void apply_settings(PROCESS_MEASURED_CHARACTERISTIC &c, const CharacteristicSettings &settings,
                    const SettingsSource &source)
{
    // Settings add up over several calls: one that is absent leaves both the record's value and
    // its flag as they were.
    const std::string &where = source.where;
    if (settings.unit) {
        put_text(c.unit, sizeof c.unit, *settings.unit, where + "unit");
        c.given |= PROCESS_GIVEN_UNIT;
    }
    if (settings.upper_limit) {
        c.upper_limit = *settings.upper_limit;
        c.given |= PROCESS_GIVEN_UPPER_LIMIT;
    }
    if (settings.lower_limit) {
        c.lower_limit = *settings.lower_limit;
        c.given |= PROCESS_GIVEN_LOWER_LIMIT;
    }
    if (settings.target) {
        c.target = *settings.target;
        c.given |= PROCESS_GIVEN_TARGET;
    }
    // The checks look at the record, not just at the new settings, so a limit is also held against
    // one from an earlier call. If the options gave an upper limit of 10 and a file then gives a
    // lower limit of 12, the file's line is refused.
    const bool upper = (c.given & PROCESS_GIVEN_UPPER_LIMIT) != 0;
    const bool lower = (c.given & PROCESS_GIVEN_LOWER_LIMIT) != 0;
    if (upper && lower && c.lower_limit > c.upper_limit) {
        refuse_settings(source, "lower limit " + limit_text(c.lower_limit) +
                                    " is above the upper limit " + limit_text(c.upper_limit));
    }
    // A target equal to a limit is accepted, and a limit that was not given is not tested.
    if ((c.given & PROCESS_GIVEN_TARGET) != 0 &&
        ((upper && c.target > c.upper_limit) || (lower && c.target < c.lower_limit))) {
        refuse_settings(source, "target " + limit_text(c.target) + " lies outside the limits");
    }
}

// What a row contributes: per characteristic at most one value.
struct Measurement {
    std::size_t characteristic;
    std::optional<double> value; // nothing when missing
};

// Collects the values of one subgroup while the table is read. Its time, line and inspection size
// come from the row that created it; later rows add just their values.
struct Subgroup {
    std::size_t characteristic;
    int64_t seconds = 0; // of its first measured value
    int line = 0;        // of its first measured value
    std::vector<double> values;
    std::optional<double> inspection_size; // that of the row of its first value
};

std::string number_text(double number)
{
    char text[32];
    // Seventeen significant digits tell any two different doubles apart, so two sizes that are
    // refused as different also look different in the message.
    std::snprintf(text, sizeof text, "%.17g", number);
    return text;
}

// Serves for one table: read() moves the batch out, so it is called once. The reader and the
// options are held by reference and must outlive the object.
class TableReader {
public:
    TableReader(CsvReader &reader, const TableImportOptions &options)
        : reader_(reader), options_(options)
    {
        // Comes first, because the code below relies on exactly one table form and at most one
        // kind of grouping.
        check_options();
        if (!options.time_column.empty()) {
            time_column_ = column_of(reader, options.time_column, "--time");
            const auto origin = zep_time::parse_time_stamp(options.key_origin);
            if (!origin) {
                throw UsageError("--key-origin \"" + options.key_origin +
                                 "\" is not a time stamp; the accepted forms are " +
                                 std::string(zep_time::accepted_time_forms));
            }
            // The store records the origin as a time stamp of its own.
            if (!zep_time::format_time_stamp(*origin)) {
                throw UsageError("--key-origin \"" + options.key_origin +
                                 "\" lies outside the years 0000 to 9999");
            }
            origin_ = *origin;
            if (options.key_unit != order_keys) {
                const auto unit = zep_time::find_key_unit(options.key_unit);
                if (!unit) {
                    throw UsageError("--key-unit must be second, minute, hour, day or order");
                }
                // Takes the origin as given, before the period code below may shift origin_.
                // Interval keys and subgroup periods can therefore count from different moments.
                key_time_ = zep_time::KeyTime{*unit, *origin};
            }
        }
        if (!options.subgroup_column.empty()) {
            subgroup_column_ = column_of(reader, options.subgroup_column, "--subgroup");
        }
        if (!options.inspection_size_column.empty()) {
            inspection_column_ =
                column_of(reader, options.inspection_size_column, "--inspection-size");
        }
        if (!options.subgroup_every.empty()) {
            period_ = zep_time::parse_period(options.subgroup_every);
            if (!period_) {
                throw UsageError("--subgroup-every \"" + options.subgroup_every +
                                 "\" is not a period such as 30s, 15min, 1h, 8h, 1d or 1w");
            }
            // Weeks begin on the week's first day at the origin's time of day.
            origin_ = zep_time::period_origin(origin_, *period_, options.week_start);
            // A period beyond INT32_MAX seconds, about 68 years, does not fit the batch's field.
            // It still groups the rows through period_, but the batch does not record it.
            if (*period_ <= INT32_MAX) {
                batch_.subgroup_seconds = static_cast<int32_t>(*period_);
                batch_.subgroup_origin = zep_time::format_time_stamp(origin_).value_or("");
            }
        }
        // In this form the characteristics are not known yet; measurements_in adds each one when
        // its name first appears.
        if (options.value_columns.empty()) {
            characteristic_column_ =
                column_of(reader, options.characteristic_column, "--characteristic-column");
            value_column_ = column_of(reader, options.value_column, "--value-column");
        }
        for (const auto &name : options.value_columns) {
            // Both lists grow in step from empty, so the position of a value column is also the
            // number of its characteristic; measurements_in depends on that. key_time_ has to be
            // set by now, as add_characteristic copies it into the record.
            value_columns_.push_back(column_of(reader, name, "--values"));
            add_characteristic(name, reader.source() + ", line 1 (the header row): ");
        }
    }

    MeasurementBatch read(const std::string &import_time)
    {
        for (CsvRow row; reader_.next(row);) {
            ++batch_.rows;
            read_row(row);
        }
        // Subgroups enter the batch in the order in which their first measured values appeared in
        // the table, not sorted by time or label.
        for (const Subgroup &subgroup : subgroups_) {
            add_to_batch(subgroup, import_time);
        }
        return std::move(batch_);
    }

private:
    void check_options() const
    {
        const bool wide = !options_.value_columns.empty();
        const bool long_form =
            !options_.characteristic_column.empty() || !options_.value_column.empty();
        // Equality catches both mistakes at once: neither form given, or the two mixed. The rest
        // catches the long form with just one of its two columns.
        if (wide == long_form || (long_form && (options_.characteristic_column.empty() ||
                                                options_.value_column.empty()))) {
            throw UsageError("--table needs either --values COL[,COL...] or both "
                             "--characteristic-column and --value-column");
        }
        // None of the three is allowed as well; each measured value then makes a subgroup of its
        // own.
        const int groupings = int{!options_.subgroup_column.empty()} +
                              int{options_.subgroup_size > 0} +
                              int{!options_.subgroup_every.empty()};
        if (groupings > 1) {
            throw UsageError("--subgroup, --subgroup-size and --subgroup-every exclude each other");
        }
        if (!options_.subgroup_every.empty() && options_.time_column.empty()) {
            throw UsageError("--subgroup-every needs --time");
        }
        // A column named twice would store each of its values twice.
        const auto &columns = options_.value_columns;
        for (auto column = columns.begin(); column != columns.end(); ++column) {
            // Searches just the names before the current one, and a result equal to column means
            // not found. For a, b, a the third name finds the first.
            if (std::find(columns.begin(), column, *column) != column) {
                throw UsageError("--values names the column \"" + *column + "\" twice");
            }
        }
    }

    // `where` names the line of the name in messages.
    std::size_t add_characteristic(const std::string &name, const std::string &where)
    {
        PROCESS_MEASURED_CHARACTERISTIC c{};
        put_text(c.name, sizeof c.name, name, where + "characteristic name");
        const auto column = options_.column_settings.find(name);
        if (column == options_.column_settings.end()) {
            // The location is empty because the general options apply to every characteristic; a
            // column's own settings name the column instead.
            apply_settings(c, options_.settings, {"", true});
        } else {
            apply_settings(c, overlaid(options_.settings, column->second),
                           {"the settings of column \"" + name + "\": ", true});
        }
        // Formatting the origin cannot fail here, as the constructor has refused one that has no
        // time stamp.
        if (key_time_) {
            put_text(c.key_unit, sizeof c.key_unit, std::string(key_time_->unit.name), "key unit");
            put_text(c.key_origin, sizeof c.key_origin,
                     *zep_time::format_time_stamp(key_time_->origin), "key origin");
        }
        // The record, its missing count and its entry in the name map are added together, so that
        // one number serves for all three.
        batch_.characteristics.push_back(c);
        batch_.missing.push_back(0);
        characteristic_ids_[name] = batch_.characteristics.size() - 1;
        return batch_.characteristics.size() - 1;
    }

    std::optional<double> value_in(const CsvRow &row, std::size_t column) const
    {
        const std::string_view field = zep_csv::trimmed(row.fields[column]);
        // Tested before the number is parsed, because a token of --na may look like a number, such
        // as -999, and must still count as missing.
        if (is_missing_value(field, options_.missing_tokens)) {
            return std::nullopt;
        }
        const auto number = number_in_field(field, reader_.dialect());
        if (!number) {
            throw DataError(reader_.field_location(row.line, column) + ": \"" +
                            zep_text::excerpt(field) +
                            "\" is not a finite number nor a missing value (NA, NaN, empty" +
                            (options_.missing_tokens.empty() ? "" : " or a token of --na") + ")" +
                            decimal_form_hint(field, reader_.dialect()));
        }
        return number;
    }

    // The row's inspection size; nothing where it is missing. NaN is no
    // missing size but one that is not a number.
    std::optional<double> inspection_size_in(const CsvRow &row) const
    {
        const std::string_view field = zep_csv::trimmed(row.fields[*inspection_column_]);
        if (field != "NaN" && is_missing_value(field, options_.missing_tokens)) {
            return std::nullopt;
        }
        const auto number = number_in_field(field, reader_.dialect());
        // The negated comparison refuses zero and negative sizes. As 0 can never be a real size,
        // add_to_batch can use it for a subgroup without one.
        if (!number || !(*number > 0.0)) {
            throw DataError(reader_.field_location(row.line, *inspection_column_) +
                            ": the inspection size \"" + zep_text::excerpt(field) +
                            "\" is not a positive finite number" +
                            (number ? "" : decimal_form_hint(field, reader_.dialect())));
        }
        return number;
    }

    // Refuses a row whose inspection size is not that of its subgroup.
    void check_inspection_size(const CsvRow &row, const Subgroup &subgroup,
                               const std::optional<double> &size) const
    {
        // Compares presence as well as value: two missing sizes agree, while a missing one and 5
        // do not.
        if (size == subgroup.inspection_size) {
            return;
        }
        const auto shown = [](const std::optional<double> &s) {
            return s ? number_text(*s) : std::string("none");
        };
        throw DataError(reader_.field_location(row.line, *inspection_column_) +
                        ": the inspection size " + shown(size) + " differs from " +
                        shown(subgroup.inspection_size) + " on line " +
                        std::to_string(subgroup.line) +
                        " of the same subgroup; a subgroup has one inspection size");
    }

    int64_t time_in(const CsvRow &row) const
    {
        const std::string_view field = zep_csv::trimmed(row.fields[*time_column_]);
        const std::string &format = options_.time_format;
        const auto seconds = format.empty() ? zep_time::parse_time_stamp(field)
                                            : parse_time_in_format(field, format);
        if (!seconds) {
            throw DataError(reader_.field_location(row.line, *time_column_) + ": \"" +
                            zep_text::excerpt(field) + "\" is not a time stamp; " +
                            (format.empty() ? "the accepted forms are " +
                                                  std::string(zep_time::accepted_time_forms)
                                            : "--time-format is \"" + format + "\""));
        }
        return *seconds;
    }

    std::vector<Measurement> measurements_in(const CsvRow &row)
    {
        std::vector<Measurement> found;
        // A missing value stays in the list as an empty entry, so that read_row can count it and
        // it takes its place in the grouping.
        for (std::size_t i = 0; i < value_columns_.size(); ++i) {
            found.push_back({i, value_in(row, value_columns_[i])});
        }
        if (value_columns_.empty()) {
            const std::string name(zep_csv::trimmed(row.fields[characteristic_column_]));
            if (name.empty()) {
                throw DataError(reader_.field_location(row.line, characteristic_column_) +
                                ": no characteristic name");
            }
            const auto known = characteristic_ids_.find(name);
            // A new name is registered before its value is looked at, so a characteristic whose
            // values are all missing still appears in the batch, with no subgroup.
            const std::size_t id =
                known != characteristic_ids_.end()
                    ? known->second
                    : add_characteristic(
                          name, reader_.field_location(row.line, characteristic_column_) + ": ");
            found.push_back({id, value_in(row, value_column_)});
        }
        return found;
    }

    // The label of the subgroup that the row's measurement of a
    // characteristic goes to; nothing: a subgroup of its own.
    std::optional<std::string> group_of(const CsvRow &row, std::size_t characteristic,
                                        int64_t seconds)
    {
        // Counts each row of the characteristic, also those with a missing value. With a subgroup
        // size of 5, ordinals 0 to 4 give label "0" and 5 to 9 give "1"; a missing value among
        // them leaves that subgroup with four values instead of borrowing one from the next.
        const int64_t ordinal = rows_seen_[characteristic]++;
        if (subgroup_column_) {
            // An empty field is a label like any other, so rows without one share a subgroup.
            return std::string(zep_csv::trimmed(row.fields[*subgroup_column_]));
        }
        if (options_.subgroup_size > 0) {
            return std::to_string(ordinal / options_.subgroup_size);
        }
        if (period_) {
            // Counted in 64 bits: periods of seconds pass 2^31 in 2038.
            return std::to_string(zep_time::periods_since(origin_, *period_, seconds));
        }
        return std::nullopt;
    }

    void read_row(const CsvRow &row)
    {
        // Without a time column the 0 is a placeholder: add_to_batch then records the import time
        // instead.
        const int64_t seconds = time_column_ ? time_in(row) : 0;
        const std::optional<double> inspection_size =
            inspection_column_ ? inspection_size_in(row) : std::nullopt;
        for (const Measurement &m : measurements_in(row)) {
            // Must run before the missing test below, because it advances the characteristic's row
            // count.
            const auto label = group_of(row, m.characteristic, seconds);
            if (!m.value) {
                ++batch_.missing[m.characteristic];
                continue;
            }
            Subgroup *subgroup = nullptr;
            if (label) {
                // The characteristic is part of the key, so label "A" in two value columns gives
                // two subgroups. The stored index is the one that emplace_back below will fill, so
                // nothing may be added to subgroups_ in between. Indexes are kept rather than
                // pointers, since the vector moves its elements when it grows.
                const auto [at, added] =
                    subgroup_index_.try_emplace({m.characteristic, *label}, subgroups_.size());
                if (!added) {
                    subgroup = &subgroups_[at->second];
                    check_inspection_size(row, *subgroup, inspection_size);
                }
            }
            // Reached for a new label and for a measurement without one. A row whose value is
            // missing never gets here, so it sets neither time nor inspection size.
            if (subgroup == nullptr) {
                subgroup = &subgroups_.emplace_back(
                    Subgroup{m.characteristic, seconds, row.line, {}, inspection_size});
            }
            subgroup->values.push_back(*m.value);
        }
    }

    void add_to_batch(const Subgroup &subgroup, const std::string &import_time)
    {
        PROCESS_MEASURED_SUBGROUP s{};
        s.characteristic = static_cast<int32_t>(subgroup.characteristic);
        // The offset is taken before the values are appended: with 3 values in the batch, a
        // subgroup of 2 gets first_value 3 and value_count 2.
        s.first_value = static_cast<int32_t>(batch_.values.size());
        s.value_count = static_cast<int32_t>(subgroup.values.size());
        std::string recorded_at = import_time;
        if (time_column_) {
            // The row was accepted while reading; whether its time can be written as a stamp is
            // checked here, and just for the row that opened the subgroup.
            const auto text = zep_time::format_time_stamp(subgroup.seconds);
            if (!text) {
                throw DataError(reader_.field_location(subgroup.line, *time_column_) +
                                ": the time lies outside the years 0000 to 9999");
            }
            recorded_at = *text;
        }
        if (key_time_) {
            const auto key = zep_time::interval_key(*key_time_, subgroup.seconds);
            if (!key) {
                throw DataError(reader_.field_location(subgroup.line, *time_column_) +
                                ": the time lies beyond the 32-bit interval keys of " +
                                std::string(key_time_->unit.name) + "s since " +
                                *zep_time::format_time_stamp(key_time_->origin) +
                                "; choose a larger --key-unit or a later --key-origin");
            }
            s.interval_key = *key;
        }
        put_text(s.recorded_at, sizeof s.recorded_at, recorded_at, "time stamp");
        // Comes before the batch is changed, so a subgroup whose offsets would not fit in 32 bits
        // is never stored.
        if (batch_.values.size() + subgroup.values.size() > INT32_MAX) {
            throw DataError(reader_.source() + ": more than 2^31 - 1 values");
        }
        batch_.values.insert(batch_.values.end(), subgroup.values.begin(), subgroup.values.end());
        batch_.subgroups.push_back(s);
        // With an inspection column this list has one entry per subgroup, in the same order;
        // without it the list stays empty. A subgroup with no size gets 0.
        if (inspection_column_) {
            batch_.inspection_sizes.push_back(subgroup.inspection_size.value_or(0.0));
        }
    }

    CsvReader &reader_;
    const TableImportOptions &options_;
    std::optional<std::size_t> time_column_;
    std::optional<std::size_t> subgroup_column_;
    std::optional<std::size_t> inspection_column_;
    std::vector<std::size_t> value_columns_;
    std::size_t characteristic_column_ = 0;
    std::size_t value_column_ = 0;
    int64_t origin_ = 0;                        // of the periods of --subgroup-every
    std::optional<zep_time::KeyTime> key_time_; // nothing: keys in the subgroups' order
    std::optional<int64_t> period_;
    MeasurementBatch batch_;
    std::map<std::string, std::size_t> characteristic_ids_;
    // Per characteristic, the rows met so far; operator[] starts a new one at 0.
    std::map<std::size_t, int64_t> rows_seen_;
    std::map<std::pair<std::size_t, std::string>, std::size_t> subgroup_index_;
    std::vector<Subgroup> subgroups_;
};

std::optional<double> optional_number(const CsvReader &reader, const CsvRow &row,
                                      std::optional<std::size_t> column)
{
    // An absent column and an empty field both mean "not given", which lets apply_settings keep
    // the earlier value.
    if (!column) {
        return std::nullopt;
    }
    const std::string_view field = zep_csv::trimmed(row.fields[*column]);
    if (field.empty()) {
        return std::nullopt;
    }
    const auto number = number_in_field(field, reader.dialect());
    if (!number) {
        throw DataError(reader.field_location(row.line, *column) + ": \"" +
                        zep_text::excerpt(field) + "\" is not a finite number" +
                        decimal_form_hint(field, reader.dialect()));
    }
    return number;
}

std::optional<std::size_t> optional_column(const CsvReader &reader, const char *name)
{
    const auto &header = reader.header();
    const auto found = std::find(header.begin(), header.end(), name);
    return found == header.end() ? std::nullopt
                                 : std::optional(static_cast<std::size_t>(found - header.begin()));
}

} // namespace

MeasurementBatch read_measurement_table(CsvReader &reader, const TableImportOptions &options,
                                        const std::string &import_time)
{
    TableReader table(reader, options);
    return table.read(import_time);
}

void apply_characteristics_file(CsvReader &reader, MeasurementBatch &batch)
{
    // This column is required; the four below may be absent, and then none of their settings
    // change.
    const std::size_t name = column_of(reader, "name", "the characteristics");
    const auto unit = optional_column(reader, "unit");
    const auto upper = optional_column(reader, "upper_limit");
    const auto lower = optional_column(reader, "lower_limit");
    const auto target = optional_column(reader, "target");
    // Rows apply in file order, so when a name occurs twice, the later row's settings replace the
    // earlier ones it also gives.
    for (CsvRow row; reader.next(row);) {
        CharacteristicSettings settings{std::nullopt, optional_number(reader, row, upper),
                                        optional_number(reader, row, lower),
                                        optional_number(reader, row, target)};
        if (unit && !zep_csv::trimmed(row.fields[*unit]).empty()) {
            settings.unit = std::string(zep_csv::trimmed(row.fields[*unit]));
        }
        const std::string_view wanted = zep_csv::trimmed(row.fields[name]);
        // A name that is not in the batch changes nothing, though the numbers in its row have been
        // parsed and can still be refused.
        for (auto &c : batch.characteristics) {
            if (wanted == c.name) {
                // The options flag stays false, so limits that do not fit together are reported as
                // bad data with the line, not as bad usage.
                apply_settings(c, settings,
                               {reader.source() + ", line " + std::to_string(row.line) + ": "});
            }
        }
    }
}

} // namespace zeptrend
