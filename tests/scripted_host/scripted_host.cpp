/*
 * Keeps the call log and the pool of heap blocks behind the test doubles, and builds the database
 * entries that tests script. A double hands its operation and arguments to record before it
 * answers; a test then reads the log back as text lines, as bare operation names or filtered by
 * operation. Block names are stored with the call while the block is alive, so a line still tells
 * which block it was after the block is freed. All state sits in the one instance that host()
 * returns and carries over from test to test until reset.
 */
#include "scripted_host.h"

#include <cstdio>
#include <cstring>

namespace scripted {

ScriptedHost &host()
{
    static ScriptedHost instance;
    return instance;
}

void ScriptedHost::reset()
{
    // Assigning {} brings back the default member initialisers, so the math functions answer 0.0
    // again and the store's source is 7.
    util = {};
    math = {};
    database = {};
    dialog = {};
    capability = {};
    heap = {};
    store = {};
    calls.clear();
    blocks_.clear();
    pointer_names_.clear();
    heap_names_.clear();
    // Restarting the count makes the next block "handle 1" again, so expected texts do not depend
    // on earlier tests.
    blocks_made_ = 0;
}

void ScriptedHost::name_pointer(const void *pointer, std::string name)
{
    // Looked up only when a text is built, so a name given after the call still shows; a second
    // name replaces the first.
    pointer_names_[pointer] = std::move(name);
}

void ScriptedHost::record(std::string operation, std::vector<Arg> args)
{
    // Named now: once a block is freed, its addresses may serve another.
    std::vector<std::string> heap_names;
    for (const Arg &arg : args) {
        const auto *pointer = std::get_if<const void *>(&arg);
        const auto name = pointer != nullptr ? heap_names_.find(*pointer) : heap_names_.end();
        // The empty string keeps this list parallel to args, which lets text() use one index for
        // both.
        heap_names.push_back(name != heap_names_.end() ? name->second : "");
    }
    calls.push_back(Call{std::move(operation), std::move(args), std::move(heap_names)});
}

std::string ScriptedHost::text(const Call &call) const
{
    std::string line = call.operation + "(";
    for (size_t i = 0; i < call.args.size(); ++i) {
        if (i > 0) {
            line += ", ";
        }
        const Arg &arg = call.args[i];
        if (const auto *integer = std::get_if<int64_t>(&arg)) {
            line += std::to_string(*integer);
        } else if (const auto *real = std::get_if<double>(&arg)) {
            // Seventeen digits tell any two doubles apart: 0.1 prints as 0.10000000000000001. The
            // longest result, with sign and three-digit exponent, takes 24 characters.
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.17g", *real);
            line += buffer;
        } else if (const auto *pointer = std::get_if<const void *>(&arg)) {
            // A name from the test wins over the heap name; "ptr" keeps addresses that change
            // between runs out of the texts.
            const auto name = pointer_names_.find(*pointer);
            line += *pointer == nullptr            ? "null"
                    : name != pointer_names_.end() ? name->second
                    : !call.heap_names[i].empty()  ? call.heap_names[i]
                                                   : "ptr";
        } else {
            line += "\"" + std::get<std::string>(arg) + "\"";
        }
    }
    return line + ")";
}

std::vector<std::string> ScriptedHost::call_texts() const
{
    std::vector<std::string> texts;
    for (const Call &call : calls) {
        texts.push_back(text(call));
    }
    return texts;
}

std::vector<std::string> ScriptedHost::operations() const
{
    std::vector<std::string> names;
    for (const Call &call : calls) {
        names.push_back(call.operation);
    }
    return names;
}

std::vector<Call> ScriptedHost::calls_to(std::string_view operation) const
{
    std::vector<Call> found;
    for (const Call &call : calls) {
        if (call.operation == operation) {
            found.push_back(call);
        }
    }
    return found;
}

HeapBlock *ScriptedHost::block(const void *handle)
{
    // Only handles are keys here: the address of a block's bytes finds nothing.
    const auto found = blocks_.find(handle);
    return found == blocks_.end() ? nullptr : found->second.get();
}

void *ScriptedHost::new_block(size_t bytes)
{
    auto block = std::make_unique<HeapBlock>();
    // One byte at least, so that a zero-size block still has an address.
    block->bytes.reset(new unsigned char[bytes == 0 ? 1 : bytes]());
    // The size asked for, so 0 stays 0 although one byte is allocated.
    block->size = bytes;
    void *handle = block.get();
    const std::string number = std::to_string(++blocks_made_);
    heap_names_[handle] = "handle " + number;
    heap_names_[block->bytes.get()] = "block " + number;
    blocks_[handle] = std::move(block);
    return handle;
}

void *ScriptedHost::move_block(void *handle, size_t bytes)
{
    HeapBlock *old_block = block(handle);
    void *moved = new_block(bytes);
    HeapBlock *new_block_ptr = block(moved);
    // The smaller size bounds the copy: growing 8 bytes to 24 copies 8 and leaves the other 16
    // zero, shrinking 24 to 8 copies 8.
    std::memcpy(new_block_ptr->bytes.get(), old_block->bytes.get(),
                old_block->size < bytes ? old_block->size : bytes);
    free_block(handle);
    return moved;
}

void ScriptedHost::free_block(void *handle)
{
    if (HeapBlock *found = block(handle)) {
        // The names go first, because the bytes' address is read from the block that the last
        // erase destroys.
        heap_names_.erase(found->bytes.get());
        heap_names_.erase(handle);
        blocks_.erase(handle);
    }
}

DB_SUBGROUP_ENTRY subgroup(int32_t interval_key, int32_t first_value, int32_t last_value,
                           int32_t stored_count, int32_t definition_key)
{
    DB_SUBGROUP_ENTRY entry{};
    entry.interval_key = interval_key;
    entry.first_value = first_value;
    entry.last_value = last_value;
    entry.stored_count = stored_count;
    entry.definition_key = definition_key;
    return entry;
}

DB_VALUE_ENTRY value_entry(double value, int32_t value_key)
{
    DB_VALUE_ENTRY entry{};
    entry.value = value;
    entry.value_key = value_key;
    return entry;
}

DB_DEFINITION_ENTRY definition(int32_t definition_key, int32_t counting_mode)
{
    DB_DEFINITION_ENTRY entry{};
    entry.definition_key = definition_key;
    entry.counting_mode = counting_mode;
    return entry;
}

DB_CHARACTERISTIC_RECORD characteristic(int32_t flags, double upper_bound, double lower_bound,
                                        double p0, double p1, double p2)
{
    DB_CHARACTERISTIC_RECORD record{};
    record.characteristic_flags = flags;
    record.upper_bound = upper_bound;
    record.lower_bound = lower_bound;
    record.capability_parameters[0] = p0;
    record.capability_parameters[1] = p1;
    record.capability_parameters[2] = p2;
    return record;
}

} // namespace scripted
