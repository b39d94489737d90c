// The rules that read a control chart's points as signals of a process out
// of control, each by its number in its set: the Western Electric rules 1 to
// 4 (Western Electric, Statistical Quality Control Handbook, 1956) and the
// Nelson rules 1 to 8 (L. S. Nelson, Journal of Quality Technology 16,
// 1984). Their zones lie 1, 2 and 3 sigma of the point from the centre
// line, sigma being the chart's own estimate for that point.
//
// How the rules read their edge cases:
// - Points without a result are passed over: they neither end nor extend a
//   pattern.
// - A point exactly on a limit or a zone's edge is not beyond it, nor is it
//   within the zone inside it: a point on an edge never makes a rule fire.
// - A point on the centre line ends a run on one side and starts none.
// - Equal neighbours end a trend of increases or decreases, and an
//   alternation; the second of them may start the next one.
// - "2 of 3 beyond 2 sigma" counts points beyond 3 sigma too, and so for
//   "4 of 5 beyond 1 sigma"; the point that signals is itself one of them.
// - "8 beyond 1 sigma" (Nelson 8) needs points on both sides among them.
// - Every point from the one that completes a pattern on signals while the
//   pattern holds; a point names every rule that it breaks.
#ifndef ZEPTREND_SPC_RUN_RULES_H
#define ZEPTREND_SPC_RUN_RULES_H

#include <cstdint>
#include <string>
#include <vector>

namespace zeptrend::spc {

enum class RuleFamily { western_electric, nelson };

struct RuleSet {
    RuleFamily family = RuleFamily::western_electric;
    std::uint32_t numbers = 0; // bit k: rule k of the family
    bool has(int rule) const { return (numbers >> rule & 1U) != 0; }
};

// Rule 1 (a point beyond 3 sigma) and rule 4 (8 in a row on one side) of
// the Western Electric rules: the signals that charts had before rule sets
// could be chosen.
RuleSet default_rules();

// Rule 1 alone: a point beyond a limit.
RuleSet beyond_limits_rule();

// "we" (Western Electric 1 to 4), "nelson" (Nelson 1 to 8), or a list of
// Nelson rule numbers "1,2,5"; UsageError for anything else.
RuleSet rule_set_named(const std::string &text);

// "Western Electric", "Nelson".
const char *family_name(RuleFamily family);

// One point of a chart as the rules read it.
struct ZonedPoint {
    bool present = false;
    double value = 0.0;
    double centre = 0.0;
    double sigma = 0.0; // of the point: the zones' width
    double lower = 0.0; // its control limits
    double upper = 0.0;
};

// The rules of `rules` that each point breaks, in ascending order.
std::vector<std::vector<int>> rule_signals(const std::vector<ZonedPoint> &points,
                                           const RuleSet &rules);

} // namespace zeptrend::spc

#endif
