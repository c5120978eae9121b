#include "macro/reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "macro/variables.h"
#include "platform/errors.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

using V = ScriptValue;

class ReaderTest : public ::testing::Test {
 protected:
  void Read(std::string_view text) { ReadMacroText(text, "test.scp", state_); }
  V Value(std::string_view name) { return GetVariableOrWarn(name, state_); }
  const MacroCommand& Command(int i) { return state_.commands.at(static_cast<std::size_t>(i)); }
  const V& Operand(int slot) { return state_.operands.at(static_cast<std::size_t>(slot)).value; }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < state_.variable_count(); ++i) names.push_back(state_.variable_at(i).name);
    return names;
  }

  ScriptedUi ui_;
  MacroState state_{ui_};
};

TEST_F(ReaderTest, declarationFormsAndTheirQuirks) {
  Read(
      "int a, b; char c; float f; bool flag; Int x = 3; int y = -5; float g = 2.5; "
      "char s = \"two words\"; char t = y; int z = 1 + 2; slong big;");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "y", "g", "s", "t", "z", "big"}));
  EXPECT_EQ(Value("a"), V::Integer(0));
  EXPECT_EQ(Value("c"), V::Text(""));
  EXPECT_EQ(Value("y"), V::Integer(-5));
  EXPECT_EQ(Value("g"), V::Float(2.5));
  EXPECT_EQ(Value("s"), V::Text("two words"));
  EXPECT_EQ(Value("t"), V::Text("y"));   // the word, not the variable y
  EXPECT_EQ(Value("z"), V::Integer(1));  // only the first token is read
  EXPECT_EQ(Value("big"), V::Integer(0));
  EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(ReaderTest, aListDeclarationTakesEveryTokenUpToTheSemicolon) {
  Read("int a, b = 5; int c, d;");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "=", "5", "c", "d"}));
}

TEST_F(ReaderTest, defarrayDefinesTheCountAndTheElementsAsTexts) {
  Read("defarray names = (a, \"b c\", 3); defarray e = (); DEFARRAY x = y;");
  EXPECT_EQ(Value("names_cnt"), V::Integer(3));
  EXPECT_EQ(Value("names[0]"), V::Text("a"));
  EXPECT_EQ(Value("names[1]"), V::Text("b c"));
  EXPECT_EQ(Value("names[2]"), V::Text("3"));
  EXPECT_EQ(Value("e_cnt"), V::Integer(0));
  EXPECT_FALSE(VariableExists("e[0]", state_));
  // The malformed third one reports what it expected and still counts.
  EXPECT_EQ(ui_.messages(),
            (std::vector<std::string>{
                "Parse error: DEFARRAY: Expected \"(\" - but 'y' found.",
                "Parse error: Expected semicolon in the end of an array definition - but '' found.",
            }));
}

TEST_F(ReaderTest, aReadingErrorStopsReadingAndKeepsWhatWasRead) {
  Read("int before = 1; int x = abc; int after = 2;");
  EXPECT_EQ(Names(), std::vector<std::string>{"before"});
  EXPECT_EQ(ui_.messages(),
            std::vector<std::string>{"ERROR loading test.scp\r\n'abc' is not a valid integer value"});
}

TEST_F(ReaderTest, operandTokensAreTypedByTheirDigitsAndLetters) {
  std::ostringstream diagnostics;
  state_.set_diagnostics(&diagnostics);
  Read("int x; x = 0; ShowMessage(12, 3.25, 0.1, ab1, abc, ab12c, \"50 %%\", \"%0.3d\");");
  const MacroCommand& call = Command(1);
  ASSERT_EQ(call.arg_count(), 8);
  EXPECT_EQ(Operand(call.arg_slot(0)), V::Integer(12));
  EXPECT_EQ(Operand(call.arg_slot(1)), V::Float(3.25));
  EXPECT_EQ(Operand(call.arg_slot(2)), V::Float(static_cast<double>(0.1f)));
  EXPECT_EQ(Operand(call.arg_slot(2)).ToText(), "0.100000001490116");
  EXPECT_EQ(Operand(call.arg_slot(3)), V());  // two letters, one digit
  EXPECT_EQ(Operand(call.arg_slot(4)), V::Text("abc"));
  EXPECT_EQ(Operand(call.arg_slot(5)), V::Text("ab12c"));
  EXPECT_EQ(Operand(call.arg_slot(6)), V::Text("50 %%"));  // would be empty but for the %
  EXPECT_EQ(Operand(call.arg_slot(7)), V::Text("%0.3d"));
  EXPECT_EQ(ui_.messages(), (std::vector<std::string>{"Float!", "Float!"}));
  EXPECT_EQ(diagnostics.str(), "3.25\n0.100000001490116\n");
  // "50%" still goes through the float row and is no number.
  Read("ShowMessage(\"50%\");");
  EXPECT_EQ(ui_.messages().back(), "ERROR loading test.scp\r\n'50%' is not a valid floating point value");
}

TEST_F(ReaderTest, hostCallsTakeTheTokenBeforeEachCommaOrTheClosingParenthesis) {
  Read("ShowMessage(\"a\", x); InitItems(); NewScript(-5); Compile(a b, c);");
  ASSERT_EQ(state_.command_count, 4);
  EXPECT_EQ(Command(0).kind(), 8197);
  ASSERT_EQ(Command(0).arg_count(), 2);
  EXPECT_EQ(Operand(Command(0).arg_slot(0)), V::Text("a"));
  EXPECT_EQ(Operand(Command(0).arg_slot(1)), V::Text("x"));
  EXPECT_EQ(Command(1).kind(), 8207);
  EXPECT_EQ(Command(1).arg_count(), 0);
  EXPECT_EQ(Command(2).arg_count(), 1);
  EXPECT_EQ(Operand(Command(2).arg_slot(0)), V::Integer(5));
  EXPECT_EQ(Command(3).kind(), 8195);
  EXPECT_EQ(Command(3).arg_count(), 2);
  EXPECT_EQ(Operand(Command(3).arg_slot(0)), V::Text("b"));
  // Names are case-sensitive.
  Read("showmessage(\"a\");");
  EXPECT_EQ(state_.command_count, 0);
}

TEST_F(ReaderTest, assignmentsAreRecognisedAfterASemicolonOrAParenthesisBeforeEquals) {
  std::ostringstream diagnostics;
  state_.set_diagnostics(&diagnostics);
  Read("int x; char s; x = 2 + 3 * 4; { x = 1; } if (x = 1) x = 5; s = a - b / c;");
  // x = 2 + 3 * 4 (after ;), the if, x = 5 (after ")" with "="), s = ... ;
  // the one right after "{" is passed over. The if has no block of its own.
  ASSERT_EQ(state_.command_count, 4);
  const MacroCommand& first = Command(0);
  EXPECT_EQ(first.kind(), kStmtAssignment);
  ASSERT_EQ(first.arg_count(), 4);
  EXPECT_EQ(Operand(first.arg_slot(0)), V::Text("x"));
  EXPECT_EQ(first.operator_before(2), kOpAdd);
  EXPECT_EQ(first.operator_before(3), kOpMultiply);
  EXPECT_EQ(Command(1).kind(), kStmtIf);
  EXPECT_EQ(Command(2).kind(), kStmtAssignment);
  EXPECT_EQ(Command(3).operator_before(2), kOpSubtract);
  EXPECT_EQ(Command(3).operator_before(3), kOpDivide);
  EXPECT_EQ(diagnostics.str(), "multiplu!\n");
  EXPECT_EQ(ui_.messages(),
            (std::vector<std::string>{
                "Parse error: Variable 's' is of type CHAR, substract operation not allowed.",
                "Parse error: Variable 's' is of type CHAR, division operation not allowed.",
                "Parse error: The block of the if at statement 1 is never closed; when its condition "
                "fails the script ends",
            }));
}

TEST_F(ReaderTest, ifConditionsAndTheirBlock) {
  Read("int x; int y; x = 0; if (x = 5 & y not NULL, x leq 3 and x lseq -2 ) { x = 1; y = 2; } x = 3;");
  const MacroCommand& c = Command(1);
  ASSERT_EQ(c.kind(), kStmtIf);
  ASSERT_EQ(c.cond_count(), 4);
  EXPECT_EQ(c.cond_comparison(0), kCondEqual);
  EXPECT_EQ(c.cond_comparison(1), kCondNot);
  EXPECT_EQ(c.cond_comparison(2), kCondLeqMeansGreaterOrEqual);
  EXPECT_EQ(c.cond_comparison(3), kCondLseqMeansGreater);
  EXPECT_EQ(Operand(c.cond_left_slot(0)), V::Text("x"));
  EXPECT_EQ(Operand(c.cond_right_slot(0)), V::Integer(5));
  EXPECT_EQ(Operand(c.cond_right_slot(1)), V::Text("NULL"));
  EXPECT_EQ(Operand(c.cond_right_slot(3)), V::Text("-"));  // the minus is its own token
  EXPECT_EQ(c.then_target(), 2);
  EXPECT_EQ(c.else_target(), 3);  // x = 1 follows "{" and is passed over; y = 2 is command 2
  EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(ReaderTest, conditionsWithoutAComparisonAreReportedAndNeverHold) {
  Read("int x; if (x ! 1) { } if (x) { }");
  EXPECT_EQ(Command(0).cond_comparison(0), 0);
  EXPECT_EQ(Command(1).cond_comparison(0), 0);
  EXPECT_EQ(ui_.messages(), (std::vector<std::string>{
                                "Parse error: Ifval type \"!\" not supported..",
                                "Parse error: Condition \"x\" has no comparison",
                            }));
}

TEST_F(ReaderTest, anIfWhoseBlockIsNeverClosedEndsTheScriptWhenItFails) {
  Read("int a; int b; a = 0; if (a = 1) { if (b = 2) { ; a = 3; } } ; a = 4;");
  // The inner if takes the first "}"; the outer one is never closed.
  EXPECT_EQ(Command(2).else_target(), 4);
  EXPECT_EQ(Command(1).else_target(), state_.command_count);
  EXPECT_EQ(ui_.messages(),
            std::vector<std::string>{"Parse error: The block of the if at statement 1 is never "
                                     "closed; when its condition fails the script ends"});
}

TEST_F(ReaderTest, anIfLeftOpenWhenAnErrorStopsReadingEndsTheScriptWhenItFails) {
  // The call with twelve arguments stops reading inside the if's block; the
  // loading error is the one box.
  Read("int a; a = 0; if (a = 1) { ShowMessage(1,2,3,4,5,6,7,8,9,10,11,12); } a = 4;");
  ASSERT_EQ(state_.command_count, 2);
  EXPECT_EQ(Command(1).else_target(), 2);
  EXPECT_EQ(ui_.messages(),
            std::vector<std::string>{"ERROR loading test.scp\r\nA statement may hold at most 11 arguments"});

  ui_.Clear();
  Read("int a; if (a = 1) { int b = 12abc; }");
  EXPECT_EQ(ui_.messages(),
            std::vector<std::string>{"ERROR loading test.scp\r\n'12abc' is not a valid integer value"});
  EXPECT_EQ(Command(0).else_target(), 1);
}

TEST_F(ReaderTest, aScriptErrorInsideAnOpenIfIsTheOnlyBox) {
  EXPECT_THROW(Read("int a; if (a = 1) { input(nothing); }"), ProgramEnds);
  EXPECT_EQ(ui_.messages(), std::vector<std::string>{"Script Error: Cannot find variable \"nothing\""});
}

TEST_F(ReaderTest, aWordOfAHundredThousandBracketsReads) {
  // The index word of "[[[...i" is "[[...i", whose own is "[...i", and so on.
  const std::string brackets(100000, '[');
  Read("int i = 1; int x; x = " + brackets + "; print(" + brackets + "i);");
  EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front().substr(0, 200);
  EXPECT_EQ(state_.command_count, 2);
  EXPECT_EQ(Operand(Command(1).arg_slot(0)), V::Text(brackets + "i"));
}

TEST_F(ReaderTest, forLoopsAndTheirBody) {
  Read("int i; int n; for (i = 0 to 3) { ; n = i; } for (k = 1 downto n) { } for (i = 0 upto 2) { }");
  const MacroCommand& loop = Command(0);
  ASSERT_EQ(loop.kind(), kStmtFor);
  ASSERT_EQ(loop.arg_count(), 3);
  EXPECT_EQ(Operand(loop.arg_slot(0)), V::Text("i"));
  EXPECT_EQ(Operand(loop.arg_slot(1)), V::Integer(0));
  EXPECT_EQ(Operand(loop.arg_slot(2)), V::Integer(3));
  EXPECT_EQ(loop.loop_start(), 1);
  EXPECT_EQ(loop.loop_end(), 2);
  EXPECT_EQ(Operand(Command(2).arg_slot(2)), V::Text("n"));
  EXPECT_EQ(ui_.messages(), (std::vector<std::string>{
                                "Parse error: Undeclared variable 'k'",
                                "Parse error: 'to' or 'downto' expected - but 'upto' found.",
                            }));
}

TEST_F(ReaderTest, outputAndFileStatementsCompileTheirArguments) {
  Read(
      "int c; char path; PRINT(\"Name:\", c); printf(\"Count %d lines\", c); "
      "sprintf(path, \"%s\\%s\", a, b); fopen(out.txt, rewrite); fopen(x, sideways); "
      "fprintf(\"a=%d\\n\", c); fprint(c); fclose; input(c);");
  std::vector<std::int32_t> kinds;
  for (int i = 0; i < state_.command_count; ++i) kinds.push_back(Command(i).kind());
  EXPECT_EQ(kinds, (std::vector<std::int32_t>{kStmtPrint, kStmtPrintf, kStmtSprintf, kStmtFopen, kStmtFopen,
                                              kStmtFprintf, kStmtFprint, kStmtFclose, kStmtInput}));
  EXPECT_EQ(Command(0).arg_count(), 2);
  EXPECT_EQ(Operand(Command(1).arg_slot(0)), V::Text("Count %d lines"));
  EXPECT_EQ(Operand(Command(2).arg_slot(0)), V::Text("path"));
  EXPECT_EQ(Operand(Command(2).arg_slot(1)), V::Text("%s\\%s"));
  EXPECT_EQ(Command(2).arg_count(), 4);
  EXPECT_EQ(Operand(Command(3).arg_slot(0)), V::Text("out.txt"));
  EXPECT_EQ(Operand(Command(3).arg_slot(1)), V::Text("REWRITE"));
  EXPECT_EQ(Operand(Command(5).arg_slot(0)), V::Text("a=%d\r\n"));
  EXPECT_EQ(Command(8).arg_slot(0), 0);  // the slot of the variable c
  EXPECT_EQ(ui_.messages(), std::vector<std::string>{"Parse error: Invalid file open mode \"sideways\""});
}

TEST_F(ReaderTest, statementWordsInsideLiteralsAreStatementsToo) {
  Read("ShowMessage(\"print\", x);");
  ASSERT_EQ(state_.command_count, 2);
  EXPECT_EQ(Command(0).kind(), 8197);
  EXPECT_EQ(Command(1).kind(), kStmtPrint);
}

TEST_F(ReaderTest, diagnosticsAndSmallForms) {
  std::ostringstream diagnostics;
  state_.set_diagnostics(&diagnostics);
  Read("header \"My tools\"; add_text(a, b, greeting, \"Hello there\"); x */ y;");
  EXPECT_EQ(state_.header, "My tools");
  EXPECT_EQ(Value("greeting"), V::Text("Hello there"));
  EXPECT_EQ(diagnostics.str(), "Add text: a ... b ... greeting\n");
  EXPECT_EQ(ui_.messages(), std::vector<std::string>{"Comment begin specifier \"/*\" was parsed in! ERROR!"});
}

TEST_F(ReaderTest, tablesThatWouldOverflowStopReadingWithAClearError) {
  std::string many;
  for (int i = 0; i < 102; ++i) many += "fclose;";
  Read(many);
  EXPECT_EQ(state_.command_count, 101);
  EXPECT_NE(ui_.messages().back().find("at most 101 statements"), std::string::npos);
  std::string operands = "int x;";
  for (int i = 0; i < 51; ++i) operands += "x = 1;";  // two operands each
  Read(operands);
  EXPECT_EQ(state_.operand_count, 101);
  EXPECT_NE(ui_.messages().back().find("at most 101 operands"), std::string::npos);

  std::string conditions = "int x; if (";
  for (int i = 0; i < 12; ++i) conditions += "x = " + std::to_string(i) + " & ";
  Read(conditions + "x = 1) { }");
  EXPECT_NE(ui_.messages().back().find("at most 11 conditions"), std::string::npos);

  Read("ShowMessage(1,2,3,4,5,6,7,8,9,10,11,12);");
  EXPECT_NE(ui_.messages().back().find("at most 11 arguments"), std::string::npos);
  EXPECT_EQ(state_.command_count, 0);
}

TEST_F(ReaderTest, aScriptOfTenThousandTokensStopsAtTheTokenLimitWithNothingBuilt) {
  std::string text;
  for (int i = 0; i < 2500; ++i) text += "x = " + std::to_string(i) + ";";  // 4 tokens each
  Read("int x; " + text);
  EXPECT_EQ(ui_.messages(), std::vector<std::string>{
                                "ERROR loading test.scp\r\nToo many tokens: a script may hold at most 6001"});
  EXPECT_EQ(state_.variable_count(), 0);
  EXPECT_EQ(state_.command_count, 0);
}

TEST_F(ReaderTest, formsMissingTheirClosingTokenStopAtTheLastToken) {
  Read("int a, b,");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));

  Read("defarray d = (1, 2,");
  EXPECT_EQ(Value("d_cnt"), V::Integer(2));
  EXPECT_EQ(ui_.messages().back(),
            "Parse error: Expected semicolon in the end of an array definition - but '' found.");

  Read("ShowMessage(a, b,");
  ASSERT_EQ(state_.command_count, 1);
  EXPECT_EQ(Command(0).arg_count(), 2);

  Read("int x; x = 1 + 2 +");
  ASSERT_EQ(state_.command_count, 1);
  EXPECT_EQ(Command(0).arg_count(), 3);

  Read("int x; if (x = 1 & x = 2 &");
  ASSERT_EQ(state_.command_count, 1);
  EXPECT_EQ(Command(0).cond_count(), 2);

  Read("printf(\"%d\", a, b,");
  ASSERT_EQ(state_.command_count, 1);
  EXPECT_EQ(Command(0).arg_count(), 3);
}

TEST(RunScriptFileTest, aMissingFileLeavesTheStateAsItWas) {
  testing::TempFolder folder;
  ScriptedUi ui;
  FixedClock clock{LocalTime{}};
  Env env(ui, clock, folder.path());
  MacroState state(ui);
  folder.Write("tools/first.scp", "int kept = 1;");
  ReadMacroFile("tools\\first.scp", state, env);
  ReadMacroFile("missing.scp", state, env);
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"Cannot find macroscript file 'missing.scp'!"});
  EXPECT_EQ(GetVariableOrWarn("kept", state), V::Integer(1));

  // Reading a file again replaces what the first reading defined.
  ReadMacroFile("tools\\first.scp", state, env);
  ASSERT_EQ(state.variable_count(), 1);
  EXPECT_EQ(state.variable_at(0).name, "kept");
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"Cannot find macroscript file 'missing.scp'!"});
}

}  // namespace
}  // namespace quorrin
