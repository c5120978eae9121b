// quorrin-cli play --character: the walk meets the character of the file.

#include <gtest/gtest.h>

#include "character/character_file.h"
#include "cli/cli_runner.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

using testing::RunCliWith;

// The character written here meets the conditions of both guarded options, while the start
// character that play uses without --character meets neither. The same arguments therefore show
// which character the walk worked with.
class PlayCharacterTest : public ::testing::Test {
 protected:
  PlayCharacterTest() {
    // Option 102 wants CH 12 or more, option 103 IN 12 or more; 104 is for
    // everyone.
    folder_.Write("game/dlg/00077Wren.dlg",
                  "{1}{Well met, @PCNAME@.}{Well met, @PCNAME@.}{}{}{}{}\n"
                  "{101}{Hello.}{}{1}{}{0}{}\n"
                  "{102}{You look lovely today.}{}{1}{ch 12}{0}{}\n"
                  "{103}{The tides follow the moon.}{}{12}{}{0}{}\n"
                  "{104}{Farewell.}{}{1}{}{0}{}\n");
    // CH 14 and IN 15 both pass the limit of 12. CharacterFileText gives the file the form that
    // the program itself writes.
    TestCharacter wit;
    wit.name = "Ann";
    wit.stat_charisma = 14;
    wit.stat_intelligence = 15;
    folder_.Write("Ann.chr", CharacterFileText(wit));
  }

  // The tests add their own options at the end. The choice 1 is a place in the printed list, not a
  // line number: it picks option 101, whose link 0 ends the dialogue, so one choice completes the
  // walk.
  std::vector<std::string> Args(std::initializer_list<std::string> more) {
    std::vector<std::string> args = {"--program-folder",
                                     (folder_.path() / "program").string(),
                                     "--game-folder",
                                     (folder_.path() / "game").string(),
                                     "play",
                                     (folder_.path() / "game" / "dlg" / "00077Wren.dlg").string(),
                                     "--start",
                                     "1",
                                     "--choose",
                                     "1"};
    args.insert(args.end(), more);
    return args;
  }

  // Keeps what comes before the transcript. If there is no transcript, find returns npos and
  // substr returns the whole text, so a failed comparison still shows all the output.
  static std::string Walk(const std::string& out) { return out.substr(0, out.find("\nTranscript")); }

  testing::TempFolder folder_;
};

TEST_F(PlayCharacterTest, theLoadedStatsDecideWhichOptionsShow) {
  auto plain = RunCliWith(Args({}));
  EXPECT_EQ(plain.status, 0) << plain.err;
  // The start character has no name, so @PCNAME@ leaves nothing before the full stop. Hidden
  // options take no number, which moves option 104 up to 2.
  EXPECT_EQ(Walk(plain.out),
            "Wren: Well met, .\n  1. Hello.\n  2. Farewell.\n> 1\n(the dialogue has ended)\n");

  auto with = RunCliWith(Args({"--character", (folder_.path() / "Ann.chr").string()}));
  EXPECT_EQ(with.status, 0) << with.err;
  EXPECT_EQ(
      Walk(with.out),
      "Wren: Well met, Ann.\n  1. Hello.\n  2. You look lovely today.\n  3. The tides follow the moon.\n"
      "  4. Farewell.\n> 1\n(the dialogue has ended)\n");
  // The transcript lies in the part that Walk cuts off, so it is searched in the full output.
  EXPECT_NE(with.out.find("\nAnn: Hello.\n"), std::string::npos) << with.out;
}

TEST_F(PlayCharacterTest, aCharacterFileThatCannotBeReadStopsBeforeTheWalk) {
  auto missing = RunCliWith(Args({"--character", (folder_.path() / "Nobody.chr").string()}));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Cannot find the character file"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.out.find("Wren:"), std::string::npos) << missing.out;

  // This file has a name and money but no charrace. The reader must report the empty value as an
  // error instead of going on with a default race.
  folder_.Write("Broken.chr", "char charname = \"Broken\";\r\nint money = 12;\r\n");
  auto broken = RunCliWith(Args({"--character", (folder_.path() / "Broken.chr").string()}));
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("GetVarData: charrace failed!"), std::string::npos) << broken.err;
  EXPECT_NE(broken.err.find("'' is not a valid integer value"), std::string::npos) << broken.err;
  EXPECT_EQ(broken.out.find("Wren:"), std::string::npos) << broken.out;
}

}  // namespace
}  // namespace quorrin
