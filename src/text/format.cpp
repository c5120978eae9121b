/*
 * Builds a text from a format string and its arguments in one pass from left to right. Literal
 * characters are copied, while a placeholder is parsed into a Spec, matched with an argument,
 * rendered by its type and padded to its width. Values, "*" and indexes all work on one argument
 * cursor, so the order of parsing decides which argument is taken. A misfit throws, and no partial
 * text is returned.
 */
#include "text/format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/errors.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

// In width and precision -1 means not given, which keeps %f (2 decimals) apart from %.0f (none).
struct Spec {
  bool left = false;
  int width = -1;
  int precision = -1;
  char type = 0;
};

[[noreturn]] void Fail(std::string_view format) {
  throw FormatError("Format \"" + std::string(format) + "\" does not fit its arguments");
}

std::string Pad(std::string text, const Spec& spec) {
  if (spec.width > 0 && text.size() < static_cast<std::size_t>(spec.width)) {
    std::string fill(static_cast<std::size_t>(spec.width) - text.size(), ' ');
    text = spec.left ? text + fill : fill + text;
  }
  return text;
}

// The digits come without a sign, which IntegerText adds afterwards, so -5 with precision 3 reads
// -005.
std::string MinDigits(std::string digits, int precision) {
  if (precision > 0 && digits.size() < static_cast<std::size_t>(precision)) {
    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
  }
  return digits;
}

std::string IntegerText(std::int64_t value, const Spec& spec) {
  std::uint64_t magnitude = 0;
  bool negative = false;
  int base = 10;
  if (spec.type == 'd') {
    negative = value < 0;
    // Unsigned subtraction gives the magnitude of even the lowest 64-bit value, whose signed
    // negation would overflow.
    magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  } else {
    // u and x show a negative 32-bit value as its unsigned bit pattern.
    magnitude = value < 0 && value >= INT32_MIN ? static_cast<std::uint32_t>(value)
                                                : static_cast<std::uint64_t>(value);
    base = spec.type == 'x' ? 16 : 10;
  }
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
  std::string digits(buffer, result.ptr);
  if (base == 16) {
    for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return (negative ? "-" : "") + MinDigits(digits, spec.precision);
}

// Groups only the whole part, in threes counted from its right end: in -1234567.50 the commas fall
// where 6 and 3 digits remain, giving -1,234,567.50. The text must not be empty; FixedText writes
// at least one digit.
std::string WithThousands(const std::string& fixed) {
  std::size_t start = fixed.front() == '-' ? 1 : 0;
  std::size_t point = fixed.find('.');
  if (point == std::string::npos) point = fixed.size();
  std::string whole = fixed.substr(start, point - start);
  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  return fixed.substr(0, start) + grouped + fixed.substr(point);
}

// d.ddd...E+ddd with `digits` significant digits, rounded as every float text.
std::string Scientific(double value, int digits) {
  const DecimalDigits number = RoundDecimal(ShortestDecimal(value), digits);
  std::string mantissa = number.digits;
  // RoundDecimal drops trailing zeros, so they are filled up again: 1200 with 4 digits is
  // 1.200E+003. Zero has no digits at all and becomes 0.000E+000.
  mantissa.resize(static_cast<std::size_t>(digits), '0');
  const int exponent = number.digits.empty() ? 0 : number.point - 1;
  std::string text = number.negative ? "-" : "";
  text += mantissa.substr(0, 1);
  if (digits > 1) text += "." + mantissa.substr(1);
  std::string exponent_digits = std::to_string(exponent < 0 ? -exponent : exponent);
  while (exponent_digits.size() < 3) exponent_digits.insert(0, "0");
  return text + "E" + (exponent < 0 ? "-" : "+") + exponent_digits;
}

std::string FloatText(double value, const Spec& spec) {
  // NaN and the infinities have no digits to round or group, so they get the same words whatever
  // the type.
  if (std::isnan(value) || std::isinf(value)) return FloatToText(value);
  switch (spec.type) {
    case 'e':
      return Scientific(value, spec.precision < 0 ? 15 : std::clamp(spec.precision, 1, 18));
    case 'f':
      return FixedText(value, spec.precision < 0 ? 2 : std::min(spec.precision, 18));
    case 'g':
      return FloatToText(value, spec.precision < 0 ? 15 : std::clamp(spec.precision, 1, 18));
    case 'n':
      return WithThousands(FixedText(value, spec.precision < 0 ? 2 : std::min(spec.precision, 18)));
    default: {  // 'm'
      // The sign comes off first so that it can stand before the dollar sign: -1234.5 gives
      // -$1,234.50.
      std::string number =
          WithThousands(FixedText(std::fabs(value), spec.precision < 0 ? 2 : std::min(spec.precision, 18)));
      return (value < 0 ? "-$" : "$") + number;
    }
  }
}

class Formatter {
 public:
  Formatter(std::string_view format, std::span<const FormatArg> args) : format_(format), args_(args) {}

  std::string Run() {
    std::string out;
    std::size_t pos = 0;
    while (pos < format_.size()) {
      char c = format_[pos];
      if (c != '%') {
        out += c;
        ++pos;
        continue;
      }
      ++pos;
      if (pos < format_.size() && format_[pos] == '%') {
        out += '%';
        ++pos;
        continue;
      }
      out += Placeholder(pos);
    }
    return out;
  }

 private:
  // Reads digits or "*" at pos; -1 when there are none.
  int Number(std::size_t& pos) {
    if (pos < format_.size() && format_[pos] == '*') {
      ++pos;
      // A star takes its argument at once, so "%*.*f" reads width, precision and value in that
      // order.
      const auto* value = std::get_if<std::int64_t>(&Next().value());
      if (value == nullptr) Fail(format_);
      return static_cast<int>(std::clamp<std::int64_t>(*value, -1, 100000));
    }
    if (pos >= format_.size() || format_[pos] < '0' || format_[pos] > '9') return -1;
    std::int64_t number = 0;
    while (pos < format_.size() && format_[pos] >= '0' && format_[pos] <= '9') {
      // The cap at every digit keeps a long run of digits from overflowing.
      number = std::min<std::int64_t>(number * 10 + (format_[pos] - '0'), 100000);
      ++pos;
    }
    return static_cast<int>(number);
  }

  const FormatArg& Next() {
    if (next_ >= args_.size()) Fail(format_);
    return args_[next_++];
  }

  std::string Placeholder(std::size_t& pos) {
    Spec spec;
    // This number may be an index or a width, and only a colon after it tells: in "%1:8d" the 1 is
    // the index and 8 is read later as the width, in "%8d" the 8 is the width itself.
    int first = Number(pos);
    if (first >= 0 && pos < format_.size() && format_[pos] == ':') {
      // An index past the end is noticed only when Next fetches the argument.
      next_ = static_cast<std::size_t>(first);
      ++pos;
      first = -1;
    }
    if (first < 0) {
      if (pos < format_.size() && format_[pos] == '-') {
        spec.left = true;
        ++pos;
      }
      spec.width = Number(pos);
    } else {
      spec.width = first;
    }
    if (pos < format_.size() && format_[pos] == '.') {
      ++pos;
      // A point without a number means precision 0, not the default of the type.
      spec.precision = std::max(Number(pos), 0);
    }
    if (pos >= format_.size()) Fail(format_);
    spec.type = static_cast<char>(std::tolower(static_cast<unsigned char>(format_[pos])));
    ++pos;
    const auto& value = Next().value();
    switch (spec.type) {
      case 'd':
      case 'u':
      case 'x':
        if (const auto* integer = std::get_if<std::int64_t>(&value))
          return Pad(IntegerText(*integer, spec), spec);
        break;
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm':
        if (const auto* real = std::get_if<double>(&value)) return Pad(FloatText(*real, spec), spec);
        break;
      case 's':
        if (const auto* text = std::get_if<std::string>(&value)) {
          std::string shown = *text;
          if (spec.precision >= 0 && shown.size() > static_cast<std::size_t>(spec.precision)) {
            shown.resize(static_cast<std::size_t>(spec.precision));
          }
          return Pad(shown, spec);
        }
        break;
      default:
        break;
    }
    // Reached for an unknown type and for an argument of another kind; an integer is not converted
    // for the float types.
    Fail(format_);
  }

  std::string_view format_;
  std::span<const FormatArg> args_;
  std::size_t next_ = 0;
};

}  // namespace

std::string Format(std::string_view format, std::span<const FormatArg> args) {
  return Formatter(format, args).Run();
}

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
  return Formatter(format, std::span<const FormatArg>(args.begin(), args.size())).Run();
}

}  // namespace quorrin
