/*
 * Checks the compiler that turns line-based script text into a GameScript record. One test
 * compares each part of a compiled script with statements built by the fixtures and sends it
 * through the file format; the other feeds in bad text and expects an error that names the line.
 */
#include "gamescripts/game_script_source.h"

#include <gtest/gtest.h>

#include "gamescripts/game_script_file.h"
#include "platform/errors.h"
#include "script_fixtures.h"

namespace quorrin {
namespace {

using testing::GlobalVar;
using testing::Num;
using testing::Statement;

TEST(GameScriptSourceTest, compilesTheHeaderAndEveryKindOfOperand) {
  // A line with no if part gets condition opcode 0. In operands, @ sets the focus and o gives the
  // kind as a number, with a value after the colon: pv40@2 is value 40, focus 2, and o5:3 is kind
  // 5, value 3.
  GameScript script = CompileGameScriptSource(
      "# The ferryman\n"
      "desc Tam the ferryman\n"
      "flags 3\r\n"
      "counters 1 0 0 5\n"
      "localflags 5\n"
      "\n"
      "line if 10 | then 4 n20 | else 4 n10\n"
      "line then 3 n-2\n"
      "line if 4 gv12 n5 | then 11 c1 n2 l3 | else 20 pv40@2 pf7@1 o7 o5:3 gf9\n");
  EXPECT_EQ(script.description(), "Tam the ferryman");
  EXPECT_EQ(script.flags, 3);
  EXPECT_EQ(script.counters, (std::array<std::uint8_t, 4>{1, 0, 0, 5}));
  EXPECT_EQ(script.local_flags, 5u);
  ASSERT_EQ(script.line_count, 3);
  EXPECT_EQ(script.lines[0].condition, Statement(10));
  EXPECT_EQ(script.lines[0].action, Statement(4, {Num(20)}));
  EXPECT_EQ(script.lines[0].else_action, Statement(4, {Num(10)}));
  EXPECT_EQ(script.lines[1].condition.opcode, 0);
  EXPECT_EQ(script.lines[1].action, Statement(3, {Num(-2)}));
  EXPECT_EQ(script.lines[2].condition, Statement(4, {GlobalVar(12), Num(5)}));
  EXPECT_EQ(script.lines[2].action,
            Statement(11, {{OperandKind::kCounter, 1, 0}, Num(2), {OperandKind::kLocal, 3, 0}}));
  EXPECT_EQ(script.lines[2].else_action, Statement(20, {{OperandKind::kPcVariable, 40, 2},
                                                        {OperandKind::kPcFlag, 7, 1},
                                                        {7, 0, 0},
                                                        {5, 3, 0},
                                                        {OperandKind::kGlobalFlag, 9, 0}}));
  // What it compiles to survives the file format.
  GameScript read;
  std::istringstream in(EncodeGameScript(script));
  ReadGameScript(in, "01042tam.scr", read);
  EXPECT_EQ(read.lines[2], script.lines[2]);
}

TEST(GameScriptSourceTest, refusesWhatItCannotReadNamingTheLine) {
  for (const char* source : {"line then x1\n", "line then 4 q5\n", "line when 4\n", "speed 3\n",
                             "line then 1 n1 n2 n3 n4 n5 n6 n7 n8 n9\n",
                             "desc " /* 41 bytes follow */
                             "12345678901234567890123456789012345678901\n"}) {
    try {
      CompileGameScriptSource(std::string("# ok\n") + source);
      ADD_FAILURE() << source;
    } catch (const LimitError& error) {
      EXPECT_NE(std::string(error.what()).find("line 2"), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace quorrin
