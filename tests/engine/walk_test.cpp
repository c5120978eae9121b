// Golden walks: each folder under walks/ holds a dialogue (and, in
// script.txt, the readable source of its game script), a walk.txt that says
// how to play it, and what must come out of it. The walk runs through the
// session as the program does: start-up, "Load DLG + SCR" of the dialogue
// from a game folder (dlg/ beside scr/), "Begin Dialog Test", double clicks.
//
// walk.txt, one setting per line ("#" starts a comment):
//   dialogue: FILE        the dialogue file in the walk's folder
//   start: N              the start line picked when there is no script
//   seed: N               the random generator's seed, set after start-up
//   extended: 1           the extended trace
//   line numbers: 1       "Display dialog line numbers"
//   character: k=v ...    members of the test character, set after the load
//   set: NAME=VALUE       a world variable, after the dialogue is loaded
//   choose: P P ...       double clicks on list positions (1 = the first; 0 = none selected)
//   script visits: N      the script run's visit bound
//
// Outputs, each compared with the file of that name (a missing file means
// empty): transcript.txt, trace.txt (the command tracer), boxes.txt (message
// boxes, CR LF shown as \r\n), vars.txt (the world variables at the end that
// differ from the default rows), screen.txt (NPC line, options, running,
// reaction), scriptwindow.txt and scrlog.txt (the entries of SCRLog.log).
//
// Set QUORRIN_UPDATE_GOLDEN=1 to write what the walks give into their
// folders: each walk whose files change then fails with "goldens rewritten,
// review the diff". Read every changed file before committing it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "analysis/walk_file.h"
#include "engine/default_rows.h"
#include "engine/session.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "platform/files.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"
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

// The start line selection picks the row of the walk's start line.
class WalkUi : public ScriptedUi {
 public:
  std::optional<int> ChooseStartLine(const std::vector<StartLineRow>& rows) override {
    ScriptedUi::ChooseStartLine(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (start && rows[i].number == *start) return static_cast<int>(i);
    }
    return std::nullopt;
  }
  std::optional<std::int32_t> start;
};

// The world variables as vars.txt keeps them, so that a change reads at a
// glance: the rows that are no default row or hold another value than 0, top
// to bottom, then "(gone) NAME" for any default row that is not there.
std::string ChangedRows(const WorldVariables& vars) {
  const std::vector<std::string> names = testing::DefaultRowNames();
  std::set<std::string> defaults(names.begin(), names.end());
  std::string text;
  for (const auto& row : vars.rows()) {
    if (defaults.erase(row.name) == 0 || row.value != "0") text += row.name + "=" + row.value + "\n";
  }
  for (const auto& gone : defaults) text += "(gone) " + gone + "\n";
  return text;
}

using Outputs = std::map<std::string, std::string>;

Outputs Play(const std::filesystem::path& folder) {
  testing::TempFolder temp;
  const auto program = temp.path() / "program";
  const auto game = temp.path() / "game";
  for (const char* file : {"action.mes", "condition.mes", "focus.mes", "value.mes"}) {
    temp.Write("program/semes/" + std::string(file), ReadText(kWalks / "semes" / file));
  }
  WalkUi ui;
  FixedClock clock(LocalTime{2026, 12, 16, 11, 0, 0});
  Session session(ui, clock, SessionSetup{program, kWalks / "messages.scp", std::string(), nullptr, false});
  session.Start();
  DialogueEngine& engine = session.engine();

  std::vector<int> choices;
  std::vector<std::pair<std::string, std::string>> sets;
  std::vector<std::string> members;
  std::string dialogue;
  std::istringstream walk(ReadText(folder / "walk.txt"));
  for (std::string line; std::getline(walk, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto colon = line.find(':');
    const std::string key = line.substr(0, colon);
    const std::string value = Trim(line.substr(colon + 1));
    if (key == "dialogue") dialogue = value;
    if (key == "start") ui.start = StrToInt(value);
    if (key == "seed") session.env().random().Seed(static_cast<std::uint32_t>(StrToInt(value)));
    if (key == "extended") engine.set_extended_trace(value == "1");
    if (key == "script visits") engine.set_max_script_visits(StrToInt(value));
    if (key == "line numbers") engine.SetShowLineNumbers(value == "1");
    if (key == "character") {
      std::istringstream pairs(value);
      for (std::string pair; pairs >> pair;) members.push_back(pair);
    }
    if (key == "set")
      sets.emplace_back(Trim(value.substr(0, value.find('='))), Trim(value.substr(value.find('=') + 1)));
    if (key == "choose") {
      std::istringstream positions(value);
      for (int p; positions >> p;) choices.push_back(p);
    }
  }
  temp.Write("game/dlg/" + dialogue, ReadText(folder / dialogue));
  if (std::filesystem::exists(folder / "script.txt")) {
    std::filesystem::create_directories(game / "scr");
    WriteGameScriptFile(game / "scr" / std::filesystem::path(dialogue).replace_extension(".scr"),
                        CompileGameScriptSource(ReadText(folder / "script.txt")));
  }
  ui.Clear();
  ui.QueueFile((game / "dlg" / dialogue).string());

  auto guarded = [&](const std::function<void()>& step) {
    try {
      step();
    } catch (const std::exception& error) {
      ui.ShowMessage(MessageKind::kError, std::string("(error box) ") + error.what());
    }
  };
  guarded([&] { session.ChooseAndLoadDialogue(); });
  // After the load, which forgets that the NPC has met the player.
  for (const auto& pair : members) {
    SetCharacterMember(engine.character(), pair.substr(0, pair.find('=')), pair.substr(pair.find('=') + 1));
  }
  for (const auto& [name, value] : sets) engine.vars().SetIfPresent(name, value);
  guarded([&] { engine.BeginTest(); });
  for (int position : choices) guarded([&] { engine.ChooseOption(position - 1); });

  Outputs out;
  if (std::filesystem::exists(program / "dialog_transcript.txt")) {
    out["transcript.txt"] = ReadText(program / "dialog_transcript.txt");
  }
  for (const auto& line : engine.tracer().lines()) out["trace.txt"] += line + "\n";
  for (const auto& message : ui.messages()) out["boxes.txt"] += ReplaceAll("\r\n", "\\r\\n", message) + "\n";
  out["vars.txt"] = ChangedRows(engine.vars());
  out["screen.txt"] = "NPC line: " + ReplaceAll("\r\n", "\\r\\n", engine.npc_line().text()) + "\n";
  for (const auto& option : engine.options().lines()) out["screen.txt"] += "option: " + option + "\n";
  out["screen.txt"] += std::string("running: ") + (engine.dialogue_running() ? "yes" : "no") + "\n";
  out["screen.txt"] += "reaction: " + IntToStr(engine.character().reaction) + "\n";
  for (const auto& line : engine.script_execution().lines()) out["scriptwindow.txt"] += line + "\n";
  const std::string log = ReadText(program / "SCRLog.log");
  out["scrlog.txt"] = log.substr(log.find("\r\n\r\n") + 4);
  return out;
}

class WalkTest : public ::testing::TestWithParam<std::string> {};

TEST_P(WalkTest, playsAsRecorded) {
  const std::filesystem::path folder = kWalks / GetParam();
  Outputs outputs = Play(folder);
  const char* update = std::getenv("QUORRIN_UPDATE_GOLDEN");
  std::string rewritten;
  for (const char* name : {"transcript.txt", "trace.txt", "boxes.txt", "vars.txt", "screen.txt",
                           "scriptwindow.txt", "scrlog.txt"}) {
    const std::string& actual = outputs[name];
    const std::string expected = std::filesystem::exists(folder / name) ? ReadText(folder / name) : "";
    if (actual == expected) continue;
    if (update == nullptr || std::string(update) != "1") {
      EXPECT_EQ(actual, expected) << GetParam() << "/" << name;
      continue;
    }
    if (actual.empty()) {
      std::filesystem::remove(folder / name);
    } else {
      std::ofstream(folder / name, std::ios::binary) << actual;
    }
    rewritten += " " + GetParam() + "/" + name;
  }
  // A rewritten golden is only as good as the reading it gets.
  EXPECT_EQ(rewritten, "") << "goldens rewritten, review the diff";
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
