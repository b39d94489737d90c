// The stdcall convention of every export, measured at the machine level:
// each removes exactly its argument bytes, keeps the registers that a callee
// must keep, works from a stack aligned to 4 bytes only, as a host may call
// it, and leaves the thread's floating-point settings and the x87 stack as
// it found them.
#include "float_state.h"
#include "host_fixture.h"
#include "stdcall_call.h"
#include "trend_dll.h"

#include <ostream>

namespace {

// What the calls read and write; each call gets a fresh one.
struct CallData {
    double x[5] = {1, 2, 3, 4, 5};
    double y[5] = {2.1, 3.9, 6.2, 7.8, 10.1};
    int32_t include_flags[5] = {1, 1, 1, 1, 1};
    double out_1[8] = {};
    double out_2[8] = {};
    int32_t counts[3] = {};
    int32_t interval_ends[3] = {};
    OLMTRD_SLR_RESULT regression{};
    OLMTRD_TREND_SUMMARY summary{};
    OLMTRD_TREND_REQUEST request{10, 10, 0, 0, 3, 0};
};

struct ExportCall {
    const char *name;
    uint32_t argument_bytes;
    StackArguments (*arguments)(CallData &);

    friend void PrintTo(const ExportCall &call, std::ostream *out) { *out << call.name; }
};

const ExportCall export_calls[] = {
    {"OLMTRD_PROC", 36,
     [](CallData &d) {
         return StackArguments()
             .add(1)
             .add(2)
             .add(3)
             .add(4)
             .add(d.out_1)
             .add(d.counts)
             .add(d.interval_ends)
             .add(&d.summary)
             .add(&d.request);
     }},
    {"OLMTRD_PROCESS_LT", 40,
     [](CallData &d) {
         return StackArguments()
             .add(1)
             .add(2)
             .add(3)
             .add(4)
             .add(d.out_1)
             .add(d.counts)
             .add(d.interval_ends)
             .add(&d.summary)
             .add(&d.request)
             .add(5);
     }},
    {"OLMTRD_CONF_ELLIPSE", 40,
     [](CallData &d) {
         return StackArguments()
             .add(d.x)
             .add(d.y)
             .add(5)
             .add(0.6)
             .add(95.0)
             .add(d.out_1)
             .add(d.out_2)
             .add(8);
     }},
    {"OLMTRD_SLR", 28,
     [](CallData &d) {
         return StackArguments()
             .add(d.x)
             .add(d.y)
             .add(d.out_1)
             .add(d.include_flags)
             .add(5)
             .add(&d.regression)
             .add(0);
     }},
    {"OLMTRD_AUTOCOR", 16,
     [](CallData &d) { return StackArguments().add(d.x).add(5).add(d.out_1).add(3); }},
};

// Where the first argument lies past a 16-byte boundary; a host guarantees
// no more than 4-byte alignment.
constexpr uint32_t stack_offsets[] = {0, 4, 8, 12};

class DllCallingConvention : public HostTest, public ::testing::WithParamInterface<ExportCall> {
protected:
    CallEffects call(uint32_t stack_offset)
    {
        CallData data;
        const StackArguments arguments = GetParam().arguments(data);
        CallEffects effects{};
        zep_call_stdcall(export_by_name(GetParam().name), arguments.data(), arguments.size(),
                         stack_offset, &effects);
        return effects;
    }
};

TEST_P(DllCallingConvention, RemovesItsArgumentBytesAndKeepsRegisters)
{
    for (uint32_t offset : stack_offsets) {
        const CallEffects effects = call(offset);
        EXPECT_EQ(effects.bytes_removed, GetParam().argument_bytes) << "stack offset " << offset;
        EXPECT_EQ(effects.registers_kept, 1u) << "stack offset " << offset;
    }
}

// Unusual but safe settings: every exception masked; 53-bit and 64-bit x87
// precision, x87 rounding to nearest or towards zero, SSE flush-to-zero and
// SSE rounding towards zero.
constexpr FloatState float_settings[] = {
    {0x027F, 0x1F80},
    {0x037F, 0x9F80},
    {0x0E7F, 0x7F80},
};

TEST_P(DllCallingConvention, LeavesFloatingPointSettingsAndStackAsTheyWere)
{
    const FloatState saved = float_state();
    for (const FloatState &settings : float_settings) {
        CallData data;
        const StackArguments arguments = GetParam().arguments(data);
        CallEffects effects{};
        const int top_before = x87_stack_top();
        set_float_state(settings);
        zep_call_stdcall(export_by_name(GetParam().name), arguments.data(), arguments.size(), 0,
                         &effects);
        const FloatState after = float_state();
        const int top_after = x87_stack_top();
        set_float_state(saved);
        EXPECT_EQ(after.x87_control, settings.x87_control)
            << std::hex << "x87 control word set to " << settings.x87_control;
        EXPECT_EQ(after.mxcsr, settings.mxcsr) << std::hex << "MXCSR set to " << settings.mxcsr;
        EXPECT_EQ(top_after, top_before) << "x87 stack";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryExport, DllCallingConvention, ::testing::ValuesIn(export_calls));

// The arguments that the thunk lays out arrive in order, at every stack
// offset: the autocorrelation worked example comes back right.
class DllStackArguments : public HostTest {};

TEST_F(DllStackArguments, AutocorrelationWorkedExampleAtEveryStackOffset)
{
    for (uint32_t offset : stack_offsets) {
        CallData data;
        const StackArguments arguments = export_calls[4].arguments(data);
        CallEffects effects{};
        zep_call_stdcall(export_by_name("OLMTRD_AUTOCOR"), arguments.data(), arguments.size(),
                         offset, &effects);
        EXPECT_NEAR(data.out_1[0], 0.4, 1e-15) << "stack offset " << offset;
        EXPECT_NEAR(data.out_1[1], -0.1, 1e-15) << "stack offset " << offset;
        EXPECT_NEAR(data.out_1[2], -0.4, 1e-15) << "stack offset " << offset;
        EXPECT_EQ(data.out_1[3], 0.0) << "stack offset " << offset;
    }
}

} // namespace
