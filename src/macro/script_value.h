#pragma once
// The value of a macro-script variable or operand: empty, a 32-bit integer, a
// double or a text (bytes in the ANSI code page). Values are copied on
// assignment.
//
// The forms of a value:
//   text form     an integer in decimal, a float in the float text form, a
//                 text as itself, empty as the empty text;
//   integer form  a float rounded half to even; a text read as a whole number,
//                 or else as a decimal number and rounded; empty gives 0;
//   number form   (arithmetic and comparison with mixed kinds) a text read as
//                 a decimal number.
// A text that is not a number throws ConversionError; arithmetic or
// comparison with an empty value throws InvalidOperation.

#include <cstdint>
#include <string>
#include <variant>

namespace quorrin {

class ScriptValue {
 public:
  enum class Kind { kEmpty, kInteger, kFloat, kText };

  ScriptValue() = default;
  static ScriptValue Integer(std::int32_t value) { return ScriptValue(value); }
  static ScriptValue Float(double value) { return ScriptValue(value); }
  static ScriptValue Text(std::string value) { return ScriptValue(std::move(value)); }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool IsEmpty() const { return kind() == Kind::kEmpty; }

  std::string ToText() const;
  std::int32_t ToInteger() const;
  double ToNumber() const;
  // Numbers (also numbers written as text) are true when not 0; the texts
  // "true" and "false" count in any case; anything else, the empty value
  // included, throws ConversionError.
  bool ToBoolean() const;

  // The stored content; only valid for the matching kind.
  std::int32_t integer() const { return std::get<std::int32_t>(value_); }
  double real() const { return std::get<double>(value_); }
  const std::string& text() const { return std::get<std::string>(value_); }

  // Same kind and same content (for tests and hosts; scripts compare with
  // Compare).
  bool operator==(const ScriptValue& other) const = default;

 private:
  explicit ScriptValue(std::int32_t value) : value_(value) {}
  explicit ScriptValue(double value) : value_(value) {}
  explicit ScriptValue(std::string value) : value_(std::move(value)) {}

  std::variant<std::monostate, std::int32_t, double, std::string> value_;
};

// Arithmetic of the language. + joins two texts; integer op integer stays an
// integer for + - * unless the exact result leaves the 32-bit range, then it
// is a float; / always divides as floats; every other pairing is computed in
// number form and gives a float.
ScriptValue Add(const ScriptValue& a, const ScriptValue& b);
ScriptValue Subtract(const ScriptValue& a, const ScriptValue& b);
ScriptValue Multiply(const ScriptValue& a, const ScriptValue& b);
ScriptValue Divide(const ScriptValue& a, const ScriptValue& b);

// Negative, zero or positive as a is less than, equal to or greater than b:
// texts byte by byte (case-sensitive, a prefix first), integers as numbers,
// every other pairing in number form.
int Compare(const ScriptValue& a, const ScriptValue& b);

}  // namespace quorrin
