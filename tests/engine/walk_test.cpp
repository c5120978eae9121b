// Golden walks: each folder under walks/ holds a dialogue, a walk.txt that
// says how to play it (start line, random seed, character, variables set,
// choices), and what must come out: the transcript, the tracer lines, the
// message boxes, the world variables and what the main window shows at the
// end.
//
// walk.txt, one setting per line ("#" starts a comment):
//   dialogue: FILE        the dialogue file in the walk's folder
//   npc: NAME             the NPC's name in the transcript
//   start: N              the start line
//   seed: N               the random generator's seed
//   extended: 1           the extended trace
//   line numbers: 1       "Display dialog line numbers"
//   character: k=v ...    members of the test character
//   set: NAME=VALUE       a world variable, after the dialogue's are registered
//   choose: P P ...       double clicks on list positions (1 = the first; 0 = none selected)
//
// Set QUORRIN_UPDATE_GOLDEN=1 to write what a walk gives into its folder
// (then read every changed file before committing it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/engine_fixture.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {
namespace {

const std::filesystem::path kWalks = std::filesystem::path(QUORRIN_TEST_DATA) / "walks";

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Trim(const std::string& text) {
  auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void SetMember(TestCharacter& c, const std::string& key, const std::string& value) {
  std::map<std::string, std::int32_t*> numbers = {
      {"stat_strength", &c.stat_strength}, {"stat_dexterity", &c.stat_dexterity},
      {"stat_constitution", &c.stat_constitution}, {"stat_beauty", &c.stat_beauty},
      {"stat_intelligence", &c.stat_intelligence}, {"stat_perception", &c.stat_perception},
      {"stat_willpower", &c.stat_willpower}, {"stat_charisma", &c.stat_charisma},
      {"gender", &c.gender}, {"charrace", &c.charrace}, {"money", &c.money}, {"reaction", &c.reaction},
      {"ma", &c.ma}, {"ta", &c.ta}};
  if (key == "charname") {
    c.charname = value;
  } else if (key == "metbefore") {
    c.metbefore = value == "1";
  } else if (key.rfind("skill", 0) == 0) {
    c.skills.at(std::stoul(key.substr(5))) = StrToInt(value);
  } else {
    ASSERT_TRUE(numbers.count(key)) << "unknown member " << key;
    *numbers[key] = StrToInt(value);
  }
}

struct WalkResult {
  std::string transcript;
  std::string trace;
  std::string boxes;
  std::string vars;
  std::string screen;
};

WalkResult Play(const std::filesystem::path& folder) {
  testing::EngineFixture f;
  f.folder_.Write("messages.scp", ReadText(kWalks / "messages.scp"));
  f.dlg_.DlgLibInit("messages.scp");
  DialogEngine& engine = f.engine_;
  engine.load.NoScriptMode = true;

  std::vector<int> choices;
  std::vector<std::pair<std::string, std::string>> sets;
  std::istringstream walk(ReadText(folder / "walk.txt"));
  std::string dialogue;
  for (std::string line; std::getline(walk, line);) {
    if (line.empty() || line[0] == '#') continue;
    auto colon = line.find(':');
    std::string key = line.substr(0, colon);
    std::string value = Trim(line.substr(colon + 1));
    if (key == "dialogue") dialogue = value;
    if (key == "npc") engine.load.NpcName = value;
    if (key == "start") engine.load.StartLine = StrToInt(value);
    if (key == "seed") f.env_.random().Seed(static_cast<std::uint32_t>(StrToInt(value)));
    if (key == "extended") engine.extended_trace = value == "1";
    if (key == "line numbers") engine.SetShowLineNumbers(value == "1");
    if (key == "character") {
      std::istringstream pairs(value);
      for (std::string pair; pairs >> pair;) {
        SetMember(engine.character(), pair.substr(0, pair.find('=')), pair.substr(pair.find('=') + 1));
      }
    }
    if (key == "set") sets.emplace_back(Trim(value.substr(0, value.find('='))), Trim(value.substr(value.find('=') + 1)));
    if (key == "choose") {
      std::istringstream positions(value);
      for (int p; positions >> p;) choices.push_back(p);
    }
  }
  f.folder_.Write("dlg/" + dialogue, ReadText(folder / dialogue));
  f.env_.set_working_folder(f.folder_.path() / "dlg");
  engine.load.dialogue_folder = f.folder_.path() / "dlg";
  f.ui_.Clear();

  // As loading a dialogue does: read it, register every field's variables.
  f.dlg_.DlgLoadFile(dialogue);
  for (int i = 0; i < f.dlg_.DlgLineCount(); ++i) {
    engine.vars().WorldVarRegister(f.dlg_.DlgLines(i).conditionField);
    engine.vars().WorldVarRegister(f.dlg_.DlgLines(i).actionField);
  }
  for (const auto& [name, value] : sets) engine.vars().WorldVarSet(name, value);

  std::vector<std::string> errors;
  auto guarded = [&](const std::function<void()>& step) {
    try {
      step();
    } catch (const std::exception& error) {
      f.ui_.ShowMessage(MessageKind::kError, std::string("(error box) ") + error.what());
    }
  };
  guarded([&] { engine.DlgBeginTest(); });
  for (int position : choices) guarded([&] { engine.DlgChooseOption(position - 1); });

  WalkResult result;
  if (std::filesystem::exists(f.folder_.path() / "dialog_transcript.txt")) {
    result.transcript = f.folder_.Read("dialog_transcript.txt");
  }
  for (const auto& line : engine.tracer().lines()) result.trace += line + "\n";
  for (const auto& message : f.ui_.messages()) result.boxes += ReplaceAll("\r\n", "\\r\\n", message) + "\n";
  for (const auto& row : engine.vars().rows()) result.vars += row.name + "=" + row.value + "\n";
  result.screen = "NPC line: " + ReplaceAll("\r\n", "\\r\\n", engine.npc_line().text()) + "\n";
  for (const auto& option : engine.options().lines()) result.screen += "option: " + option + "\n";
  result.screen += std::string("running: ") + (engine.DlgRunning ? "yes" : "no") + "\n";
  result.screen += "reaction: " + IntToStr(engine.character().reaction) + "\n";
  return result;
}

class WalkTest : public ::testing::TestWithParam<std::string> {};

TEST_P(WalkTest, playsAsRecorded) {
  const std::filesystem::path folder = kWalks / GetParam();
  WalkResult result = Play(folder);
  const std::pair<const char*, std::string*> outputs[] = {{"transcript.txt", &result.transcript},
                                                         {"trace.txt", &result.trace},
                                                         {"boxes.txt", &result.boxes},
                                                         {"vars.txt", &result.vars},
                                                         {"screen.txt", &result.screen}};
  const char* update = std::getenv("QUORRIN_UPDATE_GOLDEN");
  for (const auto& [name, actual] : outputs) {
    if (update != nullptr && std::string(update) == "1") {
      std::ofstream(folder / name, std::ios::binary) << *actual;
      continue;
    }
    EXPECT_EQ(*actual, ReadText(folder / name)) << GetParam() << "/" << name;
  }
}

std::vector<std::string> WalkNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kWalks)) {
    if (std::filesystem::exists(entry.path() / "walk.txt")) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Walks, WalkTest, ::testing::ValuesIn(WalkNames()),
                         [](const auto& test) { return test.param; });

}  // namespace
}  // namespace quorrin
