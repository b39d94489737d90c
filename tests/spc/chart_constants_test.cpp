#include "chart_constants.h"
#include "figure_file.h"
#include "sigma_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace zeptrend::spc {
namespace {

// Montgomery, Introduction to Statistical Quality Control (6th ed., 2009),
// Appendix Table VI, as printed (three decimals).
TEST(ChartConstants, AgreeWithThePrintedTableToItsDigits)
{
    const struct {
        int n;
        double d2, d3, D3, D4, B3, B4;
    } printed[] = {
        {2, 1.128, 0.853, 0, 3.267, 0, 3.267},
        {3, 1.693, 0.888, 0, 2.574, 0, 2.568},
        {4, 2.059, 0.880, 0, 2.282, 0, 2.266},
        {5, 2.326, 0.864, 0, 2.114, 0, 2.089},
        {6, 2.534, 0.848, 0, 2.004, 0.030, 1.970},
        {7, 2.704, 0.833, 0.076, 1.924, 0.118, 1.882},
        {8, 2.847, 0.820, 0.136, 1.864, 0.185, 1.815},
        {9, 2.970, 0.808, 0.184, 1.816, 0.239, 1.761},
        {10, 3.078, 0.797, 0.223, 1.777, 0.284, 1.716},
        {15, 3.472, 0.756, 0.347, 1.653, 0.428, 1.572},
        {20, 3.735, 0.729, 0.415, 1.585, 0.510, 1.490},
        {25, 3.931, 0.708, 0.459, 1.541, 0.565, 1.435},
    };
    // d2 and d3 round to the printed digits. The table forms D3 and D4 from
    // d2 and d3 already rounded (D4(3) = 1 + 3 (0.888 / 1.693) = 2.574
    // where 1 + 3 d3 / d2 = 2.5746), and B3 and B4 likewise from c4: those
    // agree to within one unit of the last digit.
    const double half_unit = 0.0005 + 1e-12;
    const double unit = 0.001 + 1e-12;
    for (const auto &row : printed) {
        EXPECT_NEAR(d2(row.n), row.d2, half_unit) << row.n;
        EXPECT_NEAR(d3(row.n), row.d3, half_unit) << row.n;
        EXPECT_NEAR(D3(row.n), row.D3, unit) << row.n;
        EXPECT_NEAR(D4(row.n), row.D4, unit) << row.n;
        EXPECT_NEAR(B3(row.n), row.B3, unit) << row.n;
        EXPECT_NEAR(B4(row.n), row.B4, unit) << row.n;
    }
}

// mpmath's 30-digit quadrature of the same definitions (chart_constants.py).
TEST(ChartConstants, AgreeWithArbitraryPrecisionQuadrature)
{
    std::ifstream in(SPC_DATA "/chart_constants.txt");
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        int n = 0;
        double expected[7];
        fields >> n;
        for (double &x : expected) {
            fields >> x;
        }
        EXPECT_TRUE(testing::agrees(d2(n), expected[0], 1e-14)) << n;
        EXPECT_TRUE(testing::agrees(d3(n), expected[1], 1e-13)) << n;
        EXPECT_NEAR(D3(n), expected[2], 1e-13) << n;
        EXPECT_TRUE(testing::agrees(D4(n), expected[3], 1e-13)) << n;
        EXPECT_TRUE(testing::agrees(c4(n), expected[4], 1e-14)) << n;
        EXPECT_NEAR(B3(n), expected[5], 1e-13) << n;
        EXPECT_TRUE(testing::agrees(B4(n), expected[6], 1e-13)) << n;
        ++rows;
    }
    EXPECT_GE(rows, 9);
    EXPECT_DOUBLE_EQ(d2(2), 2.0 / std::sqrt(std::acos(-1.0))) << "E|X1 - X2| = 2 / sqrt(pi)";
    EXPECT_THROW(d2(1), std::domain_error);
}

} // namespace
} // namespace zeptrend::spc
