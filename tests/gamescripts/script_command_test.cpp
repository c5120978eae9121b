/*
 * Runs the "script show" command as a user would and compares its status, output and error text.
 * The fixture writes one script file that the tests share; they differ in where the vocabulary is
 * found, or whether it is. Status 0 means shown in full, 1 a failure or missing words, and 2 a
 * call without its file.
 */
#include <gtest/gtest.h>

#include "cli/cli_runner.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/script_fixtures.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

using testing::CliRun;
using testing::GlobalVar;
using testing::Num;
using testing::Obj;
using testing::RunCliWith;
using testing::Statement;

class ScriptCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameScript script;
    script.local_flags = 5;
    script.counters = {0, 1, 2, 3};
    // The literal is split because the c of "cluse" would otherwise be read as one more hex digit
    // of the escape. The single byte E9 is printed as the two UTF-8 bytes C3 A9.
    script.set_description(
        "Ferryman at the \xE9"
        "cluse");
    script.flags = 3;
    script.line_count = 3;
    script.lines[0] = {Statement(10, {Obj(5, 3)}), Statement(4, {Num(20)}), Statement(4, {Num(10)})};
    script.lines[1] = {Statement(4, {GlobalVar(12), Num(2)}), Statement(11, {{0, 1, 0}, Num(2), {2, 3, 0}}),
                       Statement(0)};
    script.lines[2] = {Statement(0), Statement(20, {Num(5), Obj(0)}), Statement(99)};
    script_file_ = (folder_.path() / "00321ferry.scr").string();
    WriteGameScriptFile(script_file_, script);
  }

  // The program folder is set inside the temporary folder, so the result does not depend on what
  // the machine has installed.
  CliRun Show(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--program-folder", (folder_.path() / "program").string(), "script",
                                     "show", script_file_};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCliWith(args);
  }

  testing::TempFolder folder_;
  std::string script_file_;
};

TEST_F(ScriptCommandTest, showsTheHeaderAndEveryLineWithTheGivenVocabulary) {
  testing::WriteTestVocabulary(folder_, "game/semes");
  // --semes names the folder above semes, here game.
  CliRun run = Show({"--semes", (folder_.path() / "game").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Local flags 5 is binary 101, hence bits 0 and 2 in the list.
  EXPECT_EQ(run.out,
            "Script number: 321\n"
            "Description: Ferryman at the \xC3\xA9"
            "cluse\n"
            "Flags: 3 (MAGICAL_TRAP NONMAGICAL_TRAP)\n"
            "Counters: 0 1 2 3\n"
            "Local flags: 5 (set: 0 2)\n"
            "Lines: 3\n"
            "\n"
            "[0] IF Local Object 3 has met the player\n"
            "THEN open the dialogue at line 20\n"
            "ELSE open the dialogue at line 10\n"
            "\n"
            "[1] IF Global Variable 12 equals 2\n"
            "THEN set Counter 1 to 2 plus Local 3\n"
            "\n"
            "[2] give (num) to (obj)\n"
            "\n");
}

TEST_F(ScriptCommandTest, theVocabularyDefaultsToTheProgramFolder) {
  testing::WriteTestVocabulary(folder_, "program/data/semes");
  // Without --semes the command warns and falls back to data/semes under the program folder;
  // finding the words there keeps the status at 0.
  CliRun run = Show({});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("semes doesn't exist. Trying "), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("[2] give (num) to (obj)\n"), std::string::npos) << run.out;
}

TEST_F(ScriptCommandTest, withoutAVocabularyStatementsShowTheirOpcodeNumbersAndTheStatusSaysSo) {
  // Only action 0 has words, so opcodes 10 and 4 appear as numbers. The script is still printed,
  // and status 1 reports the gap.
  folder_.Write("empty/semes/action.mes", "{0}{do nothing}\r\n");
  CliRun run = Show({"--semes", (folder_.path() / "empty").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Couldn't find"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the vocabulary is incomplete"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("[0] IF condition 10\nTHEN action 4\nELSE action 4\n\n"), std::string::npos)
      << run.out;
}

TEST_F(ScriptCommandTest, aScriptThatCannotBeReadIsAnErrorWithNothingShown) {
  // Thirty bytes end inside the 64-byte header.
  folder_.Write("00001short.scr", std::string(30, '\0'));
  CliRun run = RunCliWith(
      {"script", "show", (folder_.path() / "00001short.scr").string(), "--semes", folder_.path().string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("Read beyond end of file"), std::string::npos) << run.err;
  EXPECT_EQ(RunCliWith({"script", "show"}).status, 2);
}

}  // namespace
}  // namespace quorrin
