// The desktop program's command line: the program folder it chooses, the
// dialogue it opens, the mistakes it refuses.

#include "app/command_line.h"

#include <gtest/gtest.h>

namespace quorrin {
namespace {

using Folder = DesktopCommandLine::Folder;

struct CommandLineCase {
  std::vector<std::string> args;
  Folder folder;
  std::string program_folder;
  std::optional<std::string> dialogue;
  bool version;
  std::string error;  // a part of the message; empty when there is none
};

TEST(DesktopCommandLineTest, ChoosesFolderAndDialogueAndRefusesMistakes) {
  const CommandLineCase cases[] = {
      {{}, Folder::kCurrent, "", std::nullopt, false, ""},
      {{"Maud.dlg"}, Folder::kCurrent, "", "Maud.dlg", false, ""},
      {{"--program-folder", "/tmp/p", "Maud.dlg"}, Folder::kNamed, "/tmp/p", "Maud.dlg", false, ""},
      {{"Maud.dlg", "--program-folder=rel/p"}, Folder::kNamed, "rel/p", "Maud.dlg", false, ""},
      {{"--default-program-folder", "Maud.dlg"}, Folder::kDefault, "", "Maud.dlg", false, ""},
      // After "--" an option's name is a file's.
      {{"--", "--version"}, Folder::kCurrent, "", "--version", false, ""},
      {{"-"}, Folder::kCurrent, "", "-", false, ""},
      // Before the application object Qt's options are still there: the
      // version is seen beside them.
      {{"-platform", "offscreen", "--version"},
       Folder::kCurrent,
       "",
       "offscreen",
       true,
       "unknown option -platform"},
      {{"--program-folder"}, Folder::kCurrent, "", std::nullopt, false, "--program-folder needs a folder"},
      {{"--program-folder="}, Folder::kCurrent, "", std::nullopt, false, "--program-folder needs a folder"},
      {{"--program-folder", "a", "--default-program-folder"},
       Folder::kDefault,
       "",
       std::nullopt,
       false,
       "not both"},
      {{"a.dlg", "b.dlg"}, Folder::kCurrent, "", "a.dlg", false, "only one dialogue file"},
      {{"--verbose", "a.dlg"}, Folder::kCurrent, "", "a.dlg", false, "unknown option --verbose"},
  };
  for (const CommandLineCase& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " " + arg;
    SCOPED_TRACE("quorrin" + shown);
    const DesktopCommandLine line = ParseDesktopCommandLine(c.args);
    EXPECT_EQ(line.folder, c.folder);
    EXPECT_EQ(line.program_folder, c.program_folder);
    EXPECT_EQ(line.dialogue, c.dialogue);
    EXPECT_EQ(line.version, c.version);
    if (c.error.empty()) {
      EXPECT_EQ(line.error, "");
    } else {
      EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
    }
  }
}

}  // namespace
}  // namespace quorrin
