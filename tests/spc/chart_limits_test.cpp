/*
 * Checks control charts, their limits and their run-rule signals against figures that R computed
 * and stored in a text file. Helpers look up a named column, rebuild chart input from it, and
 * compare the resulting bands element by element. The column names are put together from a data
 * set, a chart and a suffix, so the prefixes passed around here must match the names in that file.
 * NaN in a column marks a missing figure and becomes an empty optional on the way into a chart.
 * Later tests give centre and sigma from outside, first against R and then as an exact round trip
 * from a baseline.
 */
#include "chart_limits.h"
#include "figure_file.h"
#include "run_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace zeptrend::spc {
namespace {

using testing::agrees;

// R's figures by the textbook formulas on real data (data/chart_figures.R).
const testing::Figures &figures()
{
    // Read once, on first use, and kept for the whole run, so the references that figure hands out
    // stay valid.
    static const testing::Figures read = testing::read_figures(SPC_DATA "/chart_figures.txt");
    return read;
}

// Throws on an unknown name, so a misspelt prefix fails the test instead of comparing against an
// empty column.
const std::vector<double> &figure(const std::string &name)
{
    const auto found = figures().find(name);
    if (found == figures().end()) {
        throw std::runtime_error("no figure " + name);
    }
    return found->second;
}

std::optional<double> value_of(double x)
{
    return std::isnan(x) ? std::nullopt : std::optional<double>(x);
}

// The reverse of value_of: an absent value becomes NaN again and can be set beside R's column,
// where a missing figure is NaN too.
double nan_unless(const std::optional<double> &x) { return x ? *x : std::nan(""); }

// Rebuilds subgroup statistics from the columns _n, _mean, _range and _sd, with the count deciding
// which of them are read.
std::vector<SubgroupStatistics> subgroups_of(const std::string &name)
{
    const auto &n = figure(name + "_n");
    std::vector<SubgroupStatistics> subgroups;
    for (std::size_t i = 0; i < n.size(); ++i) {
        SubgroupStatistics s;
        // A count of 0 stays in the list as an absent subgroup, which keeps positions in step with
        // R's columns.
        s.present = n[i] > 0;
        s.n = static_cast<std::int64_t>(n[i]);
        s.mean = s.present ? figure(name + "_mean")[i] : 0.0;
        // One value has no spread: a count of 1 is present with its mean, but its range and
        // standard deviation are left at 0 and R's columns are not consulted.
        s.range = s.n >= 2 ? figure(name + "_range")[i] : 0.0;
        s.sd = s.n >= 2 ? figure(name + "_sd")[i] : 0.0;
        subgroups.push_back(s);
    }
    return subgroups;
}

// Every point's limits against R's, per point; a limit that R has as one
// number holds for every point.
void expect_limits(const std::vector<ControlBand> &bands, const std::string &prefix,
                   double ControlBand::*field, const std::string &suffix,
                   const std::vector<bool> &formed = {})
{
    const auto &expected = figure(prefix + suffix);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        // An empty `formed` compares every element; otherwise it must run parallel to the bands,
        // and elements marked false are passed over.
        if (!formed.empty() && !formed[i]) {
            continue;
        }
        const double want = expected.size() == 1 ? expected[0] : expected[i];
        EXPECT_TRUE(agrees(bands[i].*field, want)) << prefix << suffix << " of element " << i + 1
                                                   << ": " << bands[i].*field << " vs " << want;
    }
}

// Compares sigma, centre and both bands of a chart with the columns under one prefix. Location
// limits are checked for all elements, dispersion limits just where the element has a dispersion
// of its own.
void expect_paired(const PairedChart &chart, const std::string &prefix)
{
    EXPECT_TRUE(agrees(chart.sigma, figure(prefix + "_sigma")[0])) << prefix;
    EXPECT_TRUE(agrees(chart.centre, figure(prefix + "_centre")[0])) << prefix;
    expect_limits(chart.location, prefix, &ControlBand::lower, "_location_lcl");
    expect_limits(chart.location, prefix, &ControlBand::upper, "_location_ucl");
    std::vector<bool> formed;
    for (const auto &d : chart.dispersion) {
        formed.push_back(d.has_value());
    }
    expect_limits(chart.dispersion_limits, prefix, &ControlBand::centre, "_cl", formed);
    expect_limits(chart.dispersion_limits, prefix, &ControlBand::lower, "_lcl", formed);
    expect_limits(chart.dispersion_limits, prefix, &ControlBand::upper, "_ucl", formed);
}

TEST(PairedCharts, XbarRAndXbarSAgreeWithR)
{
    // Montgomery's piston rings (counts of 5), airquality's Ozone in runs of
    // 5 days (counts 0 to 5), ToothGrowth's 6 groups of 10 with limits from
    // the first 4.
    for (const char *name : {"piston", "ozone"}) {
        // An empty baseline takes the whole series. The same subgroups go through both charts, and
        // the suffix _r or _s picks the matching columns.
        expect_paired(xbar_r_chart(subgroups_of(name), {}), std::string(name) + "_r");
        expect_paired(xbar_s_chart(subgroups_of(name), {}), std::string(name) + "_s");
    }
    // Baseline positions count from 0 and include both ends, so {0, 3} is the first 4 groups.
    expect_paired(xbar_r_chart(subgroups_of("tooth"), {0, 3}), "tooth_r");
    expect_paired(xbar_s_chart(subgroups_of("tooth"), {0, 3}), "tooth_s");
    const PairedChart ozone = xbar_r_chart(subgroups_of("ozone"), {});
    // expect_paired looks at limits and not at the plotted ranges, so these are compared here,
    // gaps included.
    for (std::size_t i = 0; i < ozone.dispersion.size(); ++i) {
        EXPECT_TRUE(agrees(nan_unless(ozone.dispersion[i]), figure("ozone_range")[i])) << i;
    }
}

// The book's own figures (Montgomery, Example 6.1 and 6.3): R-bar 0.023 and
// S-bar 0.0094 give the R chart 0 to 0.049 and the S chart 0 to 0.0196.
TEST(PairedCharts, PistonRingsAsPrinted)
{
    const PairedChart r = xbar_r_chart(subgroups_of("piston"), {});
    // The tolerances here are half a unit of the last printed digit: 0.0005 for 0.023 and 0.00005
    // for 0.0094.
    EXPECT_NEAR(r.dispersion_limits[0].centre, 0.023, 0.0005);
    EXPECT_NEAR(r.dispersion_limits[0].upper, 0.049, 0.0005);
    // For subgroups of 5, three sigma below the mean range would be negative, so the lower limit
    // is cut off at exactly 0.
    EXPECT_EQ(r.dispersion_limits[0].lower, 0.0);
    const PairedChart s = xbar_s_chart(subgroups_of("piston"), {});
    EXPECT_NEAR(s.dispersion_limits[0].centre, 0.0094, 0.00005);
    EXPECT_NEAR(s.dispersion_limits[0].upper, 0.0196, 0.00005);
}

// Missing figures stay in the list as empty optionals, so that index i still means the same
// element as in R's column.
std::vector<std::optional<double>> values_of(const std::string &name)
{
    std::vector<std::optional<double>> values;
    for (const double x : figure(name)) {
        values.push_back(value_of(x));
    }
    return values;
}

TEST(PairedCharts, IndividualsAndMovingRangeAgreeWithR)
{
    const auto nile = values_of("nile_values");
    // The second baseline, {0, 27}, covers 28 years, 1871 to 1898, and gives that prefix its name.
    for (const auto &[prefix, baseline] :
         {std::pair<std::string, Baseline>{"nile_all", {}}, {"nile_1898", {0, 27}}}) {
        const PairedChart chart = individuals_mr_chart(nile, baseline);
        EXPECT_TRUE(agrees(chart.sigma, figure(prefix + "_sigma")[0])) << prefix;
        EXPECT_TRUE(agrees(chart.centre, figure(prefix + "_centre")[0])) << prefix;
        // Ties the limits to the chart's own centre and sigma at a single point, the one at index
        // 50.
        EXPECT_TRUE(agrees(chart.location[50].upper, chart.centre + 3.0 * chart.sigma));
        for (std::size_t i = 0; i < nile.size(); ++i) {
            // Starts at index 0 on purpose: the first element has no predecessor and so no moving
            // range, which R's column must show as well.
            EXPECT_TRUE(agrees(nan_unless(chart.dispersion[i]), figure(prefix + "_mr")[i])) << i;
        }
        // Leaves out the first element, which has no moving range. The copy is one shorter, so R's
        // limit has to be a single number or a column that also starts at the second element, and
        // a failure message counts from there.
        expect_limits({chart.dispersion_limits.begin() + 1, chart.dispersion_limits.end()}, prefix,
                      &ControlBand::upper, "_mr_ucl");
        expect_limits({chart.dispersion_limits.begin() + 1, chart.dispersion_limits.end()}, prefix,
                      &ControlBand::centre, "_mr_cl");
    }
}

TEST(TimeWeightedCharts, EwmaAndCusumAgreeWithR)
{
    // The Nile about the mean of 1871 to 1898, sigma from its moving ranges.
    const auto nile = values_of("nile_values");
    const double centre = figure("nile_1898_centre")[0];
    const double sigma = figure("nile_1898_sigma")[0];
    // Individual values share one sigma, but the chart takes one per point because subgroup means
    // of different counts need it, as with the ozone data below.
    const std::vector<double> point_sigma(nile.size(), sigma);
    // A smoothing weight of 0.2 with limits 3 sigma of the smoothed value from the centre.
    const EwmaChart ewma = ewma_chart(nile, point_sigma, centre, 0.2, 3.0);
    const std::vector<double> &z = figure("nile_ewma");
    for (std::size_t i = 0; i < nile.size(); ++i) {
        // Dereferenced without a test because the Nile series has no gaps.
        EXPECT_TRUE(agrees(*ewma.ewma[i], z[i])) << i;
    }
    expect_limits(ewma.limits, "nile_ewma", &ControlBand::lower, "_lcl");
    expect_limits(ewma.limits, "nile_ewma", &ControlBand::upper, "_ucl");

    // The sums are differences of flows near 1000: agreement to 1e-12 of that.
    const auto cusum = cusum_chart(nile, point_sigma, centre, 0.5, 5.0);
    for (std::size_t i = 0; i < nile.size(); ++i) {
        // An absolute tolerance, because the sums fall back to 0 and a relative one would demand
        // too much of values close to it.
        EXPECT_NEAR(cusum[i]->upper, figure("nile_cusum_upper")[i], 1e-9) << i;
        EXPECT_NEAR(cusum[i]->lower, figure("nile_cusum_lower")[i], 1e-9) << i;
        EXPECT_TRUE(agrees(cusum[i]->h, figure("nile_cusum_h")[0])) << i;
        EXPECT_EQ(cusum[i]->signal, figure("nile_cusum_signal")[i] == 1.0) << i;
    }

    // Ozone's 5-day means, whose counts differ, some without a value: the
    // variance of z summed term by term in R.
    const auto subgroups = subgroups_of("ozone");
    // Sets up means with gaps and a sigma for each: a mean of 4 values has half the sigma of a
    // single one.
    std::vector<std::optional<double>> means;
    std::vector<double> mean_sigma;
    const double s = figure("ozone_ewma_sigma")[0];
    for (const auto &g : subgroups) {
        means.push_back(g.present ? std::optional<double>(g.mean) : std::nullopt);
        // The floor of 1 keeps an empty subgroup from dividing by 0; it has no mean to go with the
        // result.
        mean_sigma.push_back(s / std::sqrt(static_cast<double>(std::max<std::int64_t>(g.n, 1))));
    }
    const EwmaChart varying =
        ewma_chart(means, mean_sigma, figure("ozone_ewma_centre")[0], 0.2, 3.0);
    for (std::size_t i = 0; i < means.size(); ++i) {
        // The smoothed values are compared at every position, gaps included, but the limits below
        // just where a mean exists.
        EXPECT_TRUE(agrees(nan_unless(varying.ewma[i]), figure("ozone_ewma")[i])) << i;
        if (means[i]) {
            EXPECT_TRUE(agrees(varying.limits[i].lower, figure("ozone_ewma_lcl")[i])) << i;
            EXPECT_TRUE(agrees(varying.limits[i].upper, figure("ozone_ewma_ucl")[i])) << i;
        }
    }
}

// The esophageal cancer cases of each group, counted among its subjects or
// among its controls.
std::vector<AttributeCount> esoph_cases_among(const std::string &sizes)
{
    const auto &cases = figure("esoph_cases");
    std::vector<AttributeCount> counts;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each count is marked present and carries its number of cases and the size they are
        // counted against.
        counts.push_back({true, cases[i], figure(sizes)[i]});
    }
    return counts;
}

TEST(AttributeCharts, PNpCAndUAgreeWithR)
{
    const std::vector<AttributeCount> subjects = esoph_cases_among("esoph_subjects");
    // Cases are not a part of the controls, so their ratio can exceed 1. That suits the u chart,
    // while p and np need the subjects, who include the cases.
    const std::vector<AttributeCount> controls = esoph_cases_among("esoph_controls");
    const AttributeChart p = p_chart(subjects, {});
    EXPECT_TRUE(agrees(p.centre, figure("esoph_p_centre")[0]));
    expect_limits(p.limits, "esoph_p", &ControlBand::lower, "_lcl");
    expect_limits(p.limits, "esoph_p", &ControlBand::upper, "_ucl");
    const AttributeChart np = np_chart(subjects, {});
    expect_limits(np.limits, "esoph_np", &ControlBand::lower, "_lcl");
    expect_limits(np.limits, "esoph_np", &ControlBand::upper, "_ucl");
    const AttributeChart u = u_chart(controls, {});
    EXPECT_TRUE(agrees(u.centre, figure("esoph_u_centre")[0]));
    // A group without controls has no rate, so its limits are left out of the comparison.
    std::vector<bool> inspected;
    for (const auto &v : u.values) {
        inspected.push_back(v.has_value());
    }
    expect_limits(u.limits, "esoph_u", &ControlBand::lower, "_lcl", inspected);
    expect_limits(u.limits, "esoph_u", &ControlBand::upper, "_ucl", inspected);
    // Also checks where the gaps lie: without this, a chart that wrongly dropped a value would
    // just have its limits skipped above.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_EQ(u.values[i].has_value(), !std::isnan(figure("esoph_u_lcl")[i])) << i;
    }

    std::vector<AttributeCount> found;
    for (const double c : figure("discoveries")) {
        // Each year counts as one unit of inspection, which makes the plain count the plotted
        // value.
        found.push_back({true, c, 1.0});
    }
    // Limits come from the first 50 years but are checked for the whole series.
    const AttributeChart c = c_chart(found, {0, 49});
    EXPECT_TRUE(agrees(c.centre, figure("discoveries_c_centre")[0]));
    expect_limits(c.limits, "discoveries_c", &ControlBand::lower, "_lcl");
    expect_limits(c.limits, "discoveries_c", &ControlBand::upper, "_ucl");
}

// The rules of `rules` that each point breaks about its band, as the chart
// reads them.
std::vector<std::vector<int>> signals_of(const std::vector<std::optional<double>> &values,
                                         const std::vector<ControlBand> &bands,
                                         const RuleSet &rules)
{
    std::vector<ZonedPoint> points;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const ControlBand &b = bands[i];
        // An absent value passes 0.0 as a filler, and the flag in front of it tells the rules that
        // there is no point. Each point brings its own centre, sigma and limits, since these vary
        // with the count.
        points.push_back(
            {values[i].has_value(), values[i].value_or(0.0), b.centre, b.sigma, b.lower, b.upper});
    }
    return rule_signals(points, rules);
}

// Whether each point breaks `rule` as R's flags say: 1 it does, 0 it does
// not, NA it has no point (and breaks none).
void expect_flags(const std::vector<std::vector<int>> &signals, int rule, const std::string &name)
{
    const auto &expected = figure(name);
    ASSERT_EQ(signals.size(), expected.size()) << name;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        const auto &s = signals[i];
        // A missing point must break no rule at all, not merely be free of the rule asked about.
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(s.empty()) << name << " of element " << i + 1;
            continue;
        }
        // Compares membership with the flag both ways, so a signal too many fails like a signal
        // too few.
        EXPECT_EQ(std::find(s.begin(), s.end(), rule) != s.end(), expected[i] == 1.0)
            << name << " of element " << i + 1;
    }
}

std::vector<bool> formed_of(const std::vector<std::optional<double>> &values)
{
    std::vector<bool> formed;
    for (const auto &v : values) {
        formed.push_back(v.has_value());
    }
    return formed;
}

// Leaves absent subgroups empty, because the 0.0 that subgroups_of stores as their mean would
// otherwise read as a point far below the limits.
std::vector<std::optional<double>> means_of(const std::vector<SubgroupStatistics> &subgroups)
{
    std::vector<std::optional<double>> means;
    for (const SubgroupStatistics &s : subgroups) {
        means.push_back(s.present ? std::optional<double>(s.mean) : std::nullopt);
    }
    return means;
}

// Limits kept from an earlier baseline: the centre and sigma given, the
// elements' own (and the baseline passed beside them) ignored. Against R's
// "standard given" limits, and the points beyond them and in runs of 8
// (the default rules, 1 and 4) against R's flags.
TEST(KnownParameters, PairedChartsApplyTheGivenCentreAndSigmaUnchanged)
{
    const auto ozone = subgroups_of("ozone");
    const KnownParameters known{40.0, 20.0};
    // Both chart functions share this signature. A call through a pointer cannot use default
    // arguments, so the baseline and the known parameters are written out.
    const struct {
        const char *chart;
        PairedChart (*form)(const std::vector<SubgroupStatistics> &, const Baseline &,
                            const std::optional<KnownParameters> &);
    } charts[] = {{"r", xbar_r_chart}, {"s", xbar_s_chart}};
    for (const auto &c : charts) {
        const std::string prefix = std::string("ozone_known_") + c.chart;
        // The baseline {0, 3} is passed on purpose: if it had any effect, centre and sigma would
        // differ from 40 and 20.
        const PairedChart chart = c.form(ozone, {0, 3}, known);
        EXPECT_EQ(chart.centre, 40.0) << prefix;
        EXPECT_EQ(chart.sigma, 20.0) << prefix;
        // Both charts share the prefix without _r or _s, because with sigma given the location
        // limits depend on centre, sigma and count and no longer on how the spread is measured.
        expect_limits(chart.location, "ozone_known", &ControlBand::lower, "_location_lcl");
        expect_limits(chart.location, "ozone_known", &ControlBand::upper, "_location_ucl");
        const std::vector<bool> formed = formed_of(chart.dispersion);
        expect_limits(chart.dispersion_limits, prefix, &ControlBand::centre, "_cl", formed);
        expect_limits(chart.dispersion_limits, prefix, &ControlBand::lower, "_lcl", formed);
        expect_limits(chart.dispersion_limits, prefix, &ControlBand::upper, "_ucl", formed);
        const auto location = signals_of(means_of(ozone), chart.location, default_rules());
        expect_flags(location, 1, "ozone_known_location_beyond");
        expect_flags(location, 4, "ozone_known_location_run_of_8");
        // The dispersion chart is read for points beyond its limits alone, not for runs.
        expect_flags(signals_of(chart.dispersion, chart.dispersion_limits, beyond_limits_rule()), 1,
                     prefix + "_beyond");
    }

    const auto nile = values_of("nile_values");
    const PairedChart individuals = individuals_mr_chart(nile, {0, 27}, KnownParameters{1100, 100});
    EXPECT_EQ(individuals.centre, 1100.0);
    EXPECT_EQ(individuals.sigma, 100.0);
    expect_limits(individuals.location, "nile_known", &ControlBand::lower, "_lcl");
    expect_limits(individuals.location, "nile_known", &ControlBand::upper, "_ucl");
    // Masks the first element instead of cutting it off, so positions stay in step with R's
    // columns.
    const std::vector<bool> ranged = formed_of(individuals.dispersion);
    expect_limits(individuals.dispersion_limits, "nile_known_mr", &ControlBand::centre, "_cl",
                  ranged);
    expect_limits(individuals.dispersion_limits, "nile_known_mr", &ControlBand::upper, "_ucl",
                  ranged);
    const auto values = signals_of(nile, individuals.location, default_rules());
    expect_flags(values, 1, "nile_known_beyond");
    expect_flags(values, 4, "nile_known_run_of_8");
    expect_flags(
        signals_of(individuals.dispersion, individuals.dispersion_limits, beyond_limits_rule()), 1,
        "nile_known_mr_beyond");
}

// Runs the four attribute charts with a given centre and a baseline {0, 9} that must have no
// effect. Sigma is passed as 0 because the spread of counts follows from the centre and the size
// of each element.
TEST(KnownParameters, AttributeChartsApplyTheGivenCentreUnchanged)
{
    const std::vector<AttributeCount> subjects = esoph_cases_among("esoph_subjects");
    const std::vector<AttributeCount> controls = esoph_cases_among("esoph_controls");
    std::vector<AttributeCount> found;
    for (const double c : figure("discoveries")) {
        found.push_back({true, c, 1.0});
    }
    // The np chart also takes and reports its centre as a proportion, 0.2, although it plots
    // counts.
    const struct {
        const char *prefix;
        AttributeChart chart;
        double centre;
    } charts[] = {
        {"esoph_known_p", p_chart(subjects, {0, 9}, KnownParameters{0.2, 0.0}), 0.2},
        {"esoph_known_np", np_chart(subjects, {0, 9}, KnownParameters{0.2, 0.0}), 0.2},
        {"esoph_known_u", u_chart(controls, {0, 9}, KnownParameters{0.5, 0.0}), 0.5},
        {"discoveries_known_c", c_chart(found, {0, 9}, KnownParameters{2.5, 0.0}), 2.5},
    };
    for (const auto &c : charts) {
        EXPECT_EQ(c.chart.centre, c.centre) << c.prefix;
        const std::vector<bool> inspected = formed_of(c.chart.values);
        expect_limits(c.chart.limits, c.prefix, &ControlBand::lower, "_lcl", inspected);
        expect_limits(c.chart.limits, c.prefix, &ControlBand::upper, "_ucl", inspected);
        expect_flags(signals_of(c.chart.values, c.chart.limits, beyond_limits_rule()), 1,
                     std::string(c.prefix) + "_beyond");
    }
    // Element 1 of the table is the np chart. Its band's centre is the size times the proportion,
    // for example 2 for 10 subjects at 0.2, so it varies by element and is compared separately.
    expect_limits(charts[1].chart.limits, "esoph_known_np", &ControlBand::centre, "_cl");
}

// Limits kept from a baseline and given back as known parameters are the
// baseline's limits, to the last bit, for every element.
TEST(KnownParameters, KeptFromABaselineTheyGiveItsLimitsExactly)
{
    // Uses exact equality and no tolerance, so the charts must follow the same arithmetic whether
    // centre and sigma are estimated or given. A NaN on both sides would fail, as NaN equals
    // nothing.
    const auto expect_same = [](const std::vector<ControlBand> &kept,
                                const std::vector<ControlBand> &baseline, const char *chart) {
        // Stops this comparison before a shorter vector is read past its end; the test itself goes
        // on.
        ASSERT_EQ(kept.size(), baseline.size()) << chart;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].centre, baseline[i].centre) << chart << " element " << i + 1;
            EXPECT_EQ(kept[i].lower, baseline[i].lower) << chart << " element " << i + 1;
            EXPECT_EQ(kept[i].upper, baseline[i].upper) << chart << " element " << i + 1;
            EXPECT_EQ(kept[i].sigma, baseline[i].sigma) << chart << " element " << i + 1;
        }
    };
    const auto tooth = subgroups_of("tooth");
    for (const auto form : {xbar_r_chart, xbar_s_chart}) {
        const PairedChart first = form(tooth, {0, 3}, std::nullopt);
        // Feeds the estimated centre and sigma back with an empty baseline. If the chart estimated
        // from the data again, all 6 groups would count instead of the first 4 and the limits
        // would move.
        const PairedChart kept = form(tooth, {}, KnownParameters{first.centre, first.sigma});
        expect_same(kept.location, first.location, "X-bar");
        expect_same(kept.dispersion_limits, first.dispersion_limits, "dispersion");
    }
    const auto nile = values_of("nile_values");
    const PairedChart first = individuals_mr_chart(nile, {0, 27});
    const PairedChart kept =
        individuals_mr_chart(nile, {}, KnownParameters{first.centre, first.sigma});
    expect_same(kept.location, first.location, "individuals");
    expect_same(kept.dispersion_limits, first.dispersion_limits, "moving range");

    std::vector<AttributeCount> subjects;
    for (std::size_t i = 0; i < figure("esoph_cases").size(); ++i) {
        subjects.push_back({true, figure("esoph_cases")[i], figure("esoph_subjects")[i]});
    }
    // The same counts go through all four charts, even where another chart would suit them better,
    // because what is tested is the round trip from centre to limits.
    for (const auto form : {p_chart, np_chart, c_chart, u_chart}) {
        const AttributeChart baseline = form(subjects, {0, 29}, std::nullopt);
        // The centre alone is carried over, so it must be in the unit the chart takes back, for np
        // a proportion and not a count.
        expect_same(form(subjects, {}, KnownParameters{baseline.centre, 0.0}).limits,
                    baseline.limits, "attribute");
    }
}

} // namespace
} // namespace zeptrend::spc
