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
  void SetUp() override { RunScriptFile(DataFolder().string() + "/messages.scp", messages_, env_); }

  ScriptedUi ui_;
  FixedClock clock_{LocalTime{}};
  Env env_{ui_, clock_, "."};
  perl_rec messages_{ui_};
};

TEST_F(MessagesFileTest, readsWithoutAnyMessage) {
  EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
  EXPECT_GT(messages_.variableCount(), 0);
}

TEST_F(MessagesFileTest, everyReportKeyFormatsWithItsArguments) {
  struct Key {
    const char* name;
    std::vector<FormatArg> args;
  };
  const std::vector<Key> keys = {
      {"MissingLineNumber", {8}},
      {"InvalidLineNumber", {"abc", 8}},
      {"InvalidGenderField", {"x", 3}},
      {"InvalidMinimumIQ", {3}},
      {"PlayerOptionTooLong", {3, 300, 250}},
      {"MaleNPCOptionTooLong", {3, 1000, 1200}},
      {"FemaleNPCOptionTooLong", {3, 1000, 1200}},
      {"MissingFemaleNPCLine", {3}},
      {"MissingMinimumIQ", {3}},
      {"ConditionFieldNotNull", {3, "gf 1 1"}},
      {"TooManyDialogLines", {999}},
      {"ResponseLineContainsCrap", {"abc", 3}},
      {"InvalidPlayerOptionLink", {3, 12}},
      {"LinkRefersToPlayerOption", {3, 4}},
      {"ErrorsFound", {2, "a.dlg", "debuglog.log"}},
      {"ErrorsFoundWithLinkErrors", {2, 1, "a.dlg", "debuglog.log"}},
      {"LinkErrorsFound", {1, "a.dlg", "debuglog.log"}},
      {"SCR_UnhandledCondition", {"IF the sun is up", 52}},
      {"SCR_UnhandledAction", {"play a sound", 160}},
      {"DialogStats", {12, 40, 20, 31, 80}},
  };
  for (const auto& key : keys) {
    ASSERT_TRUE(VariableExists(key.name, messages_)) << key.name;
    std::string text = GetVarData(key.name, messages_).ToText();
    EXPECT_NO_THROW(Format(text, key.args)) << key.name << ": " << text;
  }
  for (const char* plain : {"MissingRightBrace", "MissingLeftBrace", "AboutBoxText"}) {
    EXPECT_FALSE(GetVarData(plain, messages_).ToText().empty()) << plain;
  }
}

TEST_F(MessagesFileTest, limitsAndSwitchesAreNumbers) {
  for (const char* name : {"NPC_LINE_MAX_LENGTH", "PLAYER_LINE_MAX_LENGTH"}) {
    EXPECT_GT(GetVarData(name, messages_).ToInteger(), 0) << name;
  }
  for (const char* name : {"EXTENDED_DLGTRACE_INFO", "INIT_SOUND"}) {
    EXPECT_NO_THROW(GetVarData(name, messages_).ToBoolean()) << name;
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
    int count = GetVarData(list + "_cnt", messages_).ToInteger();
    EXPECT_GT(count, 0) << list;
    for (int k = 0; k < count; ++k) {
      EXPECT_FALSE(VariableText(list + "[" + std::to_string(k) + "]", messages_).empty()) << list << k;
    }
  }
  EXPECT_TRUE(ui_.messages().empty());
}

}  // namespace
}  // namespace quorrin
