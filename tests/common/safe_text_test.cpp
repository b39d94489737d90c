/*
 * Pins the exact output of three text functions: valid_utf8 puts a replacement character where
 * bytes form no acceptable character, printable turns control characters into visible escapes, and
 * excerpt shortens long text without splitting a character.
 */
#include "safe_text.h"

#include <gtest/gtest.h>

namespace zep_text {
namespace {

const std::string fffd(replacement_character);

TEST(SafeText, ValidUtf8ReplacesWhatIsNoCharacter)
{
    // Malformed input costs one replacement per byte, so the three-byte surrogate gives three. A
    // well-formed noncharacter such as U+FFFE gives one for its whole sequence.
    const struct {
        std::string text;
        std::string valid;
    } cases[] = {
        {"plain ASCII, \t and \n", "plain ASCII, \t and \n"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\xFFz", "a" + fffd + "z"},                     // a byte that begins nothing
        {"\xC3", fffd},                                   // cut short at the end
        {"\xC3(", fffd + "("},                            // no continuation byte
        {"\xC0\xAF", fffd + fffd},                        // overlong '/'
        {"\xED\xA0\x80", fffd + fffd + fffd},             // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // beyond U+10FFFF
        {"\xEF\xBF\xBE|\xEF\xBF\xBF", fffd + "|" + fffd}, // U+FFFE, U+FFFF
        {"\xEF\xB7\x90\xF0\x9F\xBF\xBE", fffd + fffd},    // U+FDD0, U+1FFFE
        {std::string("w\0", 2), std::string("w\0", 2)},   // NUL is a character
    };
    for (const auto &c : cases) {
        EXPECT_EQ(valid_utf8(c.text), c.valid) << c.text;
    }
}

TEST(SafeText, PrintableEscapesControlsAndExcerptCutsAtACharacter)
{
    // The explicit length of 11 keeps the text beyond the embedded NUL.
    const std::string controls("a\0b\x1B[31mc\x7F\\", 11);
    EXPECT_EQ(printable(controls), "a\\x00b\\x1B[31mc\\x7F\\");
    // Backslashes pass through unescaped, so a second pass changes nothing.
    EXPECT_EQ(printable(printable(controls)), printable(controls));
    EXPECT_EQ(printable("\xC2\x9B"
                        "x\xFF"),
              "\\x9Bx" + fffd);
    EXPECT_EQ(excerpt("short"), "short");
    EXPECT_EQ(excerpt(std::string(100, 'x'), 10), "xxxxxxxxxx... (100 bytes)");
    // A limit of 3 falls inside the second two-byte character, so 2 bytes remain; the 6 counts the
    // whole text.
    EXPECT_EQ(excerpt("\xC3\xA9\xC3\xA9\xC3\xA9", 3), "\xC3\xA9... (6 bytes)");
}

} // namespace
} // namespace zep_text
