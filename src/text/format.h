#pragma once
// The Format used everywhere: report texts of messages.scp, the node trace
// line ("Node %0.3d: ..."), the speech folder ("sound\speech\%0.5d"), the
// dialogue statistics and the macro language's printf family.
//
// A placeholder is "%" [index ":"] ["-"] [width] ["." precision] type, with
// width and precision written as digits or "*" (taken from the arguments).
// Types, in either letter case:
//   d, u   decimal integer; precision is the least number of digits
//   x      hexadecimal integer, upper case; precision as for d
//   e      float, scientific: d.ddd...E+ddd, precision significant digits (15)
//   f      float, fixed: precision decimals (2)
//   g      float, general: the float text form with precision digits (15)
//   n      float, fixed with thousands separators: precision decimals (2)
//   m      float, money: "$" and the n form, precision decimals (2)
//   s      text; precision is the greatest length
// "-" aligns left within width; "%%" is a percent sign. An index sets the
// argument of the placeholder, and the following ones continue after it.
// A placeholder that does not fit its argument (an integer with %s, a text
// with %d, a float with %d, a missing argument, an unknown type) throws
// FormatError.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace quorrin {

class FormatArg {
 public:
  FormatArg(int value) : value_(static_cast<std::int64_t>(value)) {}
  FormatArg(long value) : value_(static_cast<std::int64_t>(value)) {}
  FormatArg(long long value) : value_(static_cast<std::int64_t>(value)) {}
  FormatArg(unsigned value) : value_(static_cast<std::int64_t>(value)) {}
  FormatArg(double value) : value_(value) {}
  FormatArg(std::string value) : value_(std::move(value)) {}
  FormatArg(std::string_view value) : value_(std::string(value)) {}
  FormatArg(const char* value) : value_(std::string(value)) {}

  const std::variant<std::int64_t, double, std::string>& value() const { return value_; }

 private:
  std::variant<std::int64_t, double, std::string> value_;
};

std::string Format(std::string_view format, std::span<const FormatArg> args);
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace quorrin
