// The shipped messages.scp: it must read without a single message, and every
// key the program formats must take its arguments, so that a broken text fails
// the build rather than a user's load.

#include <gtest/gtest.h>

#include <cstdlib>

#include "macro/reader.h"
#include "macro/variables.h"
#include "platform/data_files.h"
#include "platform/scripted_ui.h"
#include "text/format.h"

namespace quorrin {
namespace {

class MessagesFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ReadMacroFile(DataFolder().string() + "/messages.scp", messages_, env_); }

  ScriptedUi ui_;
  FixedClock clock_{LocalTime{}};
  Env env_{ui_, clock_, "."};
  MacroState messages_{ui_};
};

TEST_F(MessagesFileTest, readsWithoutAnyMessage) {
  EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
  EXPECT_GT(messages_.variable_count(), 0);
}

// Each report with arguments in the order the program passes them, and the
// sentence the user reads: a placeholder swapped in the file, or a text
// whose numbers no longer say what they count, shows here.
TEST_F(MessagesFileTest, everyReportReadsAsASentenceWithItsArguments) {
  struct Key {
    const char* name;
    std::vector<FormatArg> args;
    const char* text;
  };
  const std::vector<Key> keys = {
      {"MissingLineNumber", {8}, "The line number is missing; the line was numbered 8."},
      {"InvalidLineNumber", {"abc", 8}, "'abc' is not a line number; the line was numbered 8."},
      {"InvalidGenderField",
       {"x", 103},
       "Gender field 'x' of player option 103 is not a number (0 female, 1 male)."},
      {"InvalidMinimumIQ",
       {103},
       "Player option 103 asks for an intelligence of 0: write 1 or more, or -n for at most n."},
      // the option, its length, the limit
      {"PlayerOptionTooLong", {103, 300, 250}, "Player option 103 is 300 characters long; the limit is 250."},
      // the line, the limit, the text's length
      {"MaleNPCOptionTooLong",
       {3, 1000, 1200},
       "NPC line 3: the limit is 1000 characters, the male text has 1200."},
      {"FemaleNPCOptionTooLong",
       {3, 1000, 1200},
       "NPC line 3: the limit is 1000 characters, the female text has 1200."},
      {"MissingFemaleNPCLine", {3}, "NPC line 3 has no text for a female player character."},
      {"MissingMinimumIQ", {103}, "Player option 103 has no minimum intelligence."},
      {"ConditionFieldNotNull",
       {3, "gf 1 1"},
       "NPC line 3 holds conditions where its speech number belongs: 'gf 1 1'."},
      {"TooManyDialogLines",
       {999},
       "The dialogue has more than 999 lines; this line and the ones after it are not read."},
      {"Utf8TextOnLine", {12}, "line 12 holds UTF-8 text; the game reads Windows-1252"},
      {"Utf8TextOnMoreLines", {5}, "5 more lines hold UTF-8 text; they are not listed"},
      {"ResponseLineContainsCrap", {"12x", 103}, "The link '12x' of player option 103 is not a line number."},
      {"InvalidPlayerOptionLink", {103, 12}, "Player option 103 links to line 12, which does not exist."},
      {"LinkRefersToPlayerOption",
       {103, 104},
       "Player option 103 links to line 104, which is a player option, not an NPC line."},
      {"ErrorsFound",
       {2, "a.dlg", "debuglog.log"},
       "2 problem(s) found in a.dlg.\r\nThe event log debuglog.log lists them."},
      {"ErrorsFoundWithLinkErrors",
       {2, 1, "a.dlg", "debuglog.log"},
       "2 problem(s) and 1 broken link(s) found in a.dlg.\r\nThe event log debuglog.log lists them."},
      {"LinkErrorsFound",
       {1, "a.dlg", "debuglog.log"},
       "1 broken link(s) found in a.dlg.\r\nThe event log debuglog.log lists them."},
      {"Utf8LinesFound",
       {3, "a.dlg", "debuglog.log"},
       "3 line(s) of a.dlg hold UTF-8 text; the game reads Windows-1252.\r\nThe event log debuglog.log lists "
       "them."},
      {"SCR_UnhandledCondition",
       {"IF the sun is up", 52},
       "Condition not evaluated, taken as false: IF the sun is up (condition 52)"},
      {"SCR_UnhandledAction",
       {"play a sound", 160},
       "Action not carried out, skipped: play a sound (action 160)"},
      // the lines, the average NPC line, the average option, the longest option, the longest NPC line
      {"DialogStats",
       {12, 40, 20, 31, 80},
       "Dialogue lines: 12\r\n\r\nAverage NPC line: 40 characters\r\nAverage player option: 20 characters\r\n"
       "Longest player option: 31 characters\r\nLongest NPC line: 80 characters"},
  };
  for (const auto& key : keys) {
    ASSERT_TRUE(VariableExists(key.name, messages_)) << key.name;
    EXPECT_EQ(Format(GetVariableOrWarn(key.name, messages_).ToText(), key.args), key.text) << key.name;
  }
  const std::pair<const char*, const char*> plain[] = {
      {"MissingRightBrace", "Two closing braces in a row ('}}'): a brace is missing in this record."},
      {"MissingLeftBrace", "Two opening braces in a row ('{{'): a brace is missing in this record."},
      {"AboutBoxText",
       "Quorrin\r\n\r\nPlay Morvane NPC dialogues without the game:\r\ntest characters, world variables, the "
       "NPC's script, speech.\r\n\r\nA tool for dialogue writers."},
  };
  for (const auto& [name, text] : plain) EXPECT_EQ(GetVariableOrWarn(name, messages_).ToText(), text) << name;
}

TEST_F(MessagesFileTest, limitsAndSwitchesAreNumbers) {
  for (const char* name : {"NPC_LINE_MAX_LENGTH", "PLAYER_LINE_MAX_LENGTH"}) {
    EXPECT_GT(GetVariableOrWarn(name, messages_).ToInteger(), 0) << name;
  }
  for (const char* name : {"EXTENDED_DLGTRACE_INFO", "INIT_SOUND"}) {
    EXPECT_NO_THROW(GetVariableOrWarn(name, messages_).ToBoolean()) << name;
  }
}

TEST_F(MessagesFileTest, everyGenericLineListHasElements) {
  std::vector<std::string> lists = {"G_default_met_m", "G_default_met_f", "G_default_notmet_m",
                                    "G_default_notmet_f"};
  for (const char* code : {"E", "N", "Y", "W", "K", "F"}) {
    lists.push_back(std::string(code) + "_smart");
    lists.push_back(std::string(code) + "_dumb");
  }
  for (const auto& list : lists) {
    int count = GetVariableOrWarn(list + "_cnt", messages_).ToInteger();
    EXPECT_GT(count, 0) << list;
    for (int k = 0; k < count; ++k) {
      EXPECT_FALSE(VariableText(list + "[" + std::to_string(k) + "]", messages_).empty()) << list << k;
    }
  }
  EXPECT_TRUE(ui_.messages().empty());
}

}  // namespace
}  // namespace quorrin
