// A call of a stdcall function through a small assembly thunk that shows
// what the call did to the stack pointer and to the registers that a callee
// must keep.
#ifndef STDCALL_CALL_H
#define STDCALL_CALL_H

#include <cstdint>
#include <cstring>
#include <vector>

struct CallEffects {
    uint32_t bytes_removed;  // stack pointer after the call minus before it
    uint32_t registers_kept; // 1 when EBX, ESI and EDI came back unchanged
};

// Copies `argument_bytes` bytes from `arguments` onto the stack, the first
// argument at the lowest address and at `stack_offset` bytes past a 16-byte
// boundary, calls `function` and returns its EAX. Defined in stdcall_call.S.
extern "C" uint32_t zep_call_stdcall(const void *function, const void *arguments,
                                     uint32_t argument_bytes, uint32_t stack_offset,
                                     CallEffects *effects);

// The arguments of a stdcall call as they lie on the stack: 4 bytes for an
// integer or a pointer, 8 for a double, low-order bytes first.
class StackArguments {
public:
    StackArguments &add(int32_t value) { return append(&value, sizeof value); }
    StackArguments &add(const void *value) { return append(&value, sizeof value); }
    StackArguments &add(double value) { return append(&value, sizeof value); }

    const unsigned char *data() const { return bytes_.data(); }
    uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

private:
    StackArguments &append(const void *value, size_t size)
    {
        const size_t at = bytes_.size();
        bytes_.resize(at + size);
        std::memcpy(bytes_.data() + at, value, size);
        return *this;
    }

    std::vector<unsigned char> bytes_;
};

#endif
