/*
 * Checks the conversions between numbers and text, and the decimal rounding beneath them. Whole
 * numbers are read within 32 bits, and decimal numbers by separate rules. Halves of a decimal text
 * round away from zero, while RoundToInt32 takes them to the even neighbour, so the two kinds of
 * rounding must not be swapped.
 */
#include "text/numbers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/errors.h"

namespace quorrin {
namespace {

TEST(NumbersTest, wholeNumbersAreReadLikeThePlatformDoes) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // Hexadecimal may fill all 32 bits, so $FFFFFFFF is -1. The lowest value is written as a
  // subtraction because 2147483648 does not fit a 32-bit int literal.
  const Case good[] = {
      {"12", 12},
      {"  -5", -5},
      {"+7", 7},
      {"007", 7},
      {"$1F", 31},
      {"0x1f", 31},
      {"0X10", 16},
      {"-$10", -16},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"$FFFFFFFF", -1},
  };
  for (const auto& c : good) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;

  // Blanks are accepted in front only: "  -5" is read above, but "12 " is refused, and so is a
  // leading tab.
  const char* bad[] = {"",  " ",   "12 ", "1,000",      "2147483648", "-2147483649", "0x",
                       "$", "abc", "1.5", "$100000000", "- 5",        "\t5",         "5-"};
  for (const char* text : bad) EXPECT_FALSE(TryStrToInt(text).has_value()) << '"' << text << '"';
}

TEST(NumbersTest, aFailedWholeNumberCarriesTheStandardMessage) {
  try {
    StrToInt("12abc");
    FAIL() << "no error";
  } catch (const ConversionError& error) {
    EXPECT_STREQ(error.what(), "'12abc' is not a valid integer value");
  }
}

// What the number is read as is covered above; here, what a refused text is told.
TEST(NumbersTest, aTypedTextThatIsNoWholeNumberIsRefusedNamingTheFieldAndWhatItKeeps) {
  const TypedNumber taken = ReadTypedNumber("$10", "Global Variable 12", "40");
  EXPECT_EQ(taken.value, 16);
  EXPECT_EQ(taken.refusal, "");

  // A refusal leaves the value unset and quotes the typed text unchanged, even when it is empty or
  // ends in a blank.
  for (const char* typed : {"abc", "", "2147483648", "12 "}) {
    const TypedNumber refused = ReadTypedNumber(typed, "Local flag 3", "1");
    EXPECT_FALSE(refused.value.has_value()) << typed;
    EXPECT_EQ(refused.refusal, "\"" + std::string(typed) +
                                   "\" is not a whole number from -2147483648 to 2147483647: Local flag 3 "
                                   "keeps its value 1.");
  }
}

// Unlike whole numbers, these may have blanks on both sides and no hexadecimal form. A number too
// small for a double becomes 0 (1e-400), but one too large is refused (1e999).
TEST(NumbersTest, decimalNumbersAcceptFractionsAndExponentsOnly) {
  struct Case {
    const char* text;
    double value;
  };
  const Case good[] = {{"1.5", 1.5}, {" -2.25 ", -2.25}, {"1e3", 1000}, {"1E-2", 0.01},
                       {".5", 0.5},  {"7.", 7},          {"+3", 3},     {"1e-400", 0}};
  for (const auto& c : good) EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value) << c.text;

  const char* bad[] = {"", "abc", "inf", "nan", "1e", "0x10", "1.2.3", "$5", "1e999", "--1", "."};
  for (const char* text : bad) EXPECT_FALSE(TryStrToFloat(text).has_value()) << '"' << text << '"';
  EXPECT_THROW(StrToFloat("x1"), ConversionError);
}

// The exponent form begins where the plain one would need more than fifteen digits before the
// point, so 123456789012345 stays plain and 1e15 does not. For small values it begins below
// 0.0001.
TEST(NumbersTest, floatTextFormIsTheShortestGeneralFormOfFifteenDigits) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {1.5, "1.5"},
      {2.0, "2"},
      {0, "0"},
      {-3.25, "-3.25"},
      {1e20, "1E20"},
      {1.5e-7, "1.5E-7"},
      {0.1, "0.1"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {1.0 / 3, "0.333333333333333"},
      {static_cast<double>(0.1f), "0.100000001490116"},
      {2147483648.0, "2147483648"},
      {-1e-300, "-1E-300"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToText(c.value), c.text) << c.value;
  // The second argument counts significant digits, not decimals: 999.95 to four digits carries
  // over to "1000".
  EXPECT_EQ(FloatToText(2.0 / 3, 4), "0.6667");
  EXPECT_EQ(FloatToText(2.675, 3), "2.68");  // the decimal half, though the double lies below it
  EXPECT_EQ(FloatToText(-0.125, 2), "-0.13");
  EXPECT_EQ(FloatToText(999.95, 4), "1000");
}

// The digits stand behind an implied point, moved by `point` places: "268" with 1 is 0.268 times
// ten, or 2.68. Rounding 995 to two digits carries to 1000, held as "1" with 4, since trailing
// zeros are dropped. Keeping 0 digits can still round up, as 0.5 does to 1, and keeping more
// digits than there are adds none.
TEST(NumbersTest, decimalDigitsRoundHalvesAwayFromZero) {
  struct Case {
    double value;
    int keep;
    const char* digits;
    int point;
  };
  const Case cases[] = {
      {2.675, 3, "268", 1}, {2.665, 3, "267", 1}, {0.125, 2, "13", 0}, {995, 2, "1", 4},  {0.5, 0, "1", 1},
      {0.49, 0, "", 0},     {0.004, -1, "", 0},   {12.5, 5, "125", 2}, {-2.5, 1, "3", 1}, {1e-7, 1, "1", -6},
  };
  for (const auto& c : cases) {
    DecimalDigits rounded = RoundDecimal(ShortestDecimal(c.value), c.keep);
    EXPECT_EQ(rounded.digits, c.digits) << c.value << " to " << c.keep;
    EXPECT_EQ(rounded.point, c.point) << c.value << " to " << c.keep;
    EXPECT_EQ(rounded.negative, c.value < 0) << c.value;
  }
  EXPECT_EQ(ShortestDecimal(0.0).digits, "");
  // Negative zero needs its own check, because -0.0 < 0 is false and the sign test in the loop
  // would not expect it.
  EXPECT_TRUE(ShortestDecimal(-0.0).negative);
}

// Both 2.5 and 1.5 would go to 2, and 3.5 goes to 4. A result outside 32 bits, or a NaN, throws
// instead of wrapping.
TEST(NumbersTest, roundingGoesToTheEvenNeighbourOnHalves) {
  struct Case {
    double value;
    std::int32_t rounded;
  };
  const Case cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.4999, 1}, {-1.5, -2}, {7, 7}};
  for (const auto& c : cases) EXPECT_EQ(RoundToInt32(c.value), c.rounded) << c.value;
  EXPECT_THROW(RoundToInt32(3e9), ConversionError);
  EXPECT_THROW(RoundToInt32(std::nan("")), ConversionError);
}

}  // namespace
}  // namespace quorrin
