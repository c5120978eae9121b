/*
 * Checks how a ScriptValue reads as text, integer and boolean, and how Add, Subtract, Multiply,
 * Divide and Compare choose their result from the kinds of both sides. The empty value V() is
 * distinct from empty text: it reads as integer 0 where empty text throws ConversionError, and
 * arithmetic or comparison with it throws InvalidOperation.
 */
#include "macro/script_value.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/errors.h"

namespace quorrin {
namespace {

using V = ScriptValue;

TEST(ScriptValueTest, textAndIntegerForms) {
  EXPECT_EQ(V::Integer(-42).ToText(), "-42");
  EXPECT_EQ(V::Float(1.5).ToText(), "1.5");
  EXPECT_EQ(V::Float(2.0).ToText(), "2");
  EXPECT_EQ(V::Float(1e20).ToText(), "1E20");
  EXPECT_EQ(V::Text("abc").ToText(), "abc");
  EXPECT_EQ(V().ToText(), "");

  EXPECT_EQ(V().ToInteger(), 0);
  // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Truncation would give 3 for
  // the latter, and rounding halves up would give 3 for the former.
  EXPECT_EQ(V::Float(2.5).ToInteger(), 2);
  EXPECT_EQ(V::Float(3.5).ToInteger(), 4);
  EXPECT_EQ(V::Text(" 7").ToInteger(), 7);
  EXPECT_EQ(V::Text("2.5").ToInteger(), 2);
  EXPECT_THROW(V::Text("abc").ToInteger(), ConversionError);
  EXPECT_THROW(V::Text("").ToInteger(), ConversionError);
}

TEST(ScriptValueTest, booleanReading) {
  EXPECT_TRUE(V::Integer(1).ToBoolean());
  EXPECT_FALSE(V::Integer(0).ToBoolean());
  EXPECT_TRUE(V::Text("TRUE").ToBoolean());
  EXPECT_FALSE(V::Text("false").ToBoolean());
  EXPECT_THROW(V::Text("").ToBoolean(), ConversionError);
  EXPECT_THROW(V().ToBoolean(), ConversionError);
}

// The operation sits in a function so that it runs inside the loop, where a failure is reported
// with the row's name.
struct ArithmeticCase {
  const char* name;
  std::function<V()> compute;
  V expected;
};

TEST(ScriptValueTest, arithmeticFollowsTheKindsOfBothSides) {
  const ArithmeticCase cases[] = {
      {"text + text joins", [] { return Add(V::Text("5"), V::Text("3")); }, V::Text("53")},
      {"text + integer adds", [] { return Add(V::Text("5"), V::Integer(3)); }, V::Float(8)},
      {"integer + integer", [] { return Add(V::Integer(2), V::Integer(3)); }, V::Integer(5)},
      {"overflow becomes float", [] { return Add(V::Integer(2147483647), V::Integer(1)); },
       V::Float(2147483648.0)},
      {"product overflow", [] { return Multiply(V::Integer(65536), V::Integer(65536)); },
       V::Float(4294967296.0)},
      {"divide is float", [] { return Divide(V::Integer(7), V::Integer(2)); }, V::Float(3.5)},
      {"divide exact is float", [] { return Divide(V::Integer(8), V::Integer(2)); }, V::Float(4)},
      {"text - text in number form", [] { return Subtract(V::Text("5"), V::Text("3")); }, V::Float(2)},
      {"float with integer", [] { return Multiply(V::Float(1.5), V::Integer(2)); }, V::Float(3)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.compute(), c.expected) << c.name;
}

TEST(ScriptValueTest, arithmeticErrors) {
  EXPECT_THROW(Add(V::Text("Count:"), V::Integer(3)), ConversionError);
  EXPECT_THROW(Add(V(), V::Integer(1)), InvalidOperation);
  // The empty side decides the error even beside text that has no number form.
  EXPECT_THROW(Add(V::Text("a"), V()), InvalidOperation);
  EXPECT_THROW(Divide(V::Integer(1), V::Integer(0)), InvalidOperation);
  // The product would be 1e600, past the largest double of about 1.8e308, so an infinite result is
  // refused.
  EXPECT_THROW(Multiply(V::Float(1e300), V::Float(1e300)), InvalidOperation);
}

TEST(ScriptValueTest, comparison) {
  EXPECT_LT(Compare(V::Text("abc"), V::Text("abd")), 0);
  EXPECT_LT(Compare(V::Text("ab"), V::Text("abc")), 0);
  EXPECT_LT(Compare(V::Text("B"), V::Text("a")), 0);     // byte order, case counts
  // As an unsigned byte 0xE9 is 233, above 'z' at 122; as a signed char it would be -23 and sort
  // first.
  EXPECT_GT(Compare(V::Text("\xE9"), V::Text("z")), 0);  // bytes are unsigned
  EXPECT_EQ(Compare(V::Text("x"), V::Text("x")), 0);
  EXPECT_LT(Compare(V::Integer(2), V::Integer(10)), 0);
  EXPECT_GT(Compare(V::Text("10"), V::Integer(9)), 0);  // number form, not text
  EXPECT_EQ(Compare(V::Float(5), V::Integer(5)), 0);
  EXPECT_THROW(Compare(V::Text("abc"), V::Integer(1)), ConversionError);
  EXPECT_THROW(Compare(V(), V::Integer(1)), InvalidOperation);
}

}  // namespace
}  // namespace quorrin
