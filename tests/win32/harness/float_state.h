// The calling thread's floating-point settings: the x87 control word
// (precision, rounding, exception masks) and the control bits of the SSE
// control and status register; and the x87 register stack.
#ifndef FLOAT_STATE_H
#define FLOAT_STATE_H

#include <cstdint>

// The MXCSR bits that are settings; the six below them are exception flags,
// which any arithmetic may raise.
inline constexpr uint32_t mxcsr_settings = ~uint32_t{0x3F};

struct FloatState {
    uint16_t x87_control;
    uint32_t mxcsr; // settings only

    friend bool operator==(const FloatState &, const FloatState &) = default;
};

inline FloatState float_state()
{
    FloatState state{};
    asm volatile("fnstcw %0" : "=m"(state.x87_control));
    state.mxcsr = __builtin_ia32_stmxcsr() & mxcsr_settings;
    return state;
}

inline void set_float_state(FloatState state)
{
    asm volatile("fldcw %0" : : "m"(state.x87_control));
    __builtin_ia32_ldmxcsr(state.mxcsr);
}

// The x87 stack's top index; a call that leaves a value on the stack moves it.
inline int x87_stack_top()
{
    uint16_t status = 0;
    asm volatile("fnstsw %0" : "=m"(status));
    return (status >> 11) & 7;
}

#endif
