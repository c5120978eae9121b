/*
 * Converts script values between their forms and builds arithmetic and ordering on those
 * conversions. The four operators share Compute, which chooses text joining, exact integer or
 * double arithmetic from the kinds of both operands; Compare chooses its ordering in a similar
 * way. Both refuse empty values first. Mixed pairs meet in ToNumber, so a text that is not a
 * number fails there.
 */
#include "macro/script_value.h"

#include <cmath>
#include <limits>

#include "platform/errors.h"
#include "text/numbers.h"

namespace quorrin {

std::string ScriptValue::ToText() const {
  switch (kind()) {
    case Kind::kEmpty:
      return {};
    case Kind::kInteger:
      return IntToStr(integer());
    case Kind::kFloat:
      return FloatToText(real());
    case Kind::kText:
      return text();
  }
  return {};
}

std::int32_t ScriptValue::ToInteger() const {
  switch (kind()) {
    case Kind::kEmpty:
      return 0;
    case Kind::kInteger:
      return integer();
    case Kind::kFloat:
      return RoundToInt32(real());
    case Kind::kText: {
      // The whole-number reading is tried first, the decimal one is the fallback: "2.5" fails
      // TryStrToInt, reads as 2.5 and rounds to the even neighbour, 2.
      if (auto whole = TryStrToInt(text())) return *whole;
      if (auto number = TryStrToFloat(text())) return RoundToInt32(*number);
      throw ConversionError::Integer(text());
    }
  }
  return 0;
}

double ScriptValue::ToNumber() const {
  switch (kind()) {
    case Kind::kEmpty:
      throw InvalidOperation("Invalid operation on an empty value");
    case Kind::kInteger:
      return integer();
    case Kind::kFloat:
      return real();
    case Kind::kText:
      return StrToFloat(text());
  }
  return 0;
}

bool ScriptValue::ToBoolean() const {
  switch (kind()) {
    case Kind::kInteger:
      return integer() != 0;
    case Kind::kFloat:
      return real() != 0;
    case Kind::kText: {
      std::string lower;
      for (char c : text()) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (lower == "true") return true;
      if (lower == "false") return false;
      if (auto number = TryStrToFloat(text())) return *number != 0;
      break;
    }
    case Kind::kEmpty:
      break;
  }
  throw ConversionError::Boolean(ToText());
}

namespace {

enum class Op { kAdd, kSubtract, kMultiply, kDivide };

void RequireValues(const ScriptValue& a, const ScriptValue& b) {
  if (a.IsEmpty() || b.IsEmpty()) throw InvalidOperation("Invalid operation on an empty value");
}

// The double branch of Compute returns through here, so an infinity or NaN becomes an exception
// and is not stored in a variable.
ScriptValue FloatResult(double value) {
  if (std::isinf(value) || std::isnan(value)) throw InvalidOperation("Floating point overflow");
  return ScriptValue::Float(value);
}

ScriptValue Compute(Op op, const ScriptValue& a, const ScriptValue& b) {
  RequireValues(a, b);
  using Kind = ScriptValue::Kind;
  // Two texts are joined even when both look like numbers: "2" + "3" gives "23", whereas "2" + 3
  // reaches the number branch and gives 5 as a float.
  if (op == Op::kAdd && a.kind() == Kind::kText && b.kind() == Kind::kText) {
    return ScriptValue::Text(a.text() + b.text());
  }
  if (op != Op::kDivide && a.kind() == Kind::kInteger && b.kind() == Kind::kInteger) {
    // 64 bits hold the exact result, at most 2^62 for -2147483648 squared, so the range test sees
    // the true value: 2147483647 + 1 gives 2147483648, which does not fit and becomes a float.
    std::int64_t x = a.integer();
    std::int64_t y = b.integer();
    std::int64_t exact = op == Op::kAdd ? x + y : op == Op::kSubtract ? x - y : x * y;
    if (exact >= std::numeric_limits<std::int32_t>::min() &&
        exact <= std::numeric_limits<std::int32_t>::max()) {
      return ScriptValue::Integer(static_cast<std::int32_t>(exact));
    }
    return ScriptValue::Float(static_cast<double>(exact));
  }
  double x = a.ToNumber();
  double y = b.ToNumber();
  switch (op) {
    case Op::kAdd:
      return FloatResult(x + y);
    case Op::kSubtract:
      return FloatResult(x - y);
    case Op::kMultiply:
      return FloatResult(x * y);
    case Op::kDivide:
      // Tested before dividing so that 0 / 0 and 5 / 0 get separate messages; FloatResult would
      // report both as overflow.
      if (y == 0)
        throw InvalidOperation(x == 0 ? "Invalid floating point operation"
                                      : "Floating point division by zero");
      return FloatResult(x / y);
  }
  return {};
}

}  // namespace

ScriptValue Add(const ScriptValue& a, const ScriptValue& b) { return Compute(Op::kAdd, a, b); }
ScriptValue Subtract(const ScriptValue& a, const ScriptValue& b) { return Compute(Op::kSubtract, a, b); }
ScriptValue Multiply(const ScriptValue& a, const ScriptValue& b) { return Compute(Op::kMultiply, a, b); }
ScriptValue Divide(const ScriptValue& a, const ScriptValue& b) { return Compute(Op::kDivide, a, b); }

int Compare(const ScriptValue& a, const ScriptValue& b) {
  RequireValues(a, b);
  using Kind = ScriptValue::Kind;
  // Numeric-looking texts still compare by bytes: "10" comes before "9", yet the text "10" against
  // the integer 9 gives 1.
  if (a.kind() == Kind::kText && b.kind() == Kind::kText) {
    int order = a.text().compare(b.text());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  }
  if (a.kind() == Kind::kInteger && b.kind() == Kind::kInteger) {
    return a.integer() < b.integer() ? -1 : a.integer() > b.integer() ? 1 : 0;
  }
  double x = a.ToNumber();
  double y = b.ToNumber();
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace quorrin
