/* SelectStoredData, FetchSelectedEntries, EndSelection and
 * WatchSelectedEntries. A process has one current selection and one entry
 * watcher. Both belong to the thread that made them: while a thread has a
 * selection open or a watcher set, another thread that selects or sets a
 * watcher waits until the first has ended both, so that two threads run
 * their selections one after the other and never read each other's
 * entries. A selection is read in one consistent state of its store; each
 * fetch steps the store's rows straight into the caller's buffer. */
#include "entry_keys.h"
#include "entry_kinds.h"
#include "process_store.h"
#include "store_message.h"
#include "store_registry.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace zep_store {

namespace {

// The trend library sizes its subgroup block as N entries of 64 bytes in
// signed 32-bit arithmetic; a selection stays below that.
constexpr int64_t most_entries = INT32_MAX / sizeof(DB_SUBGROUP_ENTRY);

void check_size(int64_t entries, const char *what)
{
    if (entries > most_entries) {
        throw StoreError("the selection holds more than " + std::to_string(most_entries) + " " +
                         what);
    }
}

// The trend library collects the selection's keys into a table of
// DB_KEY_TABLE_SLOTS slots; keys left out of it would silently change its
// percentages and definitions, so such a selection is refused. The keys are
// the definition keys, the characteristic id, the counted keys that occur
// and every value key. Small counts of the store bound them; only when the
// bound does not show that they fit are they counted in the selection.
void check_keys_fit(SelectionCursor &cursor)
{
    const SelectionSize size = cursor.size();
    const StoreKeyCounts store = cursor.store_key_counts();
    const int64_t bound = std::min(size.subgroups, store.definitions) +
                          (size.subgroups > 0 ? 1 : 0) + std::min(size.values, store.counted_keys) +
                          std::min(size.values, store.value_keys);
    if (bound <= key_table_most_keys) {
        return;
    }
    const int64_t keys = cursor.selection_key_count();
    if (keys > key_table_most_keys) {
        throw StoreError("the selection has " + std::to_string(keys) +
                         " keys (definition keys, characteristic ids and value keys), more "
                         "than the " +
                         std::to_string(key_table_most_keys) + " that a key table of " +
                         std::to_string(DB_KEY_TABLE_SLOTS) + " slots holds");
    }
}

// Members in this order, so that the cursor ends before the store may close.
struct Selection {
    std::shared_ptr<OpenStore> store;
    std::unique_ptr<SelectionCursor> cursor;
    int32_t size = 0;
};

Selection select_from_store(const StoreInUse &store, int32_t characteristic_id, int32_t latest)
{
    Selection selection;
    selection.cursor = store->backend->select(characteristic_id, latest);
    const SelectionSize size = selection.cursor->size();
    check_size(size.subgroups, "subgroups");
    check_size(size.values, "value entries");
    check_keys_fit(*selection.cursor);
    selection.size = static_cast<int32_t>(std::max(size.subgroups, size.values));
    selection.store = store.shared();
    return selection;
}

// Everything below is read and written under selection_mutex.
std::mutex selection_mutex;

// The thread that has the current selection open or the watcher set, if any;
// the others wait for it in `lane_freed`.
std::thread::id lane_holder;
std::condition_variable lane_freed;

std::optional<Selection> current_selection;
ZEP_ENTRY_WATCHER entry_watcher = nullptr;
void *entry_watcher_context = nullptr;

// An empty selection holds nothing to fetch, so it ends at once and holds no
// other thread up: its thread alone remembers it, fetching nothing from it
// until it ends it.
thread_local bool empty_selection_here = false;

bool lane_held_here() { return lane_holder == std::this_thread::get_id(); }

// Waits until no other thread holds the lane; the calling thread holds it then.
void enter_lane(std::unique_lock<std::mutex> &lock)
{
    lane_freed.wait(lock, [] { return lane_holder == std::thread::id() || lane_held_here(); });
    lane_holder = std::this_thread::get_id();
}

// Frees the lane when its thread holds neither a selection nor a watcher.
void leave_lane_if_idle()
{
    if (lane_held_here() && !current_selection && entry_watcher == nullptr) {
        lane_holder = std::thread::id();
        lane_freed.notify_all();
    }
}

// Ends the calling thread's selection, if there is one, with its store
// locked while its queries and its read transaction end.
bool end_selection()
{
    if (std::exchange(empty_selection_here, false)) {
        return true;
    }
    if (!current_selection || !lane_held_here()) {
        return false;
    }
    std::shared_ptr<OpenStore> store = current_selection->store;
    std::lock_guard in_use(store->in_use);
    current_selection.reset();
    return true;
}

// Leaves the lane when the operation that entered it ends, whichever way.
struct LeaveLaneIfIdle {
    ~LeaveLaneIfIdle() { leave_lane_if_idle(); }
};

} // namespace

} // namespace zep_store

using namespace zep_store;

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL SelectStoredData(int32_t owner, int32_t source,
                                                       int32_t selector_1, int32_t selector_2,
                                                       int32_t mode)
{
    static_cast<void>(owner);
    return at_boundary<int32_t>(-1, [&] {
        std::unique_lock lock(selection_mutex);
        end_selection();
        enter_lane(lock);
        const LeaveLaneIfIdle leave;
        if (mode != PROCESS_SELECT_SUBGROUPS_WITH_VALUES) {
            throw StoreError("selection mode " + std::to_string(mode) +
                             " is not supported (3: subgroups with their values)");
        }
        if (selector_2 < 0) {
            throw StoreError("selector_2 " + std::to_string(selector_2) +
                             " is negative (0: all subgroups; n: the latest n)");
        }
        Selection selection = select_from_store(find_store(source), selector_1, selector_2);
        const int32_t size = selection.size;
        if (size == 0) {
            std::lock_guard in_use(selection.store->in_use);
            selection.cursor.reset();
            empty_selection_here = true;
        } else {
            current_selection = std::move(selection);
        }
        return size;
    });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL FetchSelectedEntries(void *buffer, int32_t count,
                                                           int32_t kind)
{
    ZEP_ENTRY_WATCHER watcher = nullptr;
    void *context = nullptr;
    const int32_t written = at_boundary<int32_t>(0, [&] {
        std::lock_guard lock(selection_mutex);
        const bool selected = empty_selection_here || (current_selection && lane_held_here());
        if (!selected) {
            throw StoreError("no selection to fetch from");
        }
        check_entry_kind(kind);
        if (buffer == nullptr || count <= 0 || empty_selection_here) {
            return 0;
        }
        watcher = entry_watcher;
        context = entry_watcher_context;
        std::lock_guard in_use(current_selection->store->in_use);
        if (kind == PROCESS_ENTRY_SUBGROUPS) {
            return current_selection->cursor->fetch_subgroups(buffer, count);
        }
        return current_selection->cursor->fetch_values(buffer, count);
    });
    if (watcher != nullptr && written > 0) {
        watcher(context, buffer, written, kind);
    }
    return written;
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL WatchSelectedEntries(ZEP_ENTRY_WATCHER watcher, void *context)
{
    return at_boundary<int32_t>(0, [&] {
        std::unique_lock lock(selection_mutex);
        if (watcher == nullptr && !lane_held_here()) {
            return 1; // another thread's watcher is not this thread's to end
        }
        enter_lane(lock);
        const LeaveLaneIfIdle leave;
        entry_watcher = watcher;
        entry_watcher_context = watcher != nullptr ? context : nullptr;
        return 1;
    });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL EndSelection(void)
{
    std::lock_guard lock(selection_mutex);
    const bool ended = end_selection();
    leave_lane_if_idle();
    return ended ? 1 : 0;
}
