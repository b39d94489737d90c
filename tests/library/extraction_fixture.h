// Fixture of the trend extraction tests: a request, the caller's arrays and
// summary, and a scripted database that delivers a small table of subgroups
// with their values. Every run checks what must hold on every road out: one
// trace, the cursor restored with the saved one, no working block left and
// the characteristic records closed once.
#ifndef EXTRACTION_FIXTURE_H
#define EXTRACTION_FIXTURE_H

#include "host_fixture.h"

#include "trend/running_range.h"
#include "zepTrend6.h"

#include <algorithm>
#include <vector>

struct StoredSubgroup {
    int32_t interval_key;
    std::vector<double> values;
    int32_t stored_count = -1; // -1: the number of values
    int32_t definition_key = 0;
    std::vector<int32_t> value_keys = {}; // value_key of each value, 0 when missing
};

class ExtractionTest : public HostTest {
protected:
    static constexpr int32_t owner = 11;
    static constexpr int32_t source = 22;
    static constexpr int32_t selector_1 = 33;
    static constexpr int32_t selector_2 = 44;

    OLMTRD_TREND_REQUEST request{};
    OLMTRD_TREND_SUMMARY summary{};
    std::vector<double> results;
    std::vector<int32_t> counts;
    std::vector<int32_t> interval_ends;

    void ask_for(int32_t first_start, int32_t interval_width, int32_t interval_count,
                 int32_t statistic_code)
    {
        request = OLMTRD_TREND_REQUEST{first_start, interval_width, -1,
                                       -1,          interval_count, statistic_code};
        const size_t elements = interval_count > 0 ? static_cast<size_t>(interval_count) : 1;
        results.assign(elements, untouched);
        counts.assign(elements, -7);
        interval_ends.assign(elements, -7);
    }

    // The database delivers these subgroups in this order, their values in
    // consecutive runs; N is the larger of the two counts.
    void deliver(const std::vector<StoredSubgroup> &subgroups)
    {
        auto &db = host.database;
        db.values.clear();
        db.subgroups.clear();
        for (const StoredSubgroup &s : subgroups) {
            const auto first = static_cast<int32_t>(db.values.size());
            for (size_t v = 0; v < s.values.size(); ++v) {
                db.values.push_back(scripted::value_entry(
                    s.values[v], v < s.value_keys.size() ? s.value_keys[v] : 0));
            }
            const auto last = static_cast<int32_t>(db.values.size()) - 1;
            const int32_t stored =
                s.stored_count >= 0 ? s.stored_count : static_cast<int32_t>(s.values.size());
            db.subgroups.push_back(
                scripted::subgroup(s.interval_key, first, last, stored, s.definition_key));
        }
        db.select_result = static_cast<int32_t>(std::max(db.values.size(), db.subgroups.size()));
    }

    // The range an earlier extraction left behind, and a summary that shows
    // whether the extraction writes it.
    void leave_range_behind(double minimum, double maximum)
    {
        trd_range_reset();
        trd_range_add(minimum);
        trd_range_add(maximum);
        summary.minimum = summary.maximum = untouched;
    }

    // One characteristic record per subgroup, all alike.
    void records_for_all(const DB_CHARACTERISTIC_RECORD &record)
    {
        host.database.records.assign(host.database.subgroups.size(), record);
    }

    int32_t run(bool direct = true, int32_t record_option = 0)
    {
        host.name_pointer(results.data(), "results");
        host.name_pointer(counts.data(), "counts");
        host.name_pointer(interval_ends.data(), "interval_ends");
        const int32_t result =
            direct ? OLMTRD_PROCESS_LT(owner, source, selector_1, selector_2, results.data(),
                                       counts.data(), interval_ends.data(), &summary, &request,
                                       record_option)
                   : OLMTRD_PROC(owner, source, selector_1, selector_2, results.data(),
                                 counts.data(), interval_ends.data(), &summary, &request);
        EXPECT_EQ(traces(), std::vector<std::string>{"OLMTRD_PROC"});
        const auto restored = host.calls_to("SetCursor");
        EXPECT_EQ(restored.size(), 1u);
        if (!restored.empty()) {
            EXPECT_EQ(restored[0].integer(0), host.dialog.saved_cursor);
        }
        EXPECT_EQ(host.live_blocks(), 0u) << "a working block was not freed";
        EXPECT_EQ(host.calls_to("CloseCharacteristicRecords").size(), 1u);
        return result;
    }

    // The summary's doubles by value: they lie at offsets that are not
    // multiples of 8, where no reference may bind.
    double summary_minimum() const { return summary.minimum; }
    double summary_maximum() const { return summary.maximum; }

    // The handle that CloseCharacteristicRecords received.
    int64_t closed_handle() const
    {
        return host.calls_to("CloseCharacteristicRecords").at(0).integer(0);
    }
};

#endif
