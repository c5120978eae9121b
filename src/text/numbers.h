#pragma once
// Numbers written as text and back, the same way everywhere in the program.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorrin {

// Whole-number reading: optional leading blanks, an optional sign, then
// decimal digits, or hexadecimal digits after "$" or "0x". Decimal numbers
// must lie in the 32-bit range; hexadecimal ones may use all 32 bits
// ("$FFFFFFFF" is -1). Throws ConversionError ("'%s' is not a valid integer
// value") for anything else.
std::int32_t StrToInt(std::string_view text);
std::optional<std::int32_t> TryStrToInt(std::string_view text);

std::string IntToStr(std::int64_t value);

// A whole number typed by the user into a field (a value of the Dialog
// Variables grid, a number field of the character editor), read as StrToInt
// reads it. When the text is no such number, `refusal` is the message that
// says so, naming the field and the value it keeps, e.g.
//   "abc" is not a whole number from -2147483648 to 2147483647: Local flag 3 keeps its value 0.
struct TypedNumber {
  std::optional<std::int32_t> value;
  std::string refusal;
};
TypedNumber ReadTypedNumber(std::string_view typed, std::string_view field, std::string_view kept);

// Decimal number reading: optional blanks around, an optional sign, digits
// with an optional "." fraction and an optional exponent. Throws
// ConversionError for anything else (the empty text included).
double StrToFloat(std::string_view text);
std::optional<double> TryStrToFloat(std::string_view text);

// A finite double as decimal digits: the value is 0.digits times ten to the
// power `point`, so 12.5 has the digits 125 and the point 2. Zero has no
// digits. `negative` follows the sign bit (-0.0 is negative).
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  int point = 0;
};

// The shortest digits that read back as the same double: 2.675 gives 2675,
// although the double lies just below 2.675.
DecimalDigits ShortestDecimal(double value);

// The digits rounded to their first `keep` digits (any number, also zero or
// less), a decimal half away from zero: 2675 kept to 3 digits is 268. A
// carry may add a digit in front (995 to 2 digits is 1 with the point one
// further); what rounds away entirely is zero.
DecimalDigits RoundDecimal(DecimalDigits number, int keep);

// Every text made of a float rounds the shortest digits of the double, so
// decimal halves go away from zero: 2.5 to no decimals is 3, 0.125 to two
// is 0.13, 2.675 to two is 2.68.

// The float text form: the shortest general form with up to `precision`
// significant digits, "." as decimal point, fixed notation while the number
// has at most `precision` digits before the point and is not below 0.0001,
// otherwise an exponent written as in 1E20 or 1.5E-7.
std::string FloatToText(double value, int precision = 15);

// Fixed notation with exactly `decimals` digits after the point (none and no
// point for 0), a minus sign for a negative value (also when it rounds to 0).
std::string FixedText(double value, int decimals);

// Rounds to the nearest whole number, a half to the even neighbour. Throws
// ConversionError when the result does not fit in 32 bits.
std::int32_t RoundToInt32(double value);

}  // namespace quorrin
