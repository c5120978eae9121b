#pragma once
// What the demo module's end-to-end tests share: a copy of the built module
// with one program folder per program, the walks kept beside the tests, and
// the walk in the terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace quorrin::testing {

namespace fs = std::filesystem;

inline const fs::path kDemo = QUORRIN_DEMO_DIR;
inline const fs::path kTranscripts = fs::path(QUORRIN_E2E_DATA) / "transcripts";
inline constexpr std::uint32_t kSeed = 2;

// One walk: who is played, by whom, and the options chosen (list positions
// from 1, as `play --choose` takes them).
struct DemoWalk {
  const char* dialogue;
  const char* character;  // a character file of the demo's program folder
  std::vector<int> choices;
  const char* transcript;  // under tests/e2e/transcripts
};

inline const DemoWalk kMaud{"01207Maud_the_Lockkeeper.dlg", "Bryn.chr", {2, 1, 2, 1, 1, 1, 1}, "maud_bryn.txt"};
inline const DemoWalk kCorvin{"00482Corvin_the_Tinker.dlg", "Hollis.chr", {1, 2, 2, 1}, "corvin_hollis.txt"};

// Transcript lines end in CR LF; the kept copies are plain text.
inline std::string Unix(std::string text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    plain += text[i];
  }
  return plain;
}

inline bool EveryLineEndsInCrLf(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return !text.empty() && text.back() == '\n';
}

// The position of a character file in "Load Char"'s list: the program
// folder's .chr files in name order.
inline int CharacterRow(const fs::path& program_folder, const std::string& file) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(program_folder)) {
    if (entry.path().extension() == ".chr") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return static_cast<int>(std::find(names.begin(), names.end(), file) - names.begin());
}

// Copies what the build made of the demo module, leaving out what a run of
// ./run may have left there: logs, settings, transcripts, copies taken out
// of the archives.
inline void CopyBuilt(const fs::path& from, const fs::path& to) {
  static const std::set<std::string> kBuilt = {".dlg", ".scr", ".txt", ".mes",
                                               ".dat", ".inf", ".chr", ".scp"};
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const fs::path relative = entry.path().lexically_relative(from);
    const bool taken_out = relative.parent_path() == "modules" && entry.path().extension() != ".dat";
    if (!entry.is_regular_file() || taken_out || !kBuilt.contains(entry.path().extension().string()) ||
        relative == "dialog_transcript.txt") {
      continue;
    }
    fs::create_directories((to / relative).parent_path());
    fs::copy_file(entry.path(), to / relative);
  }
}

// A copy of the built demo module: its game folder, named in a registry file,
// and one program folder per program, so the two walks share nothing but the
// game.
class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::is_regular_file(kDemo / "game" / "modules" / "morvane.dat"))
        << "the demo module is not built";
    CopyBuilt(kDemo / "game", game());
    for (const char* program : {"gui", "cli"}) CopyBuilt(kDemo / "program", folder_.path() / program);
    const fs::path registry = folder_.Write(
        "registry.ini", "[Software\\Halvek\\Morvane]\r\ninstalled_to=" + game().string() + "/\r\n");
    setenv("QUORRIN_REGISTRY", registry.c_str(), 1);
    // No sound card needed: SDL's dummy driver, unless a test picks another.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  fs::path game() const { return folder_.path() / "game"; }
  fs::path gui_folder() const { return folder_.path() / "gui"; }
  fs::path cli_folder() const { return folder_.path() / "cli"; }

  // The walk in the terminal; answers its transcript.
  std::string PlayInTerminal(const DemoWalk& walk) {
    std::string choices;
    for (int choice : walk.choices) choices += (choices.empty() ? "" : ",") + std::to_string(choice);
    const auto run = RunCliWith({"--program-folder", cli_folder().string(), "play",
                                          (game() / "dlg" / walk.dialogue).string(), "--character",
                                          (cli_folder() / walk.character).string(), "--seed",
                                          std::to_string(kSeed), "--choose", choices});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("(the dialogue has ended)"), std::string::npos) << run.out;
    cli_boxes_ = run.err;
    return ReadWholeFile(cli_folder() / "dialog_transcript.txt");
  }

  TempFolder folder_;
  std::string cli_boxes_;
};

}  // namespace quorrin::testing
