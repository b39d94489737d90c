/*
 * Walks text one UTF-8 character at a time and rebuilds it from pieces that are fit to write.
 * decode judges the sequence at a position, for_each_character swaps what is refused for U+FFFD,
 * and the public functions differ in what they do with each piece. excerpt shortens the raw bytes
 * first and escapes afterwards, so its limit counts input bytes, not output.
 */
#include "safe_text.h"

#include <cstdint>
#include <cstdio>

namespace zep_text {

namespace {

constexpr char32_t invalid = 0xFFFFFFFF;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of the well-formed sequence at text[at], and its length in
// `length`; `invalid` (length 1) for a byte that begins none.
char32_t decode(std::string_view text, std::size_t at, std::size_t &length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    length = 1;
    if (lead < 0x80) {
        return lead;
    }
    const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (size == 0 || lead > 0xF4 || at + size > text.size()) {
        return invalid;
    }
    // The shift keeps the payload bits of the lead byte: for three bytes the mask is 0x0F, so E2
    // gives 2.
    char32_t code = lead & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!is_continuation(byte)) {
            // The length is still 1 here, so decoding resumes at the very next byte: E2 82 41
            // becomes two replacements and then the letter A.
            return invalid;
        }
        code = (code << 6) | (byte & 0x3F);
    }
    // Indexed by sequence length; C0 80 decodes to 0, below 0x80, and is refused as overlong.
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[size] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return invalid;
    }
    length = size;
    return code;
}

bool is_noncharacter(char32_t code)
{
    // Masking out the lowest bit matches both final code points of a plane, such as 0x1FFFE and
    // 0x1FFFF.
    return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
}

bool is_control(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Calls `emit(code, bytes)` for each character of `text`: the code point and
// its bytes, or U+FFFD and its bytes in place of what valid_utf8 replaces.
template <typename Emit>
void for_each_character(std::string_view text, Emit emit)
{
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        const char32_t code = decode(text, at, length);
        if (code == invalid || is_noncharacter(code)) {
            emit(char32_t{0xFFFD}, replacement_character);
        } else {
            emit(code, text.substr(at, length));
        }
        at += length;
    }
}

} // namespace

std::string valid_utf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for_each_character(text, [&out](char32_t, std::string_view bytes) { out += bytes; });
    return out;
}

std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for_each_character(text, [&out](char32_t code, std::string_view bytes) {
        if (is_control(code)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(code));
            out += escape;
        } else {
            out += bytes;
        }
    });
    return out;
}

std::string excerpt(std::string_view field, std::size_t limit)
{
    if (field.size() <= limit) {
        return printable(field);
    }
    std::size_t cut = limit;
    // Backs up to the start of a character the limit would split: one in bytes 39 to 41 moves a
    // cut at 40 to 39.
    while (cut > 0 && is_continuation(static_cast<unsigned char>(field[cut]))) {
        --cut;
    }
    return printable(field.substr(0, cut)) + "... (" + std::to_string(field.size()) + " bytes)";
}

} // namespace zep_text
