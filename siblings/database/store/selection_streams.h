// The entries of a selection, made from the rows that a back end reads in
// selection order and stepped straight into the caller's buffer, so that
// they are in memory once. A back end instantiates the streams with its own
// readers of rows, which need no virtual call per row:
//
//   SubgroupRows: bool next(SubgroupRow &row), the selected subgroups in
//     selection order; row.recorded_at stays valid until the next call.
//   ValueRows: bool next_subgroup(int64_t &id, int64_t &value_count), the
//     same subgroups again; a cursor over the values in the order of
//     (subgroup, position): bool move_to(int64_t subgroup_id), which moves
//     it to that subgroup's first value or past it and is true when it
//     stands on one; bool on_row(), int64_t current() (the subgroup of the
//     value it stands on), ValueRow row(), void next().
#ifndef ZEP_SELECTION_STREAMS_H
#define ZEP_SELECTION_STREAMS_H

#include "field_helpers.h"
#include "process_store.h"
#include "store_error.h"
#include "store_rows.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace zep_store {

template <typename Entry>
void put_entry(void *buffer, int32_t index, const Entry &entry)
{
    std::memcpy(static_cast<unsigned char *>(buffer) + sizeof(Entry) * static_cast<size_t>(index),
                &entry, sizeof entry);
}

// The subgroup entries, each with the run of value entries that the value
// stream gives it.
template <typename SubgroupRows>
class SubgroupStream {
public:
    // `rows` are the arguments that make the reader of rows.
    template <typename... Rows>
    explicit SubgroupStream(int32_t characteristic_id, Rows &&...rows)
        : rows_(std::forward<Rows>(rows)...), characteristic_id_(characteristic_id)
    {
    }

    int32_t fetch(void *buffer, int32_t count)
    {
        int32_t written = 0;
        SubgroupRow row;
        while (written < count && !done_) {
            if (!rows_.next(row)) {
                done_ = true;
                break;
            }
            PROCESS_SUBGROUP_ENTRY entry{};
            entry.subgroup_id = static_cast<int32_t>(row.id);
            entry.characteristic_id = characteristic_id_;
            entry.definition_key = static_cast<int32_t>(row.definition_key);
            entry.interval_key = static_cast<int32_t>(row.interval_key);
            entry.stored_count = static_cast<int32_t>(row.stored_count);
            put_text(entry.recorded_at, sizeof entry.recorded_at, row.recorded_at);
            entry.value_count = static_cast<int32_t>(row.value_count);
            entry.first_value = next_value_;
            entry.last_value = next_value_ + entry.value_count - 1;
            next_value_ += entry.value_count;
            put_entry(buffer, written++, entry);
        }
        return written;
    }

private:
    SubgroupRows rows_;
    int32_t characteristic_id_;
    int32_t next_value_ = 0;
    bool done_ = false;
};

// The value entries in subgroup order and, within a subgroup, by position;
// then the placeholders that bring them up to the number of subgroups. Each
// subgroup must hold as many values as its value_count says, which sized
// the selection and the runs of the subgroup entries.
template <typename ValueRows>
class ValueStream {
public:
    template <typename... Rows>
    ValueStream(std::string store_name, int32_t characteristic_id,
                std::vector<int32_t> counted_keys, const SelectionSize &size, Rows &&...rows)
        : rows_(std::forward<Rows>(rows)...), store_name_(std::move(store_name)),
          characteristic_id_(characteristic_id), counted_keys_(std::move(counted_keys)),
          placeholders_(std::max<int64_t>(size.subgroups - size.values, 0))
    {
    }

    int32_t fetch(void *buffer, int32_t count)
    {
        int32_t written = 0;
        while (written < count && !rows_done_) {
            if (left_ == 0 && !next_subgroup()) {
                rows_done_ = true;
                break;
            }
            put_entry(buffer, written++, take_value());
        }
        PROCESS_VALUE_ENTRY placeholder{};
        placeholder.entry_flags = PROCESS_VALUE_PLACEHOLDER;
        placeholder.subgroup_index = -1;
        for (; written < count && placeholders_ > 0; --placeholders_) {
            put_entry(buffer, written++, placeholder);
        }
        return written;
    }

private:
    // Moves to the next subgroup that holds values; false after the last.
    bool next_subgroup()
    {
        while (rows_.next_subgroup(subgroup_id_, expected_)) {
            ++subgroup_index_;
            left_ = expected_;
            const bool has_values = rows_.move_to(subgroup_id_);
            if (has_values != (expected_ > 0)) {
                check_subgroup_end();
            }
            if (has_values) {
                return true;
            }
        }
        return false;
    }

    PROCESS_VALUE_ENTRY take_value()
    {
        const ValueRow row = rows_.row();
        PROCESS_VALUE_ENTRY entry{};
        entry.subgroup_id = static_cast<int32_t>(subgroup_id_);
        entry.position = static_cast<int32_t>(row.position);
        entry.characteristic_id = characteristic_id_;
        entry.value_key = static_cast<int32_t>(row.value_key);
        entry.entry_flags =
            std::binary_search(counted_keys_.begin(), counted_keys_.end(), entry.value_key)
                ? PROCESS_VALUE_COUNTED
                : 0;
        entry.value = row.value;
        entry.subgroup_index = subgroup_index_;
        rows_.next();
        --left_;
        if ((left_ == 0) == on_subgroup()) {
            check_subgroup_end();
        }
        return entry;
    }

    bool on_subgroup() const { return rows_.on_row() && rows_.current() == subgroup_id_; }

    // A subgroup must hold just the values that its value_count says; the
    // cursor stands after those values.
    void check_subgroup_end()
    {
        int64_t seen = expected_ - left_;
        for (; on_subgroup(); rows_.next()) {
            ++seen;
        }
        if (seen != expected_) {
            throw StoreError("store '" + store_name_ + "' is damaged: subgroup " +
                             std::to_string(subgroup_id_) + " holds " + std::to_string(seen) +
                             " values, its value_count says " + std::to_string(expected_));
        }
    }

    ValueRows rows_;
    std::string store_name_;
    int32_t characteristic_id_;
    std::vector<int32_t> counted_keys_;
    int64_t placeholders_;
    int32_t subgroup_index_ = -1;
    int64_t subgroup_id_ = 0;
    int64_t expected_ = 0; // the current subgroup's value_count
    int64_t left_ = 0;     // and those of its values not yet taken
    bool rows_done_ = false;
};

} // namespace zep_store

#endif
