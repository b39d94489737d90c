#include "run_rules.h"

#include "spc_errors.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace zeptrend::spc {

namespace {

constexpr std::uint32_t bit(int rule) { return 1U << rule; }

// +1 above the centre line, -1 below, 0 on it.
int side_of(const ZonedPoint &p) { return p.value > p.centre ? 1 : p.value < p.centre ? -1 : 0; }

// The side on which the point lies more than `k` sigma from the centre line,
// 0 when it does not.
int beyond(const ZonedPoint &p, double k)
{
    return std::fabs(p.value - p.centre) > k * p.sigma ? side_of(p) : 0;
}

bool within_one_sigma(const ZonedPoint &p) { return std::fabs(p.value - p.centre) < p.sigma; }

// The present points, and at each of them the rules it breaks.
class RuleReader {
public:
    explicit RuleReader(const std::vector<ZonedPoint> &points)
    {
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (points[i].present) {
                present_.push_back(&points[i]);
                index_.push_back(i);
            }
        }
    }

    std::size_t size() const { return present_.size(); }
    const ZonedPoint &at(std::size_t k) const { return *present_[k]; }
    std::size_t element(std::size_t k) const { return index_[k]; }

    // Whether at least `needed` of the `window` points up to k (k among
    // them) lie more than `sigmas` sigma from the centre line on the side on
    // which point k does.
    bool many_beyond(std::size_t k, std::size_t window, std::size_t needed, double sigmas) const
    {
        const int side = beyond(at(k), sigmas);
        if (side == 0 || k + 1 < needed) {
            return false;
        }
        std::size_t count = 0;
        for (std::size_t j = k + 1 > window ? k + 1 - window : 0; j <= k; ++j) {
            count += beyond(at(j), sigmas) == side ? 1U : 0U;
        }
        return count >= needed;
    }

    // Whether the `length` points up to k all pass `test`.
    bool all_of_last(std::size_t k, std::size_t length,
                     const std::function<bool(const ZonedPoint &)> &test) const
    {
        if (k + 1 < length) {
            return false;
        }
        for (std::size_t j = k + 1 - length; j <= k; ++j) {
            if (!test(at(j))) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<const ZonedPoint *> present_;
    std::vector<std::size_t> index_;
};

// The length of the pattern that ends at each point, by a step that says
// whether point k extends the pattern ending at k - 1 (0: it starts a new
// one of length `restart`).
std::vector<std::size_t> pattern_lengths(const RuleReader &points,
                                         const std::function<bool(std::size_t)> &extends,
                                         const std::function<std::size_t(std::size_t)> &restart)
{
    std::vector<std::size_t> lengths(points.size(), 0);
    for (std::size_t k = 0; k < points.size(); ++k) {
        lengths[k] = k > 0 && extends(k) ? lengths[k - 1] + 1 : restart(k);
    }
    return lengths;
}

// Points in a row on one side of the centre line.
std::vector<std::size_t> side_runs(const RuleReader &p)
{
    return pattern_lengths(
        p,
        [&p](std::size_t k) {
            return side_of(p.at(k)) != 0 && side_of(p.at(k)) == side_of(p.at(k - 1));
        },
        [&p](std::size_t k) -> std::size_t { return side_of(p.at(k)) != 0 ? 1 : 0; });
}

// +1 where point k lies above point k - 1, -1 below, 0 level with it.
int direction(const RuleReader &p, std::size_t k)
{
    const double step = p.at(k).value - p.at(k - 1).value;
    return step > 0 ? 1 : step < 0 ? -1 : 0;
}

// Points in a row whose steps, each up or down, follow one another as
// `follows` says. A level step ends the pattern; a step that does not
// follow starts the next one with the two points that make it.
std::vector<std::size_t> step_patterns(const RuleReader &p, int follows)
{
    return pattern_lengths(
        p,
        [&p, follows](std::size_t k) {
            return k >= 2 && direction(p, k) != 0 &&
                   direction(p, k) == follows * direction(p, k - 1);
        },
        [&p](std::size_t k) -> std::size_t { return k > 0 && direction(p, k) != 0 ? 2 : 1; });
}

// Points in a row each above (or each below) the one before.
std::vector<std::size_t> trends(const RuleReader &p) { return step_patterns(p, 1); }

// Points in a row alternating up and down.
std::vector<std::size_t> alternations(const RuleReader &p) { return step_patterns(p, -1); }

bool beyond_limit(const ZonedPoint &p) { return p.value > p.upper || p.value < p.lower; }

// Nelson 8: 8 in a row beyond 1 sigma, on both sides.
bool eight_beyond_one_sigma(const RuleReader &p, std::size_t k)
{
    if (!p.all_of_last(k, 8, [](const ZonedPoint &q) { return beyond(q, 1.0) != 0; })) {
        return false;
    }
    bool above = false;
    bool below = false;
    for (std::size_t j = k + 1 - 8; j <= k; ++j) {
        above = above || side_of(p.at(j)) > 0;
        below = below || side_of(p.at(j)) < 0;
    }
    return above && below;
}

} // namespace

RuleSet default_rules() { return {RuleFamily::western_electric, bit(1) | bit(4)}; }

RuleSet beyond_limits_rule() { return {RuleFamily::western_electric, bit(1)}; }

const char *family_name(RuleFamily family)
{
    return family == RuleFamily::nelson ? "Nelson" : "Western Electric";
}

RuleSet rule_set_named(const std::string &text)
{
    if (text == "we") {
        return {RuleFamily::western_electric, bit(1) | bit(2) | bit(3) | bit(4)};
    }
    if (text == "nelson") {
        return {RuleFamily::nelson, 0x1FEU};
    }
    RuleSet rules{RuleFamily::nelson, 0};
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string number = text.substr(at, comma - at);
        if (number.size() != 1 || number[0] < '1' || number[0] > '8') {
            throw UsageError("--rules takes \"we\", \"nelson\" or Nelson rule numbers 1 to 8 "
                             "separated by commas, not \"" +
                             text + "\"");
        }
        rules.numbers |= bit(number[0] - '0');
        at = comma + 1;
    }
    return rules;
}

std::vector<std::vector<int>> rule_signals(const std::vector<ZonedPoint> &points,
                                           const RuleSet &rules)
{
    const RuleReader p(points);
    const std::vector<std::size_t> runs = side_runs(p);
    const std::vector<std::size_t> trend = trends(p);
    const std::vector<std::size_t> alternation = alternations(p);
    const bool nelson = rules.family == RuleFamily::nelson;
    // Each rule of the family: its number and whether point k breaks it.
    struct Rule {
        int number;
        std::function<bool(std::size_t)> broken;
    };
    const auto beyond_3 = [&p](std::size_t k) { return beyond_limit(p.at(k)); };
    const auto two_of_three = [&p](std::size_t k) { return p.many_beyond(k, 3, 2, 2.0); };
    const auto four_of_five = [&p](std::size_t k) { return p.many_beyond(k, 5, 4, 1.0); };
    const std::vector<Rule> family =
        nelson
            ? std::vector<Rule>{{1, beyond_3},
                                {2, [&runs](std::size_t k) { return runs[k] >= 9; }},
                                {3, [&trend](std::size_t k) { return trend[k] >= 6; }},
                                {4, [&alternation](std::size_t k) { return alternation[k] >= 14; }},
                                {5, two_of_three},
                                {6, four_of_five},
                                {7,
                                 [&p](std::size_t k) {
                                     return p.all_of_last(k, 15, within_one_sigma);
                                 }},
                                {8, [&p](std::size_t k) { return eight_beyond_one_sigma(p, k); }}}
            : std::vector<Rule>{{1, beyond_3},
                                {2, two_of_three},
                                {3, four_of_five},
                                {4, [&runs](std::size_t k) { return runs[k] >= 8; }}};
    std::vector<std::vector<int>> signals(points.size());
    for (std::size_t k = 0; k < p.size(); ++k) {
        for (const Rule &rule : family) {
            if (rules.has(rule.number) && rule.broken(k)) {
                signals[p.element(k)].push_back(rule.number);
            }
        }
    }
    return signals;
}

} // namespace zeptrend::spc
