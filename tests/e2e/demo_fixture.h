#pragma once
// What the demo module's end-to-end tests share: a copy of the built module
// with one program folder per program, the demo's recorded walks (their
// dialogue, character, seed and transcript), and the walk in the terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "analysis/walk_file.h"
#include "platform/files.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace quorrin::testing {

namespace fs = std::filesystem;

inline const fs::path kDemo = QUORRIN_DEMO_DIR;

// One of the demo's recorded walks (demo/walks), played by hand: the
// options chosen as list positions from 1, as a user double-clicks them and
// `play --choose` takes them. The walk file says the rest.
struct DemoWalk {
  const char* walk;
  std::vector<int> choices;
};

inline const DemoWalk kMaud{"maud_bryn.walk", {2, 1, 2, 1, 1, 1, 1}};
inline const DemoWalk kCorvin{"corvin_hollis.walk", {1, 2, 2, 1}};

// What the recorded walk holds, as the tests use it.
struct Recorded {
  std::string dialogue;   // the file name in the game's dlg folder
  std::string character;  // the character file's name in the program folder
  std::uint32_t seed = 0;
  std::vector<std::int32_t> option_lines;  // the chosen options' line numbers
  std::string transcript;                  // plain text, lines ending in LF
};

inline Recorded RecordedWalk(const DemoWalk& walk) {
  const WalkRecord record = ReadWalkFile(kDemo / "walks" / walk.walk);
  Recorded recorded;
  recorded.dialogue = fs::path(record.dialogue).filename().string();
  recorded.character = fs::path(record.character_file).filename().string();
  EXPECT_TRUE(record.seed) << walk.walk << " names no seed";
  recorded.seed = record.seed.value_or(0);
  recorded.option_lines = record.choices;
  EXPECT_EQ(record.choices.size(), walk.choices.size()) << walk.walk;
  for (const std::string& line : record.transcript.value_or(std::vector<std::string>{})) {
    recorded.transcript += line + "\n";
  }
  return recorded;
}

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
    registry_.emplace("QUORRIN_REGISTRY", registry.string());
    // No sound card needed: SDL's dummy driver, unless a test picks another.
    audio_driver_.emplace("SDL_AUDIODRIVER", "dummy");
  }

  fs::path game() const { return folder_.path() / "game"; }
  fs::path gui_folder() const { return folder_.path() / "gui"; }
  fs::path cli_folder() const { return folder_.path() / "cli"; }

  // The walk in the terminal, with the recorded seed; answers its transcript.
  std::string PlayInTerminal(const DemoWalk& walk) {
    const Recorded recorded = RecordedWalk(walk);
    std::string choices;
    for (int choice : walk.choices) choices += (choices.empty() ? "" : ",") + std::to_string(choice);
    const auto run = RunCliWith({"--program-folder", cli_folder().string(), "play",
                                 (game() / "dlg" / recorded.dialogue).string(), "--character",
                                 (cli_folder() / recorded.character).string(), "--seed",
                                 std::to_string(recorded.seed), "--choose", choices});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("(the dialogue has ended)"), std::string::npos) << run.out;
    cli_boxes_ = run.err;
    return ReadWholeFile(cli_folder() / "dialog_transcript.txt");
  }

  TempFolder folder_;
  std::optional<ScopedEnv> registry_;
  std::optional<ScopedEnv> audio_driver_;
  std::string cli_boxes_;
};

}  // namespace quorrin::testing
