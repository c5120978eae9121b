/*
 * Checks Format against tables of a format, its arguments and the exact text expected. One table
 * covers the placeholder kinds with their width, precision and argument index, one the rounding of
 * decimal halves, and one the calls that must end in a FormatError.
 */
#include "text/format.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/errors.h"

namespace quorrin {
namespace {

struct FormatCase {
  const char* format;
  std::vector<FormatArg> args;
  // Left empty and not read where the call is expected to throw.
  const char* expected;
};

// An index also moves the place from which the next plain placeholder reads: in "%1:s %s" the
// first takes argument 1, "b", and the second argument 2, "c". A "*" takes the width from the
// argument before the value, so {4, 7} gives 7 in four columns. Precision pads a whole number with
// zeros behind its sign (-12 at .3 is "-012") but cuts a text short. Arguments left over are
// ignored.
TEST(FormatTest, placeholdersFormatTheirArguments) {
  const std::vector<FormatCase> cases = {
      {"%0.3d", {12}, "012"},
      {"%0.5d", {123}, "00123"},
      {"%.3d", {-12}, "-012"},
      {"%5d|", {12}, "   12|"},
      {"%-5d|", {12}, "12   |"},
      {"%D", {5}, "5"},
      {"%x", {255}, "FF"},
      {"%.4x", {255}, "00FF"},
      {"%u", {-1}, "4294967295"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%s and %s", {"a", "b"}, "a and b"},
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"%1:s %s", {"a", "b", "c"}, "b c"},
      {"%.2s", {"abc"}, "ab"},
      {"%5s|%-3s|", {"ab", "c"}, "   ab|c  |"},
      {"%*d", {4, 7}, "   7"},
      {"%%d", {}, "%d"},
      {"%d%%", {3}, "3%"},
      {"%f", {1.5}, "1.50"},
      {"%.0f", {-0.4}, "-0"},
      {"%e", {1.5}, "1.50000000000000E+000"},
      {"%.3e", {-12345.0}, "-1.23E+004"},
      {"%g", {1e20}, "1E20"},
      {"%g", {0.5}, "0.5"},
      {"%.3g", {2.0 / 3}, "0.667"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {-999.0}, "-999"},
      {"%m", {1234.5}, "$1,234.50"},
      {"%m", {-2.0}, "-$2.00"},
      {"sound\\speech\\%0.5d", {123}, "sound\\speech\\00123"},
      {"Node %0.3d: %d / %d options were displayed. %d options blocked out.",
       {12, 0, 0, 0},
       "Node 012: 0 / 0 options were displayed. 0 options blocked out."},
      {"no placeholders", {1, "extra"}, "no placeholders"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.format, c.args), c.expected) << c.format;
}

// For %e the precision counts all the digits, not those after the point: 1.2345 at .4 is
// "1.235E+000". A carry can raise the exponent, as when -9.95 at .2 becomes "-1.0E+001". A
// negative value rounded to nothing keeps its sign, "-0.00".
TEST(FormatTest, decimalHalvesRoundAwayFromZeroAsTheyAreWritten) {
  // 2.675 and 1.2345 lie just below their halves as doubles, 0.125 and 2.25
  // exactly on them; all round as the decimal text reads.
  const std::vector<FormatCase> cases = {
      {"%.0f", {2.5}, "3"},
      {"%.0f", {3.5}, "4"},
      {"%.0f", {0.5}, "1"},
      {"%.0f", {-2.5}, "-3"},
      {"%.0f", {2.4999}, "2"},
      {"%.2f", {0.125}, "0.13"},
      {"%.1f", {2.25}, "2.3"},
      {"%.2f", {2.675}, "2.68"},
      {"%.2f", {-2.675}, "-2.68"},
      {"%.1f", {9.95}, "10.0"},
      {"%.2f", {0.005}, "0.01"},
      {"%.2f", {0.0049}, "0.00"},
      {"%.2f", {-0.001}, "-0.00"},
      {"%.3f", {1e-10}, "0.000"},
      {"%f", {1e20}, "100000000000000000000.00"},
      {"%.1n", {1234.25}, "1,234.3"},
      {"%.0n", {999.5}, "1,000"},
      {"%.0n", {-2.5}, "-3"},
      {"%.2m", {0.125}, "$0.13"},
      {"%.2m", {-2.675}, "-$2.68"},
      {"%.0m", {1234.5}, "$1,235"},
      {"%.4e", {1.2345}, "1.235E+000"},
      {"%.2e", {-9.95}, "-1.0E+001"},
      {"%e", {0.0}, "0.00000000000000E+000"},
      {"%.3g", {2.675}, "2.68"},
      {"%.1g", {0.25}, "0.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.format, c.args), c.expected) << c.format;
}

// Kinds are not converted into each other: %f refuses the whole number 5 just as %d refuses 1.5.
// The other cases run out of arguments, use an unknown letter, end inside a placeholder or give
// "*" a text for its width.
TEST(FormatTest, aPlaceholderThatDoesNotFitItsArgumentIsAFormatError) {
  const std::vector<FormatCase> cases = {
      {"%s", {5}, ""},    {"%d", {"x"}, ""}, {"%d", {1.5}, ""},  {"%f", {5}, ""}, {"%d", {}, ""},
      {"%d %d", {1}, ""}, {"%q", {1}, ""},   {"abc %", {1}, ""}, {"%5", {1}, ""}, {"%*d", {"x", 1}, ""},
  };
  for (const auto& c : cases) EXPECT_THROW(Format(c.format, c.args), FormatError) << c.format;
}

}  // namespace
}  // namespace quorrin
