/*
 * Finds the known name nearest to a mistyped one by running a case-blind edit distance over the
 * candidates, and wraps the result as a hint to append to an error message.
 */
#include "name_suggestion.h"

#include <algorithm>
#include <cctype>

namespace zeptrend {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Levenshtein distance of a and b (insertions, deletions, substitutions),
// case ignored, over one row of the table.
std::size_t edit_distance(const std::string &a, const std::string &b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // The row is overwritten in place, so diagonal keeps the previous row's value at j - 1,
        // which the substitution needs.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t substitution =
                diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::string closest_name(const std::string &word, const std::vector<std::string> &names)
{
    std::string closest;
    std::size_t best = 0;
    for (const auto &name : names) {
        const std::size_t distance = edit_distance(word, name);
        // The longer length sets the limit, by integer division: 12 letters allow 4 edits, 8
        // letters still allow 2.
        const std::size_t allowed =
            std::max<std::size_t>(2, std::max(word.size(), name.size()) / 3);
        // The strict comparison keeps the earlier name on a tie; best means nothing until closest
        // is set.
        if (distance <= allowed && (closest.empty() || distance < best)) {
            closest = name;
            best = distance;
        }
    }
    return closest;
}

std::string did_you_mean(const std::string &word, const std::vector<std::string> &names)
{
    const std::string closest = closest_name(word, names);
    return closest.empty() ? "" : " (did you mean \"" + closest + "\"?)";
}

} // namespace zeptrend
