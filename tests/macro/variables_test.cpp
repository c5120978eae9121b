/*
 * Exercises the variable table of MacroState through the functions that define, find, set and
 * increment entries by name. Definitions are appended in order and the earliest match answers, so
 * a duplicate is stored but stays hidden. Lookups first replace index words by the values of the
 * variables they name, while RequireVariableSlot matches the name as written. Trouble shows as a
 * Ui message after which work goes on, as a ConversionError or LimitError, or as ProgramEnds.
 */
#include "macro/variables.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/scripted_ui.h"

namespace quorrin {
namespace {

using V = ScriptValue;

class VariablesTest : public ::testing::Test {
 protected:
  // Declared before state_, which is built from it: members are initialised in declaration order.
  ScriptedUi ui_;
  MacroState state_{ui_};
};

TEST_F(VariablesTest, anEmptyStateFindsNothing) {
  EXPECT_FALSE(VariableExists("x", state_));
  EXPECT_EQ(GetVariableOrWarn("x", state_), V::Text(""));
  // Comparing the whole list also shows that the VariableExists call above reported nothing.
  EXPECT_EQ(ui_.messages(), std::vector<std::string>{"GetVarData: x failed!"});
  EXPECT_EQ(VariableText("x", state_), "");
  EXPECT_EQ(VariableTypeCode("x", state_), 0);
  EXPECT_THROW(RequireVariableSlot("x", state_), ProgramEnds);
  EXPECT_EQ(ui_.messages().back(), "Script Error: Cannot find variable \"x\"");
}

// The type word is matched without regard to case. An int or float converts the given value, char
// keeps it as it is (Integer 7 stays an integer), and bool stores 1 or 0 under the int type code.
// A bool text that is neither true nor false is stored as the empty value, with no error.
TEST_F(VariablesTest, definitionsTypeTheirValues) {
  DefineVariable("n", "int", V::Text("-3"), state_);
  DefineVariable("f", "FLOAT", V::Text("2.5"), state_);
  DefineVariable("s", "Char", V::Integer(7), state_);
  DefineVariable("yes", "bool", V::Text("TRUE"), state_);
  DefineVariable("no", "bool", V::Integer(0), state_);
  DefineVariable("maybe", "bool", V::Text("perhaps"), state_);
  EXPECT_EQ(GetVariableOrWarn("n", state_), V::Integer(-3));
  EXPECT_EQ(GetVariableOrWarn("f", state_), V::Float(2.5));
  EXPECT_EQ(GetVariableOrWarn("s", state_), V::Integer(7));
  EXPECT_EQ(GetVariableOrWarn("yes", state_), V::Integer(1));
  EXPECT_EQ(GetVariableOrWarn("no", state_), V::Integer(0));
  EXPECT_EQ(GetVariableOrWarn("maybe", state_), V());
  EXPECT_EQ(VariableTypeCode("n", state_), kTypeInt);
  EXPECT_EQ(VariableTypeCode("yes", state_), kTypeInt);
  EXPECT_EQ(VariableTypeCode("f", state_), kTypeFloat);
  EXPECT_EQ(VariableTypeCode("s", state_), kTypeChar);

  EXPECT_THROW(DefineVariable("bad", "int", V::Text("12abc"), state_), ConversionError);
  // The failed conversion leaves no half-made entry behind.
  EXPECT_FALSE(VariableExists("bad", state_));
  EXPECT_THROW(DefineVariable("w", "word", V::Text("1"), state_), ProgramEnds);
  EXPECT_EQ(ui_.messages().back(), "Script Error: Unknown variable type \"word\"");
}

TEST_F(VariablesTest, namesAreExactAndCutTo56Characters) {
  DefineVariable("Count", "int", V::Integer(1), state_);
  EXPECT_FALSE(VariableExists("count", state_));

  // Only the definition cuts the name. The lookup compares all 60 characters with the stored 56,
  // so the long name cannot find its own variable.
  const std::string long_name(60, 'v');
  DefineVariable(long_name, "int", V::Integer(5), state_);
  EXPECT_TRUE(VariableExists(long_name.substr(0, 56), state_));
  EXPECT_FALSE(VariableExists(long_name, state_));
}

TEST_F(VariablesTest, aSecondDefinitionIsReportedAndShadowed) {
  DefineVariable("x", "int", V::Integer(1), state_);
  DefineVariable("x", "int", V::Integer(2), state_);
  EXPECT_EQ(ui_.messages(), std::vector<std::string>{"Parse error: Variable \"x\" is already defined!"});
  // Both are kept, and the first one answers.
  ASSERT_EQ(state_.variable_count(), 2);
  // Slots count from 0, so slot 1 holds the second definition.
  EXPECT_EQ(state_.variable_at(1).name, "x");
  EXPECT_EQ(state_.variable_at(1).value, V::Integer(2));
  EXPECT_EQ(GetVariableOrWarn("x", state_), V::Integer(1));
}

TEST_F(VariablesTest, indexWordsNamingVariablesAreReplacedByTheirValues) {
  DefineVariable("datfiles[2]", "char", V::Text("two.dlg"), state_);
  DefineVariable("datfiles[i]", "char", V::Text("literal"), state_);
  EXPECT_EQ(GetVariableOrWarn("datfiles[i]", state_), V::Text("literal"));  // no variable i yet
  DefineVariable("i", "int", V::Integer(2), state_);
  // Now that i is 2, the name becomes "datfiles[2]", and the entry literally called "datfiles[i]"
  // no longer answers.
  EXPECT_EQ(GetVariableOrWarn("datfiles[i]", state_), V::Text("two.dlg"));
  EXPECT_EQ(VariableText("datfiles[i]", state_), "two.dlg");

  DefineVariable("names[1]", "char", V::Text("one"), state_);
  DefineVariable("n", "int", V::Integer(1), state_);
  // Replacing every n would give "1ames[1]"; only the word inside the brackets is replaced.
  EXPECT_TRUE(VariableExists("names[n]", state_));  // the n of "names" stays
  EXPECT_EQ(ResolveVariableName("names[n]", state_), "names[1]");
  // RequireVariableSlot takes the name exactly.
  EXPECT_EQ(RequireVariableSlot("datfiles[i]", state_), 1);
}

TEST_F(VariablesTest, anIndexWordHasItsOwnIndexResolvedFirst) {
  // "x[y[z[k]]]": the index word "y[z[k" has the index word "z[k", which has "k".
  DefineVariable("k", "int", V::Integer(0), state_);
  // An index word ends before the first closing bracket, so these names have none. The steps are k
  // = 0, then "z[0" = 7, then "y[7" = 3, which gives "x[3" followed by the three brackets left
  // over.
  DefineVariable("z[0", "int", V::Integer(7), state_);
  DefineVariable("y[7", "int", V::Integer(3), state_);
  DefineVariable("x[3]]]", "char", V::Text("deep"), state_);
  EXPECT_EQ(ResolveVariableName("x[y[z[k]]]", state_), "x[3]]]");
  EXPECT_EQ(GetVariableOrWarn("x[y[z[k]]]", state_), V::Text("deep"));
  EXPECT_EQ(ResolveVariableName("x[y[z[j]]]", state_), "x[y[z[j]]]");  // no j: nothing resolves
  DefineVariable("t", "char", V::Text("three"), state_);
  // t holds "three", which has no integer form, and an index has to be one.
  EXPECT_THROW(ResolveVariableName("x[z[t]]", state_), ConversionError);  // "z[t" would read a text
}

// One call per bracket would go 100,000 levels deep and could exhaust the stack.
TEST_F(VariablesTest, aNameOfAHundredThousandBracketsResolvesWithoutRecursion) {
  const std::string brackets(100000, '[');
  DefineVariable("i", "int", V::Integer(1), state_);
  DefineVariable("[1", "int", V::Integer(2), state_);
  // The innermost index word i gives "[1", which names a variable holding 2;
  // the words around it give "[2", which names none, and then words too
  // long to name any.
  EXPECT_EQ(ResolveVariableName("[[i", state_), "[2");
  // The outermost index word names no variable, so the name comes back whole, not partly resolved.
  EXPECT_EQ(ResolveVariableName(brackets + "i", state_), brackets + "i");
  EXPECT_FALSE(VariableExists("a" + brackets + "i]", state_));
  EXPECT_EQ(VariableText(brackets, state_), "");
}

// A value is stored by what its text looks like, whatever kind was given: Float 2.0 has the text
// "2" and is stored as Integer 2, and "007" loses its zeros.
TEST_F(VariablesTest, setVariableTypesTheValueByItsText) {
  DefineVariable("v", "char", V::Text(""), state_);
  struct Case {
    V given;
    V stored;
  };
  const Case cases[] = {
      {V::Text("007"), V::Integer(7)},  {V::Text("-5"), V::Integer(-5)},  {V::Text("1.5"), V::Float(1.5)},
      {V::Text("abc"), V::Text("abc")}, {V::Text("a1b"), V::Text("a1b")}, {V::Float(2.0), V::Integer(2)},
      {V::Float(2.5), V::Float(2.5)},   {V::Text(""), V::Text("")},
  };
  for (const auto& c : cases) {
    SetVariable("v", c.given, state_);
    EXPECT_EQ(GetVariableOrWarn("v", state_), c.stored) << c.given.ToText();
  }
  // The declared type stays char even after numbers were stored, so the type code does not tell
  // the kind of the current value.
  EXPECT_EQ(VariableTypeCode("v", state_), kTypeChar);
  EXPECT_THROW(SetVariable("v", V::Text("1,000"), state_), ConversionError);
  // Text that is not a number is not always kept as text: "a1b" above is stored, while "x1"
  // throws.
  EXPECT_THROW(SetVariable("v", V::Text("x1"), state_), ConversionError);
  // Setting does not create a variable; it has to be defined first.
  EXPECT_THROW(SetVariable("missing", V::Integer(1), state_), ProgramEnds);
}

TEST_F(VariablesTest, incrementAddsOneToAWholeNumber) {
  DefineVariable("i", "int", V::Integer(41), state_);
  IncrementVariable("i", state_);
  EXPECT_EQ(GetVariableOrWarn("i", state_), V::Integer(42));
  DefineVariable("t", "char", V::Text("x"), state_);
  EXPECT_THROW(IncrementVariable("t", state_), ConversionError);
  DefineVariable("top", "int", V::Integer(2147483647), state_);
  // The sum 2147483648 does not fit an integer. Add alone would turn it into a float, but an
  // increment throws.
  EXPECT_THROW(IncrementVariable("top", state_), ConversionError);
}

// Fills every slot, so that the next definition is the first one too many; the refusal must leave
// the count and the stored values as they were.
TEST_F(VariablesTest, theTableRefusesTheVariableAfterItsLastSlot) {
  for (int i = 0; i < MacroState::kVariableSlots; ++i) {
    DefineVariable("v" + std::to_string(i), "int", V::Integer(i), state_);
  }
  EXPECT_THROW(DefineVariable("one_more", "int", V::Integer(0), state_), LimitError);
  EXPECT_EQ(state_.variable_count(), MacroState::kVariableSlots);
  EXPECT_EQ(GetVariableOrWarn("v6000", state_), V::Integer(6000));
}

TEST_F(VariablesTest, resetEmptiesTheState) {
  DefineVariable("x", "int", V::Integer(1), state_);
  state_.header = "h";
  state_.Reset();
  EXPECT_EQ(state_.variable_count(), 0);
  EXPECT_FALSE(VariableExists("x", state_));
  // Defining x again without a duplicate message proves that the old entry is gone, not merely
  // hidden.
  DefineVariable("x", "int", V::Integer(2), state_);
  EXPECT_TRUE(ui_.messages().empty());
  EXPECT_EQ(GetVariableOrWarn("x", state_), V::Integer(2));
}

}  // namespace
}  // namespace quorrin
