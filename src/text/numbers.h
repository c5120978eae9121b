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

// The float text form: the shortest general form with up to `precision`
// significant digits, "." as decimal point, fixed notation while the number
// has at most `precision` digits before the point and is not below 0.0001,
// otherwise an exponent written as in 1E20 or 1.5E-7.
std::string FloatToText(double value, int precision = 15);

// Rounds to the nearest whole number, a half to the even neighbour. Throws
// ConversionError when the result does not fit in 32 bits.
std::int32_t RoundToInt32(double value);

}  // namespace quorrin
