/*
 * Checks the script library's empty starting state and its event log. StartLog writes a new
 * SCRLog.log with a header into a folder, and Log appends entries to it; both take the time from a
 * fixed clock, so whole files can be compared.
 */
#include "gamescripts/game_script_library.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

class GameScriptLibraryTest : public ::testing::Test {
 protected:
  testing::TempFolder folder_;
  ScriptedUi ui_;
  FixedClock clock_{LocalTime{2026, 3, 4, 17, 8, 9}};
  Env env_{ui_, clock_, folder_.path()};
  GameScriptLibrary lib_{env_};
};

TEST_F(GameScriptLibraryTest, startsWithAnEmptyScriptAndEmptyTables) {
  EXPECT_EQ(lib_.script().line_count, 0);
  EXPECT_EQ(lib_.script().local_flags, 0u);
  EXPECT_EQ(lib_.script().counters, (std::array<std::uint8_t, 4>{}));
  EXPECT_EQ(lib_.FlagsText(), "");
  EXPECT_EQ(lib_.Template(0, "action"), "");
}

TEST_F(GameScriptLibraryTest, theLogHasItsHeaderAndTwoLinesPerEntry) {
  // This text must be gone afterwards: StartLog replaces an old log and does not add to it.
  folder_.Write("logs/SCRLog.log", "the last run's entries");
  lib_.StartLog((folder_.path() / "logs").string());
  // One second later, so that the entries' own time can be told from the header's.
  clock_.Set(LocalTime{2026, 3, 4, 17, 8, 10});
  lib_.Log("..\\scr\\00123lock.scr", 4, "Unhandled condition: x (7)");
  lib_.Log("/home/me/00123lock.scr", 0, "second");

  EXPECT_EQ(folder_.Read("logs/SCRLog.log"),
            "MorSCRLib event log - Started on 2026-03-04 17:08:09\r\n" + std::string(59, '-') +
                "\r\n\r\n"
                "2026-03-04 17:08:10 (00123lock.scr, line 4) \r\nUnhandled condition: x (7)\r\n"
                "2026-03-04 17:08:10 (00123lock.scr, line 0) \r\nsecond\r\n");
}

TEST_F(GameScriptLibraryTest, aFolderWrittenTheWindowsWayWorksForTheLog) {
  // Makes Program exist, so that "program" can match it only without regard to case.
  folder_.Write("Program/keep.txt", "");
  lib_.StartLog("program");
  EXPECT_EQ(folder_.Read("Program/SCRLog.log").substr(0, 9), "MorSCRLib");
}

TEST_F(GameScriptLibraryTest, logFileFailuresAreIoErrors) {
  EXPECT_THROW(lib_.StartLog((folder_.path() / "missing" / "folder").string()), IoError);
  lib_.StartLog(folder_.path().string());
  std::filesystem::remove(folder_.path() / "SCRLog.log");
  // A folder under the log's own name blocks the append without needing special file permissions.
  std::filesystem::create_directory(folder_.path() / "SCRLog.log");  // appending now fails
  EXPECT_THROW(lib_.Log("a.scr", 1, "x"), IoError);
}

}  // namespace
}  // namespace quorrin
