// "Did you mean ...?" for a mistyped name: the known name nearest to it in
// edit distance, ignoring case.
#ifndef ZEPTREND_NAME_SUGGESTION_H
#define ZEPTREND_NAME_SUGGESTION_H

#include <string>
#include <vector>

namespace zeptrend {

// The name of `names` that `word` is closest to, when it takes at most a
// third of the longer one's letters (and at least 2) to turn one into the
// other; "" when none is that close.
std::string closest_name(const std::string &word, const std::vector<std::string> &names);

// " (did you mean \"NAME\"?)" for the closest name, "" when there is none.
std::string did_you_mean(const std::string &word, const std::vector<std::string> &names);

} // namespace zeptrend

#endif
