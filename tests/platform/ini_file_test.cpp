/*
 * Checks the ini file twice over: parsed from text, and saved to a folder and loaded back.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace quorrin {
namespace {

TEST(IniFileTest, readsSectionsAndKeysWithoutRegardToCase) {
  // CRLF and plain LF endings are mixed, and blanks surround one equals sign, so " /games/dlg "
  // has to come back trimmed.
  IniFile ini = IniFile::Parse("; comment\r\n[General]\r\nLastDLGDir = /games/dlg \r\n[other]\nx=1\n");
  EXPECT_EQ(ini.Read("general", "lastdlgdir", "none"), "/games/dlg");
  EXPECT_EQ(ini.Read("General", "Missing", "none"), "none");
  EXPECT_EQ(ini.Read("Nowhere", "x", "none"), "none");
  EXPECT_TRUE(ini.HasSection("OTHER"));
  EXPECT_TRUE(ini.Has("other", "X"));
}

TEST(IniFileTest, savedValuesLoadBackAndNoTemporaryFileIsLeft) {
  testing::TempFolder folder;
  auto file = folder.path() / "quorrin.ini";
  IniFile ini = IniFile::Load(file);  // missing: empty
  EXPECT_FALSE(ini.HasSection("General"));
  ini.Write("General", "LastDLGDir", "");
  ini.Save(file);
  EXPECT_EQ(folder.Read("quorrin.ini"), "[General]\r\nLastDLGDir=\r\n");

  // The other spelling must replace the existing value, since the load below asks for it by the
  // first spelling.
  ini.Write("general", "LASTDLGDIR", "C:\\Games\\dlg");
  ini.Save(file);
  EXPECT_EQ(IniFile::Load(file).Read("General", "LastDLGDir", "?"), "C:\\Games\\dlg");
  std::vector<std::string> files;
  // After two saves the ini file has to be the folder's only entry.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    files.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(files, std::vector<std::string>{"quorrin.ini"});
}

}  // namespace
}  // namespace quorrin
