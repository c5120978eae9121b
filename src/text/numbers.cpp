/*
 * Reads whole and decimal numbers from text and writes doubles as text. The throwing readers are
 * built on Try forms that return nothing for bad text. Writing takes a double apart into its
 * shortest decimal digits, rounds those and then lays them out in general or fixed form, so
 * rounding follows the digits a reader sees and not the binary value. RoundToInt32 stands apart,
 * as it rounds the double itself.
 */
#include "text/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/errors.h"

namespace quorrin {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Blanks are skipped only in front; a trailing one makes the text no number.
std::optional<std::int32_t> TryStrToInt(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  bool hex = false;
  if (pos < text.size() && text[pos] == '$') {
    hex = true;
    ++pos;
  } else if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
    hex = true;
    pos += 2;
  }
  // Empty text and a lone sign, "$" or "0x" end here, having no digits.
  if (pos >= text.size()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (; pos < text.size(); ++pos) {
    int digit = hex ? HexDigit(text[pos]) : (text[pos] >= '0' && text[pos] <= '9' ? text[pos] - '0' : -1);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Tested after each digit, so the next multiplication cannot overflow 64 bits however long the
    // text is.
    if (magnitude > 0xFFFFFFFFull) return std::nullopt;
  }
  if (hex) {
    auto bits = static_cast<std::uint32_t>(magnitude);
    // Negation in two's complement: "-$1" sets all 32 bits, which is -1.
    if (negative) bits = ~bits + 1u;
    return static_cast<std::int32_t>(bits);
  }
  // The sign is applied in 64 bits, so that -2147483648 passes while 2147483648 is refused.
  std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::int32_t StrToInt(std::string_view text) {
  auto value = TryStrToInt(text);
  if (!value) throw ConversionError::Integer(std::string(text));
  return *value;
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

// Exactly one part is filled: the value with an empty refusal, or the refusal without a value.
TypedNumber ReadTypedNumber(std::string_view typed, std::string_view field, std::string_view kept) {
  if (auto value = TryStrToInt(typed)) return {value, {}};
  return {std::nullopt, "\"" + std::string(typed) + "\" is not a whole number from " +
                            IntToStr(std::numeric_limits<std::int32_t>::min()) + " to " +
                            IntToStr(std::numeric_limits<std::int32_t>::max()) + ": " + std::string(field) +
                            " keeps its value " + std::string(kept) + "."};
}

std::optional<double> TryStrToFloat(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    // from_chars takes no plus sign, so the sign is removed here and applied at the end. A second
    // sign fails the digit scan.
    text.remove_prefix(1);
  }
  // Only digits, one point and one exponent: from_chars alone would also take
  // "inf", "nan" and hexadecimal floats.
  std::size_t pos = 0;
  std::size_t mantissa_digits = 0;
  while (pos < text.size() && IsDigit(text[pos])) ++pos, ++mantissa_digits;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos, ++mantissa_digits;
  }
  // A digit on either side of the point is enough: "5." and ".5" pass, "." does not.
  if (mantissa_digits == 0) return std::nullopt;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    std::size_t exponent_digits = 0;
    while (pos < text.size() && IsDigit(text[pos])) ++pos, ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too small reads as zero; too large is no number we can hold.
    auto e = text.find_first_of("eE");
    // The scan has made sure that a digit or sign follows the exponent letter, so e + 1 lies
    // inside the text. "1e-400" reads as 0, and "1e400" is refused.
    bool shrinking = e != std::string_view::npos && text[e + 1] == '-';
    if (!shrinking) return std::nullopt;
    value = 0;
  } else if (ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

double StrToFloat(std::string_view text) {
  auto value = TryStrToFloat(text);
  if (!value) throw ConversionError::Float(std::string(text));
  return *value;
}

DecimalDigits ShortestDecimal(double value) {
  DecimalDigits number;
  number.negative = std::signbit(value);
  // Infinities and NaN come back without digits just like zero, so callers must sort them out
  // beforehand.
  if (value == 0 || !std::isfinite(value)) return number;
  // to_chars without a precision gives the shortest round trip, and, unlike
  // printf, ignores the process's locale.
  char buffer[64];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));  // d[.ddd]e[+-]xx
  const auto e = text.find('e');
  for (char c : text.substr(0, e)) {
    if (c != '.') number.digits += c;
  }
  while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
  std::string_view exponent_text = text.substr(e + 1);
  // from_chars would stop at the plus sign and leave the exponent at 0.
  if (!exponent_text.empty() && exponent_text.front() == '+') exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  // The point is counted from before the first digit: 12.5 is written 1.25e+01, so exponent 1
  // becomes point 2.
  number.point = exponent + 1;
  return number;
}

DecimalDigits RoundDecimal(DecimalDigits number, int keep) {
  if (keep >= 0 && number.digits.size() <= static_cast<std::size_t>(keep)) return number;
  // The first digit dropped decides: 5 or more is at least half of the last
  // digit kept, and a half goes up in magnitude.
  const bool up = keep >= 0 && number.digits[static_cast<std::size_t>(keep)] >= '5';
  number.digits.resize(keep > 0 ? static_cast<std::size_t>(keep) : 0);
  if (up) {
    // The carry runs back through nines, which drop off as zeros: 1997 kept to 3 digits is cut to
    // 199, then to 1, and becomes 2 with the point unchanged, which is 2000.
    std::size_t i = number.digits.size();
    while (i > 0 && number.digits[i - 1] == '9') --i;
    number.digits.resize(i);
    if (i == 0) {
      // Only nines were kept, or nothing was: 0.6 kept to 0 digits becomes the digit 1 with point
      // 1, the value 1.
      number.digits = "1";
      number.point += 1;
    } else {
      number.digits[i - 1] = static_cast<char>(number.digits[i - 1] + 1);
    }
  }
  while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
  if (number.digits.empty()) number.point = 0;
  return number;
}

std::string FloatToText(double value, int precision) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // This catches -0.0 too, which shows no minus sign here, unlike in FixedText.
  if (value == 0) return "0";
  precision = std::clamp(precision, 1, 18);
  const DecimalDigits number = RoundDecimal(ShortestDecimal(value), precision);
  const std::string& digits = number.digits;
  const int exponent = number.point;  // digits before the point

  std::string out = number.negative ? "-" : "";
  // Decided after rounding, since a carry can move the point: 9.9 with precision 1 becomes the
  // digit 1 with point 2 and is written 1E1. At the lower end, 0.0001 has point -3 and is still
  // fixed.
  if (exponent <= precision && exponent >= -3) {
    if (exponent > 0) {
      if (digits.size() <= static_cast<std::size_t>(exponent)) {
        // Trailing zeros are not among the digits: 1500 has the digits 15 and point 4, so two
        // zeros are added.
        out += digits + std::string(static_cast<std::size_t>(exponent) - digits.size(), '0');
      } else {
        out += digits.substr(0, static_cast<std::size_t>(exponent)) + "." +
               digits.substr(static_cast<std::size_t>(exponent));
      }
    } else {
      out += "0." + std::string(static_cast<std::size_t>(-exponent), '0') + digits;
    }
  } else {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent - 1);
  }
  return out;
}

std::string FixedText(double value, int decimals) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  decimals = std::max(decimals, 0);
  DecimalDigits number = ShortestDecimal(value);
  // This many digits reach just to the last decimal wanted: 2.675 has point 1, so two decimals
  // keep 3 digits, 268. For 0.004 the sum is 0, and the number rounds to zero.
  number = RoundDecimal(number, number.point + decimals);
  // Digit k (0 = the first) stands for ten to the power point - 1 - k.
  auto digit = [&](int k) {
    // Places outside the stored digits are zeros: 0.05 has the digit 5 and point -1, so its two
    // decimals are read at -1 and 0 and give 05.
    return k >= 0 && static_cast<std::size_t>(k) < number.digits.size()
               ? number.digits[static_cast<std::size_t>(k)]
               : '0';
  };
  std::string out = number.negative ? "-" : "";
  if (number.point <= 0) {
    out += '0';
  } else {
    for (int k = 0; k < number.point; ++k) out += digit(k);
  }
  if (decimals > 0) {
    out += '.';
    for (int k = 0; k < decimals; ++k) out += digit(number.point + k);
  }
  return out;
}

std::int32_t RoundToInt32(double value) {
  // NaN would fail both comparisons below and reach the cast, which is undefined for it.
  if (std::isnan(value)) throw ConversionError::Integer(FloatToText(value));
  double rounded = std::nearbyint(value);  // the default rounding mode goes to even on halves
  // The range is tested after rounding: 2147483647.4 still fits, while 2147483647.5 goes to the
  // even 2147483648 and throws. Infinities are refused here as well.
  if (rounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    throw ConversionError::Integer(FloatToText(value));
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace quorrin
