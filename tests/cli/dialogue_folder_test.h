#pragma once
// A game folder with one dialogue of number 1234 and its script, and
// quorrin-cli run against it with a program folder of its own and no game
// installation.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/dat_library.h"
#include "archive/dat_writer.h"
#include "cli/cli_runner.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin::testing {

class DialogueFolderTest : public ::testing::Test {
 protected:
  // The dialogue is opened at line 1 by its script.
  explicit DialogueFolderTest(const char* dialogue) {
    dialogue_ = folder_.Write("game/dlg/01234Ern.dlg", dialogue).string();
    std::filesystem::create_directories(folder_.path() / "game" / "scr");
    WriteGameScriptFile(folder_.path() / "game" / "scr" / "01234Ern.scr",
                        CompileGameScriptSource("line then 4 n1\nline then 1\n"));
  }

  CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--program-folder", program().string(), "--game-folder", "/nowhere"});
    return RunCliWith(args);
  }
  std::filesystem::path program() const { return folder_.path() / "program"; }

  // The speech archive's directory cache in the program folder, holding the
  // male sample of line 1 only.
  void WriteSpeechCache() {
    const auto archive = folder_.path() / "morvane.dat";
    DatWriter writer(archive);
    writer.Add("sound\\speech\\01234\\v1_m.mp3", "mp3", false);
    writer.Finish();
    Env env(ui_, clock_, folder_.path());
    DatLibrary dat(env);
    DatArchive header;
    dat.ReadDirectory(header, archive.string());
    std::filesystem::create_directories(program());
    DatWriteCache(header, program() / "morvane.inf");
  }

  TempFolder folder_;
  std::string dialogue_;
  ScriptedUi ui_;
  FixedClock clock_{LocalTime{2026, 12, 16, 11, 0, 0}};
};

}  // namespace quorrin::testing
