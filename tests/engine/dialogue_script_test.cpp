#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_fixture.h"
#include "gamescripts/game_script_source.h"
#include "platform/errors.h"

namespace quorrin {
namespace {

using testing::EngineFixture;

// The members initialise in the order they are declared: engine_ refers into f_ and vars_ comes
// from engine_, so moving f_ below them would bind references to an object not yet built.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  ScriptRunnerTest() {
    // The two extra texts are format strings for the log: %s takes a text and %d the code, so an
    // unhandled action 160 with an empty text is logged as "action  (160)" with two spaces.
    f_.folder_.Write("messages.scp", std::string(testing::kTestMessages) +
                                         "char SCR_UnhandledCondition = \"condition %s (%d)\";\n"
                                         "char SCR_UnhandledAction = \"action %s (%d)\";\n");
    // Reads the file written just above, so the two statements cannot change places.
    f_.dialogue_library_.LoadProgramTexts("messages.scp");
    f_.game_script_library_.StartLog(f_.folder_.path().string());
    engine_.load_state().script_file_name = "00001test.scr";
  }

  // One script line from its source form ("if 3 n2 | then 10 gv5 n7").
  ScriptStatement Action(const std::string& source) {
    f_.game_script_library_.script() = CompileGameScriptSource("line then " + source + "\n");
    return f_.game_script_library_.script().lines[0].action;
  }
  bool Condition(const std::string& source) {
    // The line stays in the library because the engine evaluates it by index. Passing false asks
    // for the result; true is the registering pass tested further down.
    f_.game_script_library_.script() = CompileGameScriptSource("line if " + source + "\n");
    return engine_.EvaluateScriptCondition(0, false);
  }

  EngineFixture f_;
  DialogueEngine& engine_ = f_.engine_;
  WorldVariables& vars_ = engine_.vars();
};

TEST_F(ScriptRunnerTest, actionsChangeTheWorldVariables) {
  struct Case {
    const char* action;
    std::function<void(DialogueEngine&)> setup;
    const char* row;
    const char* value;
  };
  auto none = [](DialogueEngine&) {};
  // Operands carry their kind as a prefix: n is a literal, c a counter, l a local and gv a global
  // variable. For "12 c1 n2 n9" the result is 2 - 9 = -7, and -7 / 2 gives -3 where rounding down
  // would give -4.
  const Case cases[] = {
      {"10 gv12 n5", none, "Global Variable 12", "5"},  // registered first
      {"12 c1 n2 n9", none, "Counter 1", "-7"},
      {"13 l2 n-6 n7", none, "Local 2", "-42"},
      {"14 l2 n-7 n2", none, "Local 2", "-3"},  // truncated towards zero
      {"11 c0 c1 l4",
       [](DialogueEngine& e) {
         e.vars().SetIfPresent("Counter 1", "2");
         e.vars().SetIfPresent("Local 4", "4");
       },
       "Counter 0", "6"},
      {"8 n4", none, "Local flag 4", "1"},
      {"9 n4", [](DialogueEngine& e) { e.vars().SetIfPresent("Local flag 4", "1"); }, "Local flag 4", "0"},
      {"100 n3", none, "Global Flag 3", "1"},
      {"101 n3", none, "Global Flag 3", "0"},
      {"29 o0 o0 l1", [](DialogueEngine& e) { e.character().reaction = -20; }, "Local 1", "-20"},
      {"32 o0 l1", [](DialogueEngine& e) { e.character().armor = 3; }, "Local 1", "3"},
      {"33 n7 o0 l1", [](DialogueEngine& e) { e.character().stat_charisma = 15; }, "Local 1", "15"},
      {"47 n11 o0 l1", [](DialogueEngine& e) { e.character().skills[11] = 4; }, "Local 1", "4"},
      {"97 l1", [](DialogueEngine& e) { e.character().hour = 21; }, "Local 1", "21"},
      {"37 n3 n3 l1", none, "Local 1", "3"},
  };
  for (const auto& c : cases) {
    // Undoes the previous case's rows, so "101 n3" does not inherit the 1 that "100 n3" stored.
    // Character fields set by a setup stay set for the cases after it.
    vars_.SetDefaultRows();
    c.setup(engine_);
    engine_.RunScriptAction(Action(c.action), 0);
    EXPECT_EQ(vars_.GetOrWarn(c.row), c.value) << c.action;
  }
  // The streamed front() is evaluated just when the check fails, and then the list has an element
  // to show.
  EXPECT_TRUE(f_.ui_.messages().empty()) << f_.ui_.messages().front();
}

TEST_F(ScriptRunnerTest, theRandomActionDrawsFromItsRangeBothEndsIncluded) {
  // std::mt19937 seeded with 2026 gives 942082305, 3292560774 and 1773871898
  // first: modulo 6 these are 3, 0 and 2, modulo 2 they are 1, 0 and 0.
  struct Case {
    const char* action;
    std::vector<std::string> drawn;
  };
  const Case cases[] = {
      {"37 n1 n6 l1", {"4", "1", "3"}},
      {"37 n6 n1 l1", {"4", "1", "3"}},  // the smaller operand is the low end
      {"37 n-1 n0 l1", {"0", "-1", "-1"}},
  };
  // The value drawn is the low end plus the remainder: for 1 to 6 that is 1 + 3, 1 + 0 and 1 + 2;
  // for -1 to 0 it is -1 + 1, then -1 twice.
  for (const Case& c : cases) {
    // Reseeding for each case makes all of them consume the same three numbers, which is why
    // swapped operands must give the same list.
    f_.env_.random().Seed(2026);
    std::vector<std::string> drawn;
    for (int k = 0; k < 3; ++k) {
      engine_.RunScriptAction(Action(c.action), 0);
      drawn.push_back(vars_.GetOrWarn("Local 1"));
    }
    EXPECT_EQ(drawn, c.drawn) << c.action;
  }
}

TEST_F(ScriptRunnerTest, actionsThatFailThrowForTheRunToReport) {
  // In turn: division by zero, a product of 2^32, a quotient of 2147483648 that is one too large
  // for 32 bits, a stat index one past the accepted 7, skill indexes beyond either end, and a
  // global variable read as a source without having a value.
  for (const char* action : {"14 l1 n5 n0", "13 l1 n65536 n65536", "14 l1 n-2147483648 n-1", "33 n8 o0 l1",
                             "47 n16 o0 l1", "47 n-1 o0 l1", "10 l1 gv99"}) {
    vars_.SetDefaultRows();
    EXPECT_THROW(engine_.RunScriptAction(Action(action), 0), QuorrinError) << action;
  }
}

TEST_F(ScriptRunnerTest, callsAreTracedAndUnhandledActionsLogged) {
  engine_.RunScriptAction(Action("54 n77"), 0);
  // The 3 is the line number to report and need not exist in the compiled script, which has one
  // line.
  engine_.RunScriptAction(Action("160 n1"), 3);
  // Comparing the whole list also shows that the unhandled action leaves no trace line; it goes to
  // the log.
  EXPECT_EQ(engine_.tracer().lines(), std::vector<std::string>{"call script: 77"});
  const std::string log = f_.folder_.Read("SCRLog.log");
  EXPECT_NE(log.find("(00001test.scr, line 3) \r\naction  (160)\r\n"), std::string::npos) << log;
}

TEST_F(ScriptRunnerTest, conditions) {
  struct Case {
    const char* condition;
    std::function<void(DialogueEngine&)> setup;
    bool holds;
  };
  auto none = [](DialogueEngine&) {};
  // Rows are reset between cases but the character is not, so the plain "1" and "18" must come
  // before the cases that change daytime and npc_is_follower. Condition 5 includes its bound: it
  // holds at 3 against 3 and fails at 4.
  const Case cases[] = {
      {"1", none, true},
      {"1", [](DialogueEngine& e) { e.character().daytime = false; }, false},
      {"3 n2", [](DialogueEngine& e) { e.vars().SetIfPresent("Local flag 2", "1"); }, true},
      {"3 n2", none, false},
      {"4 c1 n3", [](DialogueEngine& e) { e.vars().SetIfPresent("Counter 1", "3"); }, true},
      {"5 c1 n3", [](DialogueEngine& e) { e.vars().SetIfPresent("Counter 1", "3"); }, true},
      {"5 c1 n3", [](DialogueEngine& e) { e.vars().SetIfPresent("Counter 1", "4"); }, false},
      {"4 gv8 n0", none, true},  // registered with 0 before it is read
      {"10", [](DialogueEngine& e) { e.character().met_before = true; }, true},
      {"18", none, false},
      {"18", [](DialogueEngine& e) { e.character().npc_is_follower = true; }, true},
      {"20", none, false},
      {"43 n6",
       [](DialogueEngine& e) {
         // Creates the row first, so that SetIfPresent has a Global Flag 6 to change.
         e.vars().AddRowsNamedIn("gf 6");
         e.vars().SetIfPresent("Global Flag 6", "1");
       },
       true},
      {"51", none, false},
  };
  for (const auto& c : cases) {
    vars_.SetDefaultRows();
    c.setup(engine_);
    EXPECT_EQ(Condition(c.condition), c.holds) << c.condition;
  }
}

TEST_F(ScriptRunnerTest, aConditionThatCannotBeEvaluatedIsFalseAfterItsMessage) {
  // The missing row reads as an empty text, which then fails to convert to a number. Both steps
  // leave a message, in that order, and the caller gets false instead of an exception.
  EXPECT_FALSE(Condition("4 c9 n1"));  // no such row
  EXPECT_EQ(f_.ui_.messages(),
            (std::vector<std::string>{"Get Value: Counter 9 NOT FOUND!",
                                      "Error evaluating script line: \r\n'' is not a valid integer value"}));
}

TEST_F(ScriptRunnerTest, registeringAScriptLineCreatesTheRowsItNames) {
  f_.game_script_library_.script() =
      CompileGameScriptSource("line if 43 n6\nline if 6 o0 n9 n1\nline if 4 gf2 gv3\n");
  for (int line = 0; line < 3; ++line) engine_.EvaluateScriptCondition(line, true);
  for (const char* row : {"Global Flag 6", "Quest 9", "Global Flag 2", "Global Variable 3"}) {
    EXPECT_TRUE(vars_.Has(row)) << row;
  }
}

TEST_F(ScriptRunnerTest, aGotoOutsideTheScriptEndsTheRun) {
  f_.game_script_library_.script() = CompileGameScriptSource("line then 3 n-4\nline then 4 n1\n");
  engine_.RunScriptFrom(0);
  EXPECT_EQ(engine_.tracer().lines().back(), "Script line -4 does not exist; the script run ends.");
  EXPECT_FALSE(engine_.dialogue_running());
}

}  // namespace
}  // namespace quorrin
