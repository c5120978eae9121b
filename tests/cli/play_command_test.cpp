/*
 * Plays dialogues in the terminal through the play command and checks the printed walk, the
 * messages on standard error and the transcript file. One fixture supplies a small dialogue that
 * is walked first without a script from a given start line, then with a compiled script that opens
 * it and takes it back on a negative link. A last test compares the transcript with a stored one.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "cli/cli_runner.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

using testing::RunCliWith;

class PlayCommandTest : public ::testing::Test {
 protected:
  PlayCommandTest() {
    folder_.Write("game/dlg/00042Tam.dlg",
                  "{1}{Morning, @PCNAME@.}{Morning, @pcname@.}{}{}{}{gf 12 1}\n"
                  "{101}{I need to cross.}{}{1}{}{2}{}\n"
                  "{102}{Not today.}{}{1}{}{0}{}\n"
                  "{2}{Hop in.}{Hop in, madam.}{}{}{}{fl 10}\n"
                  "{103}{Thanks.}{}{1}{}{-1}{}\n"
                  "{10}{(Tam spits.)}{(Tam spits.)}{}{}{}{}\n"
                  "{20}{Across we go.}{Across we go.}{}{}{}{}\n");
  }

  // The folder options stand before the command name, and the test's own options follow the
  // dialogue path.
  std::vector<std::string> Args(std::initializer_list<std::string> more) {
    std::vector<std::string> args = {"--program-folder",
                                     (folder_.path() / "program").string(),
                                     "--game-folder",
                                     (folder_.path() / "game").string(),
                                     "play",
                                     (folder_.path() / "game" / "dlg" / "00042Tam.dlg").string()};
    args.insert(args.end(), more);
    return args;
  }

  testing::TempFolder folder_;
};

TEST_F(PlayCommandTest, walksWithoutAScriptFromTheStartLineAndPrintsTheTranscript) {
  auto run = RunCliWith(Args({"--start", "1", "--choose", "2"}));
  EXPECT_EQ(run.status, 0) << run.err;
  // No character is given, so the player's name is empty and the greeting reads "Morning, .".
  EXPECT_EQ(run.out.substr(0, run.out.find("\nTranscript")),
            "Tam: Morning, .\n  1. I need to cross.\n  2. Not today.\n> 2\n(the dialogue has ended)\n");
  EXPECT_NE(run.out.find(":\nTam: Morning, .\n: Not today.\n"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("No opcode vocabulary"), std::string::npos);
  EXPECT_NE(run.err.find("Oi! Wanker! No script! Select a start line."), std::string::npos);
}

TEST_F(PlayCommandTest, startsInTheScriptAndReturnsToItOnANegativeLink) {
  std::filesystem::create_directories(folder_.path() / "game" / "scr");
  WriteGameScriptFile(folder_.path() / "game" / "scr" / "00042Tam.scr",
                      CompileGameScriptSource("line then 4 n1\nline then 4 n20\n"));
  // Choices come from standard input here.
  auto run = RunCliWith(Args({"--trace", "--script-trace"}), "1\n1\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string& out = run.out;
  for (const char* expected :
       {"| Script runs on line 0", "script: [0] action 4", "Tam: Hop in, madam.", "Tam: (Tam spits.)",
        "| Jumping back to script on line 1", "Tam: Across we go."}) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
  }
  EXPECT_EQ(run.err.find("Oi!"), std::string::npos);
}

TEST(PlayGoldenTest, theTerminalWalksAGoldenWalkToItsTranscript) {
  const std::filesystem::path walk =
      std::filesystem::path(QUORRIN_TEST_DATA) / "engine" / "walks" / "missing_line";
  testing::TempFolder folder;
  // Binary mode keeps the dialogue's bytes and line ends as stored, since the transcript is
  // compared whole.
  std::ifstream in(walk / "00008Ode.dlg", std::ios::binary);
  folder.Write("game/dlg/00008Ode.dlg", std::string(std::istreambuf_iterator<char>(in), {}));
  auto run = RunCliWith({"--program-folder", (folder.path() / "program").string(), "--game-folder",
                         (folder.path() / "game").string(), "play",
                         (folder.path() / "game" / "dlg" / "00008Ode.dlg").string(), "--start", "1",
                         "--choose", "1,2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(folder.Read("program/dialog_transcript.txt"),
            testing::TempFolder::ReadFile(walk / "transcript.txt"));
}

}  // namespace
}  // namespace quorrin
