#include <gtest/gtest.h>

#include "platform/errors.h"
#include "run_fixture.h"

namespace quorrin {
namespace {

using V = ScriptValue;
using Lines = std::vector<std::string>;

class ExecutorTest : public testing::RunFixture {
 protected:
  // Whether the block of `if (condition)` runs after the declarations.
  bool BlockRuns(const std::string& declarations, const std::string& condition) {
    view_.Clear();
    Run(declarations + " if (" + condition + ") { print(ran); } print(after);");
    EXPECT_EQ(ViewLines().back(), "after");
    return ViewLines().front() == "ran";
  }
};

struct IfCase {
  const char* declarations;
  const char* condition;
  bool runs;
};

TEST_F(ExecutorTest, ifConditionsHoldByTheirComparisonCode) {
  const IfCase cases[] = {
      {"int x = 5;", "x = 5", true},
      {"int x = 6;", "x = 5", false},
      {"int x = 4;", "x > 3", true},
      {"int x = 3;", "x > 3", false},
      {"int x = 2;", "x < 3", true},
      {"int x = 3;", "x < 3", false},
      // leq holds for greater or equal, lseq for greater.
      {"int x = 3;", "x leq 3", true},
      {"int x = 4;", "x leq 3", true},
      {"int x = 2;", "x leq 3", false},
      {"int x = 3;", "x lseq 3", false},
      {"int x = 4;", "x lseq 3", true},
      {"char s;", "s = NULL", true},
      {"char s = a;", "s = NULL", false},
      {"char s;", "s not NULL", false},
      {"char s = a;", "s NOT NULL", true},
      {"char s = abc;", "s not abd", true},
      // Only = looks the right word up as a variable.
      {"int a = 7; int b = 7;", "a = b", true},
      {"int a = 7; int b = 8;", "a = b", false},
      {"char b = b;", "b > a", true},
      {"int a = 1; int b = 2;", "a = 1 & b = 2", true},
      {"int a = 1; int b = 3;", "a = 1 & b = 2", false},
      {"int a = 1; int b = 2;", "a = 1 , b = 2 and a < 2", true},
      {"", "", true},  // no condition always holds
  };
  for (const IfCase& c : cases) {
    EXPECT_EQ(BlockRuns(c.declarations, c.condition), c.runs)
        << c.declarations << " if (" << c.condition << ")";
  }
  EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(ExecutorTest, ifConditionErrorsLeaveTheRun) {
  // > compares with the word b itself, which is no number.
  EXPECT_THROW(Run("int a = 1; int b = 2; if (a > b) { print(ran); }"), ConversionError);
  // A left word naming no variable compares the empty text, after its box.
  EXPECT_FALSE(BlockRuns("", "nothing = x"));
  EXPECT_EQ(ui_.messages().back(), "GetVarData: nothing failed!");
  // An operator the reader refused never holds.
  EXPECT_FALSE(BlockRuns("int x = 1;", "x ! 1"));
}

TEST_F(ExecutorTest, anIfJumpingToTheEndOfALoopBodyStillRepeatsTheLoop) {
  // The failing if jumps past the body's last command, which counts as
  // reaching the end of the body.
  Run("int i; for (i = 0 to 4) { printf(\"%d\", i); if (i = 2) { print(two); } }");
  EXPECT_EQ(ViewLines(), (Lines{"0", "1", "2", "two", "3"}));
}

struct ForCase {
  const char* loop;
  Lines printed;
};

TEST_F(ExecutorTest, forRunsItsBodyOnceAtLeastAndCountsUpwards) {
  const ForCase cases[] = {
      {"for (i = 0 to 3)", {"0", "1", "2"}}, {"for (i = 3 to 3)", {"3"}},
      {"for (i = 5 to 2)", {"5"}},           {"for (i = 0 downto 3)", {"0", "1", "2"}},
      {"for (i = n to m)", {"2", "3", "4"}},
  };
  for (const ForCase& c : cases) {
    view_.Clear();
    Run(std::string("int i; int n = 2; int m = 5; ") + c.loop + " { printf(\"%d\", i); }");
    EXPECT_EQ(ViewLines(), c.printed) << c.loop;
  }
}

TEST_F(ExecutorTest, aForInsideAnotherReplacesTheOneLoop) {
  Run("int i; int j; for (i = 0 to 3) { for (j = 0 to 2) { printf(\"%d\", j); } printf(\"%d\", i); }");
  // The inner loop's body reaches to the outer "}", and the outer loop is
  // never repeated: i stays 0.
  EXPECT_EQ(ViewLines(), (Lines{"0", "0", "1", "0"}));
  EXPECT_EQ(Value("i"), V::Integer(0));
}

TEST_F(ExecutorTest, aLoopVariableThatIsNoNumberStopsTheRun) {
  EXPECT_THROW(Run("char s; for (s = a to 3) { print(x); }"), ConversionError);
}

struct AssignCase {
  const char* script;
  const char* target;
  V expected;
};

TEST_F(ExecutorTest, assignmentsComputeLeftToRightInNumberOrTextMode) {
  const AssignCase cases[] = {
      {"int x; x = 2 + 3 * 4;", "x", V::Integer(20)},
      {"int x; x = 7 / 2;", "x", V::Float(3.5)},
      {"int x; x = - 5;", "x", V::Integer(-5)},
      {"int x; x = 1 2;", "x", V::Integer(2)},  // no operator: the value replaces
      {"int x = 4; int y; y = x * x - 1;", "y", V::Integer(15)},
      {"char s; s = ab + cd;", "s", V::Text("abcd")},
      {"char s; s = ab cd;", "s", V::Text("abcd")},
      {"char s = \"x\"; char t; t = s + \"y\";", "t", V::Text("xy")},
      {"char n; n = 5;", "n", V::Integer(5)},                 // number mode, and the text decides the kind
      {"char s = 5; int t; t = s + 3;", "t", V::Integer(8)},  // text mode: "" + 5 + 3 goes numeric
  };
  for (const AssignCase& c : cases) {
    Run(c.script);
    EXPECT_EQ(Value(c.target), c.expected) << c.script;
  }
}

TEST_F(ExecutorTest, anAssignmentFromALiteralWritesTheAssignLine) {
  Run("int x; int y = 1; x = 3 + y; x = y + 3;");
  EXPECT_EQ(diagnostics_.str(), "Assign 3\n");
}

TEST_F(ExecutorTest, anyAssignmentErrorEndsTheProgram) {
  const std::pair<const char*, const char*> cases[] = {
      {"int n = 1; n = n + abc;", "Script Error: Exception : \"'abc' is not a valid floating point value\""},
      {"int n = 1; char e; e = ab12 + 1;",
       "Script Error: Exception : \"Invalid operation on an empty value\""},
      {"int n; n = ;", "Script Error: Exception : \"Nothing is assigned to n\""},
      // The float result's text is read back as a whole number, which does not fit.
      {"int x = 2147483647; x = x + 1;",
       "Script Error: Exception : \"'2147483648' is not a valid integer value\""},
  };
  for (const auto& [script, message] : cases) {
    EXPECT_THROW(Run(script), ProgramEnds) << script;
    EXPECT_EQ(ui_.messages().back(), message);
  }
}

TEST_F(ExecutorTest, runningAgainStartsFromTheVariablesTheFirstRunLeft) {
  Read("int n = 1; n = n + 1;");
  RunMacroCommands(tools(), host_);
  RunMacroCommands(tools(), host_);
  EXPECT_EQ(Value("n"), V::Integer(3));
}

TEST_F(ExecutorTest, anUnclosedIfWhoseConditionFailsEndsTheRun) {
  Run("int a; a = 0; if (a = 1) { if (a = 2) { print(inner); } print(outer); } ; a = 4;");
  EXPECT_TRUE(ViewLines().empty());
  EXPECT_EQ(Value("a"), V::Integer(0));
}

TEST_F(ExecutorTest, anIfLeftOpenByAReadingErrorEndsTheRunWhenItFails) {
  Run("int a; a = 0; if (a = 1) { ShowMessage(1,2,3,4,5,6,7,8,9,10,11,12); } a = 4;");
  EXPECT_EQ(Value("a"), V::Integer(0));
}

}  // namespace
}  // namespace quorrin
