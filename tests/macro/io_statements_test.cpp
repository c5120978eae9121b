#include <gtest/gtest.h>

#include <filesystem>

#include "platform/errors.h"
#include "run_fixture.h"

namespace quorrin {
namespace {

using V = ScriptValue;
using Lines = std::vector<std::string>;

class OutputStatementsTest : public testing::RunFixture {};

TEST_F(OutputStatementsTest, printJoinsItsArgumentsAndShowsErrorWhenTheyDoNotJoin) {
  Run(R"(char n = Ann; int c = 3; print("Name:", n); print("Count:", c); print(n, " again");)");
  EXPECT_EQ(ViewLines(), (Lines{"Name:Ann", "Ann again"}));
  // A text joined with a number turns numeric and fails; no line is added.
  EXPECT_EQ(ui_.messages(), Lines{"ERROR!"});
}

struct FillCase {
  const char* script;
  const char* line;
};

TEST_F(OutputStatementsTest, printfFillsEachPlaceholderUpToItsTerminator) {
  const FillCase cases[] = {
      {R"(int c = 3; printf("Count %d lines", c);)", "Count 3 lines"},
      {R"(int c = 3; printf("%d%%", c);)", "3%"},
      {R"(int c = 3; char s = Ann; printf("%s has %d", s, c);)", "Ann has 3"},
      {R"(int c = 7; printf("[%5d] [%-3d]", c, c);)", "[    7] [7  ]"},
      {R"(int c = 255; printf("%x %.4d", c, c);)", "FF 0255"},
      {R"(float f = 2.5; printf("%.3f", f);)", "2.500"},
      {R"(char s = abcdef; printf("%.3s", s);)", "abc"},
      {R"(int c = 3; printf("no placeholder", c);)", "no placeholder"},
      // A "%" inside an inserted text is taken by the next argument.
      {R"(char p = "%d"; int c = 4; printf("%s", p, c);)", "4"},
      // An empty value inserts nothing.
      {R"x(char e; e = ab12; printf("(%s )", e);)x", "()"},
  };
  for (const FillCase& c : cases) {
    view_.Clear();
    Run(c.script);
    EXPECT_EQ(ViewLines(), Lines{c.line}) << c.script;
  }
  EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(OutputStatementsTest, aPlaceholderArgumentMustNameAVariable) {
  Run(R"(printf("[%s]", 5);)");
  EXPECT_EQ(ViewLines(), Lines{"[]"});
  EXPECT_EQ(ui_.messages(), Lines{"GetVarData: 5 failed!"});
  // The empty text does not fit %d.
  EXPECT_THROW(Run(R"(printf("%d", 5);)"), FormatError);
  EXPECT_THROW(Run(R"(char s = x; printf("%d", s);)"), FormatError);
  // Without a space the placeholder runs to the end: two placeholders, one value.
  EXPECT_THROW(Run(R"(int c = 255; printf("%x/%.4d", c, c);)"), FormatError);
}

TEST_F(OutputStatementsTest, sprintfEndsPlaceholdersAtSlashesAndStoresTheResult) {
  Run(R"(char path; char dir = saves; char file = ann.chr; sprintf(path, "%s\%s", dir, file);)");
  EXPECT_EQ(Value("path"), V::Text("saves\\ann.chr"));
  Run(R"(char n; char a = ab; char b = cd; sprintf(n, "%s/%s", a, b);)");
  EXPECT_EQ(Value("n"), V::Text("ab/cd"));
  // The target is typed by the result's text.
  Run(R"(char n; int a = 12; sprintf(n, "%d", a);)");
  EXPECT_EQ(Value("n"), V::Integer(12));
  EXPECT_THROW(Run(R"(int a = 1; sprintf(missing, "%d", a);)"), ProgramEnds);
  EXPECT_EQ(ui_.messages().back(), "Script Error: Cannot find variable \"missing\"");
}

TEST_F(OutputStatementsTest, withoutAScriptViewPrintAndPrintfDoNothing) {
  host_.AttachScriptView(nullptr);
  Run(R"(int c = 1; print("x", c); printf("%d", 5); char s; sprintf(s, "%d", c);)");
  EXPECT_TRUE(ui_.messages().empty());
  EXPECT_EQ(Value("s"), V::Integer(1));
}

TEST_F(OutputStatementsTest, fprintfAndFprintWriteToTheFileInTheWorkingFolder) {
  Run(R"(int a = 5; char s = "it's"; fopen(out.txt, rewrite); fprintf("a=%d\n", a); fprintf("'%s'", s); fprint("b", "c"); fclose;)");
  EXPECT_EQ(folder_.Read("out.txt"), "a=5\r\n'it's'bc");
  Run(R"(int a = 6; fopen(out.txt, append); fprintf("+%d", a); fclose;)");
  EXPECT_EQ(folder_.Read("out.txt"), "a=5\r\n'it's'bc+6");
  Run(R"(fopen(out.txt, REWRITE); fclose;)");
  EXPECT_EQ(folder_.Read("out.txt"), "");
}

TEST_F(OutputStatementsTest, writingAfterResetEndsTheProgramButPrintfDoesNot) {
  folder_.Write("in.txt", "data");
  Run(R"(int x = 1; fopen(in.txt, reset); printf("%d", x);)");
  EXPECT_EQ(ViewLines(), Lines{"1"});
  EXPECT_THROW(Run(R"(int x = 1; fopen(in.txt, reset); fprint(x);)"), ProgramEnds);
  EXPECT_EQ(ui_.messages().back(), "Script Error: Cannot write to file in read mode!");
  // fclose leaves the mode, so the refusal outlives the file.
  EXPECT_THROW(Run(R"(int x = 1; fopen(in.txt, reset); fclose; fprintf("%d", x);)"), ProgramEnds);
  EXPECT_EQ(folder_.Read("in.txt"), "data");
}

TEST_F(OutputStatementsTest, fileErrorsLeaveTheRun) {
  const char* scripts[] = {
      "fopen(missing.txt, reset);",
      "fopen(missing.txt, append);",
      "fopen(missing.txt, binaryreset);",
      "fopen(\"no/such/folder.txt\", rewrite);",
      "fclose;",
      "fprint(x);",
      "fopen(out.txt, rewrite); fclose; fclose;",
  };
  for (const char* script : scripts) {
    EXPECT_THROW(Run(script), IoError) << script;
  }
}

TEST_F(OutputStatementsTest, anUnknownFileModeIsReportedWhenReadAndEndsTheProgramWhenRun) {
  EXPECT_THROW(Run("fopen(x.txt, sideways);"), ProgramEnds);
  EXPECT_EQ(ui_.messages(), (Lines{"Parse error: Invalid file open mode \"sideways\"",
                                   "Script Error: Script runtime error: Unknown filemode \"SIDEWAYS\""}));
}

TEST_F(OutputStatementsTest, theBinaryFileIsTheHostsAndOutlivesTheRun) {
  Run("fopen(data.bin, binaryrewrite);");
  EXPECT_TRUE(host_.BinaryFile().is_open());
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / "data.bin"));
  Run("fopen(data.bin, binaryreset);");
  EXPECT_TRUE(host_.BinaryFile().is_open());
  // fclose closes the text file only.
  EXPECT_THROW(Run("fopen(data.bin, binaryreset); fclose;"), IoError);
}

struct InputCase {
  const char* line;
  V stored;
  const char* diagnostic;
};

TEST_F(OutputStatementsTest, inputStoresALineTypedByItsText) {
  const InputCase cases[] = {
      {"42\n", V::Integer(42), "Vartype of n = 3\n"},
      {" -7\r\n", V::Integer(-7), "Vartype of n = 3\n"},
      {"$1F\n", V::Integer(31), "Vartype of n = 3\n"},
      {"1.5\n", V::Float(1.5), "Vartype of n = 5\n"},
      {"hello world\n", V::Text("hello world"), "Vartype of n = 256\n"},
      {"\n", V::Text(""), "Vartype of n = 256\n"},
  };
  for (const InputCase& c : cases) {
    input_.clear();
    input_.str(c.line);
    diagnostics_.str("");
    Run("char n; input(n);");
    EXPECT_EQ(Value("n"), c.stored) << c.line;
    EXPECT_EQ(diagnostics_.str(), c.diagnostic) << c.line;
  }
}

TEST_F(OutputStatementsTest, inputThatCannotBeStoredOrReadStopsTheRun) {
  input_.str("1,000\n");
  EXPECT_THROW(Run("int n; input(n);"), ProgramEnds);
  EXPECT_EQ(ui_.messages().back(), "Script Error: Invalid integer / string value!");
  input_.clear();
  input_.str("");
  EXPECT_THROW(Run("int n; input(n);"), IoError);
}

}  // namespace
}  // namespace quorrin
