// Text from outside (CSV fields, names in a store, file names) made safe to
// write: valid UTF-8 for every output, and for messages on a terminal no
// control character and no more of a field than a reader needs.
#ifndef ZEP_SAFE_TEXT_H
#define ZEP_SAFE_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace zep_text {

// U+FFFD REPLACEMENT CHARACTER in UTF-8.
inline constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// `text` with every byte that is not part of a well-formed UTF-8 sequence,
// every surrogate and overlong form, and every noncharacter (U+FDD0 to
// U+FDEF, and U+xFFFE and U+xFFFF of every plane) replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

// valid_utf8(text) with the control characters (U+0000 to U+001F, U+007F
// to U+009F) written as \xNN, so that a terminal shows the text and obeys
// nothing in it. Applied twice it changes nothing more, so a message may
// hold printable() parts and be made printable as a whole.
std::string printable(std::string_view text);

// printable() of at most the first `limit` bytes of `field`, cut at a
// character boundary, with "..." and the field's size when it is longer:
// what a message quotes of a field.
std::string excerpt(std::string_view field, std::size_t limit = 40);

} // namespace zep_text

#endif
