// The reference capability library through its exported operations.
#include "host/capability_library.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <ostream>

namespace {

// The cases pass NaN and infinity in two roles: as a limit, target, mean or spread that applies
// and so must turn all six indices to 0, and as a parameter whose flag is not set, where they must
// have no effect.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Flag bits: which of U, L and T apply.
constexpr int32_t U_ = 0x02;
constexpr int32_t L_ = 0x04;
constexpr int32_t T_ = 0x08;
// The value filter's bits, which the indices ignore.
constexpr int32_t filter_bits = 0x01 | 0x40;

// Cp, Cpk, Cpu, Cpl, Cpm, Cpmk: operations A, B, C, D, E, F.
using Indices = std::array<double, 6>;
// Zero stands both for an index that does not apply and for input that is refused, so a caller
// cannot tell the two apart from the number alone.
constexpr Indices none{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

// One row of the table. U, L, T, flags, m and s stand in the order in which the exported
// operations take them, and `expected` follows the order A to F. The rows are filled by position,
// so moving a field here silently changes the meaning of every row with numbers.
struct CapabilityCase {
    const char *name;
    double U, L, T;
    int32_t flags;
    double m, s;
    Indices expected;

    // GoogleTest finds this friend by argument-dependent lookup and prints the case's name when a
    // test fails. Without it the failure would show the raw bytes of the struct.
    friend void PrintTo(const CapabilityCase &c, std::ostream *out) { *out << c.name; }
};

// Runs all six operations on the same input. The position of each call is what ties it to
// `expected` and to the labels in the test, so the three lists have to change together.
Indices computed(const CapabilityCase &c)
{
    return {ComputeCapabilityIndexA(c.U, c.L, c.T, c.flags, c.m, c.s),
            ComputeCapabilityIndexB(c.U, c.L, c.T, c.flags, c.m, c.s),
            ComputeCapabilityIndexC(c.U, c.L, c.T, c.flags, c.m, c.s),
            ComputeCapabilityIndexD(c.U, c.L, c.T, c.flags, c.m, c.s),
            ComputeCapabilityIndexE(c.U, c.L, c.T, c.flags, c.m, c.s),
            ComputeCapabilityIndexF(c.U, c.L, c.T, c.flags, c.m, c.s)};
}

class CapabilityIndices : public ::testing::TestWithParam<CapabilityCase> {};

// Each case becomes a test of its own, and EXPECT_NEAR lets the loop go on after a mismatch, so
// one run shows all the indices that are off.
TEST_P(CapabilityIndices, MatchHandComputedValues)
{
    const CapabilityCase &c = GetParam();
    const Indices actual = computed(c);
    constexpr const char *names[] = {"Cp", "Cpk", "Cpu", "Cpl", "Cpm", "Cpmk"};
    for (size_t i = 0; i < actual.size(); ++i) {
        // The tolerance is relative, and fabs keeps it positive for negative indices such as -2/6.
        // Where 0 is expected the tolerance is 0 as well, so the result must be exactly 0; an
        // infinity or a NaN fails there.
        EXPECT_NEAR(actual[i], c.expected[i], 1e-14 * std::fabs(c.expected[i]))
            << c.name << ": " << names[i];
    }
}

// With U 20, L 8, m 16 and s 2 the spread about the midpoint 14 is
// sqrt(4 + 4) = 2 sqrt 2; about the target 15 it is sqrt(4 + 1) = sqrt 5.
const double r2 = std::sqrt(2.0);
// For the case with target 15 this gives Cpm = 12 / (6 sqrt 5), about 0.894, and Cpmk = 4 / (3
// sqrt 5), about 0.596.
const double r5 = std::sqrt(5.0);
// m 22 lies beyond U: spread about 14 is sqrt(4 + 64) = sqrt 68.
const double r68 = std::sqrt(68.0);

// With U 20, L 8, m 16 and s 2, Cp is 12 / (6 * 2) = 1, Cpu is (20 - 16) / 6, Cpl is (16 - 8) / 6
// and Cpk is the smaller of these two. One limit alone leaves Cp and Cpm at 0, makes Cpk equal to
// its one side, and gives Cpmk only if a target applies. With s 1e-310, Cp would be about 2e309,
// beyond the range of a double, and is expected as 0, while Cpm is still 12 / (6 * 2) = 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CapabilityIndices,
    ::testing::Values(
        CapabilityCase{"two-sided",
                       20,
                       8,
                       0,
                       U_ | L_,
                       16,
                       2,
                       {1.0, 4.0 / 6, 4.0 / 6, 8.0 / 6, 12.0 / (12 * r2), 4.0 / (6 * r2)}},
        CapabilityCase{"two-sided with target",
                       20,
                       8,
                       15,
                       U_ | L_ | T_,
                       16,
                       2,
                       {1.0, 4.0 / 6, 4.0 / 6, 8.0 / 6, 12.0 / (6 * r5), 4.0 / (3 * r5)}},
        CapabilityCase{"filter bits are ignored",
                       20,
                       8,
                       0,
                       U_ | L_ | filter_bits,
                       16,
                       2,
                       {1.0, 4.0 / 6, 4.0 / 6, 8.0 / 6, 12.0 / (12 * r2), 4.0 / (6 * r2)}},
        CapabilityCase{"mean beyond the upper limit",
                       20,
                       8,
                       0,
                       U_ | L_,
                       22,
                       2,
                       {1.0, -2.0 / 6, -2.0 / 6, 14.0 / 6, 12.0 / (6 * r68), -2.0 / (3 * r68)}},
        CapabilityCase{"upper only", 20, 8, 15, U_, 16, 2, {0, 4.0 / 6, 4.0 / 6, 0, 0, 0}},
        CapabilityCase{"upper with target",
                       20,
                       8,
                       15,
                       U_ | T_,
                       16,
                       2,
                       {0, 4.0 / 6, 4.0 / 6, 0, 0, 4.0 / (3 * r5)}},
        CapabilityCase{"lower only", 20, 8, 15, L_, 16, 2, {0, 8.0 / 6, 0, 8.0 / 6, 0, 0}},
        CapabilityCase{"lower with target",
                       20,
                       8,
                       15,
                       L_ | T_,
                       16,
                       2,
                       {0, 8.0 / 6, 0, 8.0 / 6, 0, 8.0 / (3 * r5)}},
        CapabilityCase{"a parameter that does not apply is not read",
                       nan,
                       8,
                       inf,
                       L_,
                       16,
                       2,
                       {0, 8.0 / 6, 0, 8.0 / 6, 0, 0}},
        // Only Cp, Cpk, Cpu and Cpl overflow; the spread about the centre is 2.
        CapabilityCase{
            "an index that overflows", 20, 8, 0, U_ | L_, 16, 1e-310, {0, 0, 0, 0, 1.0, 4.0 / 6}},
        CapabilityCase{"no flags", 20, 8, 15, 0, 16, 2, none},
        CapabilityCase{"filter bits only", 20, 8, 15, filter_bits, 16, 2, none},
        CapabilityCase{"target only", 20, 8, 15, T_, 16, 2, none},
        CapabilityCase{"limits reversed", 8, 20, 15, U_ | L_ | T_, 16, 2, none},
        CapabilityCase{"limits equal", 8, 8, 8, U_ | L_ | T_, 8, 2, none},
        CapabilityCase{"s zero", 20, 8, 15, U_ | L_ | T_, 16, 0, none},
        CapabilityCase{"s negative", 20, 8, 15, U_ | L_ | T_, 16, -2, none},
        CapabilityCase{"s NaN", 20, 8, 15, U_ | L_ | T_, 16, nan, none},
        CapabilityCase{"s infinite", 20, 8, 15, U_ | L_ | T_, 16, inf, none},
        CapabilityCase{"m NaN", 20, 8, 15, U_ | L_ | T_, nan, 2, none},
        CapabilityCase{"m infinite", 20, 8, 15, U_ | L_ | T_, -inf, 2, none},
        CapabilityCase{"upper limit NaN", nan, 8, 15, U_ | L_ | T_, 16, 2, none},
        CapabilityCase{"target infinite", 20, 8, inf, U_ | L_ | T_, 16, 2, none}));

// NIST/SEMATECH e-Handbook of Statistical Methods, 6.1.6: U 20, L 8, m 16,
// s 2, with the figures as printed there (four decimals).
TEST(CapabilityIndicesReference, NistHandbookExample)
{
    // T is passed as 0 but its bit is not set, so the 0 is not taken as a target.
    constexpr int32_t both = U_ | L_;
    // 5e-5 is half a unit of the fourth decimal, the most that rounding can move a printed figure:
    // 2/3 differs from 0.6667 by about 3.3e-5.
    EXPECT_NEAR(ComputeCapabilityIndexA(20, 8, 0, both, 16, 2), 1.0, 5e-5) << "Cp";
    EXPECT_NEAR(ComputeCapabilityIndexC(20, 8, 0, both, 16, 2), 0.6667, 5e-5) << "Cpu";
    EXPECT_NEAR(ComputeCapabilityIndexD(20, 8, 0, both, 16, 2), 1.3333, 5e-5) << "Cpl";
    // Cpk has to repeat the Cpu figure, because the mean 16 lies nearer to U than to L.
    EXPECT_NEAR(ComputeCapabilityIndexB(20, 8, 0, both, 16, 2), 0.6667, 5e-5) << "Cpk";
}

} // namespace
