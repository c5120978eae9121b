// The committed walks as regression tests: an edit of the lines a walk passes
// makes its replay fail with a diff. Every .walk file of module/walks and of
// the built demo module (whose scripts the build compiles) takes part. That
// they replay as recorded is the walks' own CTest (quorrin_walk_replay), so
// each is replayed unedited once per run.

#include <gtest/gtest.h>

#include "analysis/dialogue_graph.h"
#include "analysis/walk_replay.h"
#include "character/character_file.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "platform/files.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

const std::filesystem::path kTests = std::filesystem::path(QUORRIN_TEST_DATA);

std::vector<std::filesystem::path> CommittedWalks() {
  std::vector<std::filesystem::path> walks;
  for (const auto& root :
       {kTests / "cli" / "module" / "walks", std::filesystem::path(QUORRIN_DEMO_DIR) / "walks"}) {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_regular_file() && it->path().extension() == kWalkExtension) walks.push_back(it->path());
    }
  }
  std::sort(walks.begin(), walks.end());
  return walks;
}

class CommittedWalkTest : public ::testing::TestWithParam<std::filesystem::path> {
 protected:
  CommittedWalkTest() {
    setup_.program_folder = folder_.path() / "program";
    setup_.game_folder = (folder_.path() / "no-game").string();
    setup_.read_character = [](const std::filesystem::path& file, TestCharacter& character, const Env& env) {
      ReadCharacterFile(file, character, env);
    };
  }

  testing::TempFolder folder_;
  ReplaySetup setup_;
  FixedClock clock_{LocalTime{2026, 12, 16, 11, 0, 0}};
};

// `text` with every "{field}" (blanks and tabs allowed inside the braces)
// made "{field Or so they say.}".
std::string WithFieldEdited(const std::string& text, const std::string& field) {
  auto blanks_from = [&](std::size_t i) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i;
  };
  std::string edited;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '{') {
      const std::size_t start = blanks_from(at + 1);
      if (text.compare(start, field.size(), field) == 0) {
        const std::size_t end = blanks_from(start + field.size());
        if (end < text.size() && text[end] == '}') {
          edited += "{" + field + " Or so they say.}";
          at = end + 1;
          continue;
        }
      }
    }
    edited += text[at++];
  }
  return edited;
}

// The texts of the dialogue's NPC lines, both variants, except generic ones.
std::vector<std::string> NpcTexts(const std::filesystem::path& dialogue, const std::filesystem::path& logs) {
  ScriptedUi ui;
  FixedClock clock{LocalTime{}};
  Env env(ui, clock, logs);
  DialogueLibrary dlg(env);
  dlg.StartLog(logs);
  dlg.LoadFile(dialogue.string());
  std::vector<std::string> texts;
  for (int i = 0; i < dlg.record_count(); ++i) {
    const DialogueRecord& line = dlg.record(i);
    if (line.kind != DialogueRecordKind::kNpcLine) continue;
    for (const std::string& text : {line.text, line.female_text_or_gender}) {
      if (!text.empty() && text.rfind("G:", 0) != 0 && !IsGenericCode(text))
        texts.push_back(text);
    }
  }
  return texts;
}

TEST_P(CommittedWalkTest, failsWithADiffOnceTheLinesItPassesChange) {
  const std::filesystem::path file = GetParam();
  const WalkRecord walk = ReadWalkFile(file);
  ASSERT_TRUE(walk.transcript) << "the walk has no recorded transcript";

  // The same walk over a copy of its dialogue and script where every NPC
  // line says something else.
  const std::filesystem::path dialogue = WalkResolvePath(walk.dialogue, file);
  std::filesystem::create_directories(folder_.path() / "logs");
  std::string text = ReadWholeFile(dialogue);
  for (const std::string& line : NpcTexts(dialogue, folder_.path() / "logs"))
    text = WithFieldEdited(text, line);
  const auto copy = folder_.Write("game/dlg/" + dialogue.filename().string(), text);
  const auto script = ScriptFileOf(dialogue);
  if (std::filesystem::exists(script)) {
    std::filesystem::create_directories(folder_.path() / "game" / "scr");
    std::filesystem::copy_file(script, folder_.path() / "game" / "scr" / script.filename());
  }
  WalkRecord edited = walk;
  edited.dialogue = "../game/dlg/" + copy.filename().string();
  if (!walk.character_file.empty())
    edited.character_file = WalkResolvePath(walk.character_file, file).string();
  const std::string differences = WalkDifferences(
      edited, "edited", ReplayWalk(edited, folder_.path() / "walks" / "edited.walk", setup_, clock_));
  EXPECT_NE(differences.find("--- recorded transcript (edited)\n+++ replayed transcript\n"),
            std::string::npos)
      << differences;
  EXPECT_NE(differences.find(" Or so they say."), std::string::npos) << differences;
}

INSTANTIATE_TEST_SUITE_P(Walks, CommittedWalkTest, ::testing::ValuesIn(CommittedWalks()),
                         [](const auto& test) {
                           std::string name =
                               test.param.lexically_relative(kTests.parent_path()).generic_string();
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(ModuleScriptTest, theModulesScriptIsCompiledFromItsSource) {
  const auto folder = kTests / "cli" / "module" / "scr";
  EXPECT_EQ(EncodeGameScript(CompileGameScriptSource(ReadWholeFile(folder / "00051Ida.scr.txt"))),
            ReadWholeFile(folder / "00051Ida.scr"));
}

}  // namespace
}  // namespace quorrin
