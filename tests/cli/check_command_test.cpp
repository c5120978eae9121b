/*
 * Runs the check command on small dialogue files and compares its exit status, its printed reports
 * and the event log. Each test has its own temporary folder, with the program folder inside it, so
 * debuglog.log holds the reports of that test alone. The status is 0 for files without errors,
 * even with warnings, 1 when errors are found and 2 when a file cannot be read.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "cli/cli_runner.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

using testing::RunCliWith;

TEST(CheckCommandTest, printsEveryReportAsTheEventLogHoldsIt) {
  testing::TempFolder folder;
  auto program = folder.path() / "program";
  // The first row is an NPC line without its second text. The other two have a 1 in the fourth
  // field, which makes them player options; the last has no number and takes the next one, 3,
  // under which its link is then reported.
  auto dialogue = folder.Write("00042Tam.dlg",
                               "{1}{Hello.}{}{}{}{}{}\n"
                               "{2}{Where to?}{}{1}{}{7}{}\n"
                               "{}{Nothing.}{}{1}{}{abc}{}\n");
  auto run = RunCliWith({"--program-folder", program.string(), "check", dialogue.string()});
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string path = dialogue.string();
  EXPECT_EQ(run.out, path + ":0: NPC line 1 has no text for a female player character.\n" + path +
                         ":2: The line number is missing; the line was numbered 3.\n" + path +
                         ":3: Player option 2 links to line 7, which does not exist.\n" + path +
                         ":3: The link 'abc' of player option 3 is not a line number.\n");
  // The event log holds the same reports.
  std::string log = testing::TempFolder::ReadFile(program / "debuglog.log");
  // The log names the file without its folder and puts the message after a CRLF, so the printed
  // lines cannot be searched for as they stand.
  for (const char* text : {"(00042Tam.dlg, line 0) \r\nNPC line 1 has no text",
                           "(00042Tam.dlg, line 2) \r\nThe line number is missing",
                           "(00042Tam.dlg, line 3) \r\nPlayer option 2 links to line 7",
                           "(00042Tam.dlg, line 3) \r\nThe link 'abc'"}) {
    EXPECT_NE(log.find(text), std::string::npos) << text;
  }
  EXPECT_NE(run.err.find("Warning: 2 problem(s) and 1 broken link(s) found in"), std::string::npos);
}

TEST(CheckCommandTest, statusIsZeroForCleanFilesAndTwoForUnreadableOnes) {
  testing::TempFolder folder;
  auto program = folder.path() / "program";
  // An option needs no second text, and its empty link gives no report, unlike the link 'abc' in
  // the test above.
  auto clean = folder.Write("clean.dlg", "{1}{Hi}{Hi}{}{}{}{}\n{2}{Bye}{}{1}{}{}{}\n");
  auto run = RunCliWith({"--program-folder", program.string(), "check", clean.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, clean.string() + ": No errors.\n");

  // The unreadable file comes first to show that the run goes on to the next file and still ends
  // with 2.
  auto missing = RunCliWith(
      {"--program-folder", program.string(), "check", (folder.path() / "gone.dlg").string(), clean.string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
  EXPECT_EQ(missing.out, clean.string() + ": No errors.\n");
}

// Names come and go as UTF-8 text (on Windows the wide names of the file
// system): a dialogue in a folder whose name has letters beyond any one
// ANSI code page is found, read and named back as it was given.
TEST(CheckCommandTest, readsADialogueInAFolderWithANonAsciiName) {
  testing::TempFolder folder;
  const std::string name = "M\xC3\xB6rvane \xE6\xB8\xB8\xE6\x88\x8F";
  // Going through u8string makes the path read the bytes as UTF-8; a plain string would be read in
  // the system's narrow encoding.
  const auto game = folder.path() / std::filesystem::path(std::u8string(name.begin(), name.end()));
  std::filesystem::create_directories(game / "dlg");
  std::ofstream(game / "dlg" / "00042Tam.dlg", std::ios::binary) << "{1}{Hi}{Hi}{}{}{}{}\n{2}{Bye}{}{1}{}{}{}\n";
  const std::string program = PathText(folder.path() / "program");
  // Joined as text so that the expected output repeats the argument byte for byte.
  const std::string dialogue = PathText(folder.path()) + "/" + name + "/dlg/00042Tam.dlg";
  auto run = RunCliWith({"--program-folder", program, "check", dialogue});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, dialogue + ": No errors.\n");
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "program" / "debuglog.log"));
}

// A warning is printed, and logged, but leaves the file clean.
TEST(CheckCommandTest, aLineHoldingUtf8TextIsAWarningThatLeavesTheStatusAlone) {
  testing::TempFolder folder;
  auto program = folder.path() / "program";
  // C3 AF is one letter in UTF-8 but two characters in Windows-1252.
  auto dialogue = folder.Write("00042Tam.dlg",
                               "{1}{Hello.}{Hello.}{}{}{}{}\n"
                               "{2}{Na\xC3\xAFve.}{Na\xC3\xAFve.}{}{}{}{}\n");
  auto run = RunCliWith({"--program-folder", program.string(), "check", dialogue.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string path = dialogue.string();
  EXPECT_EQ(run.out, path + ":2: warning: line 2 holds UTF-8 text; the game reads Windows-1252\n" + path +
                         ": No errors.\n");
  EXPECT_NE(testing::TempFolder::ReadFile(program / "debuglog.log")
                .find("(00042Tam.dlg, line 2) \r\nline 2 holds UTF-8 text; the game reads Windows-1252"),
            std::string::npos);
}

}  // namespace
}  // namespace quorrin
