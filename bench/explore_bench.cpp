// Exploration throughput on a generated dialogue of about 1,000 records with
// a script, and what a writer would otherwise do for the same walks: play
// them one by one with `quorrin-cli play --choose`, a process each.
//
//   BM_Explore              the whole exploration; states per second
//   BM_ExploreVsProcesses   both, once: what the same walks cost as processes, and the ratio

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "analysis/explorer.h"
#include "analysis/headless_session.h"
#include "bench_program.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/scripted_ui.h"

namespace quorrin {
namespace {

constexpr int kLines = 240;

// 240 NPC lines with three options each (960 records): the first leads on,
// the second jumps ahead once a local flag is up and raises the next one,
// the third needs money or a race and goes back into the script, which opens
// the dialogue again further on. Four local flags make the state space some
// thousands of states.
std::string GeneratedDialogue() {
  std::string text;
  for (int n = 1; n <= kLines; ++n) {
    const std::string line = std::to_string(n);
    const std::string flag = std::to_string(n % 4);
    const std::string next_flag = std::to_string((n + 1) % 4);
    text += "{" + line + "}{Line " + line + " of the ferryman's long tale.}{Line " + line +
            " of the tale, madam.}{}{}{}{}\n";
    text += "{" + std::to_string(1000 + 3 * n) + "}{Go on.}{}{1}{}{" + std::to_string(n % kLines + 1) + "}{}\n";
    text += "{" + std::to_string(1001 + 3 * n) + "}{Skip ahead.}{}{1}{lf " + flag + " 1}{" +
            std::to_string((n + 7) % kLines + 1) + "}{lf " + next_flag + " 1}\n";
    text += "{" + std::to_string(1002 + 3 * n) + "}{Ask the captain.}{}{1}{" +
            (n % 2 == 0 ? std::string("$$ 50") : std::string("ra 2")) + "}{-" +
            std::to_string(2 + n % 3) + "}{lf " + flag + " 0}\n";
  }
  return text;
}

// Opens at line 1, or at 120 when Global Flag 5 is up; the returns open
// the dialogue at 60, 180 or end the run.
constexpr const char* kScript =
    "line if 43 n5 | then 4 n120 | else 4 n1\n"
    "line then 1\n"
    "line then 4 n60\n"
    "line then 4 n180\n"
    "line then 1\n";

struct Module {
  std::filesystem::path folder;
  std::filesystem::path program;
  std::filesystem::path dialogue;
};

Module WriteModule() {
  Module module;
  module.folder = std::filesystem::temp_directory_path() / "quorrin-explore-bench";
  std::error_code error;
  std::filesystem::remove_all(module.folder, error);
  module.program = module.folder / "program";
  std::filesystem::create_directories(module.program);
  std::filesystem::create_directories(module.folder / "game" / "dlg");
  std::filesystem::create_directories(module.folder / "game" / "scr");
  WriteFile(module.program / "messages.scp", kBenchProgramTexts);
  module.dialogue = module.folder / "game" / "dlg" / "00900Tale.dlg";
  WriteFile(module.dialogue, GeneratedDialogue());
  WriteGameScriptFile(module.folder / "game" / "scr" / "00900Tale.scr", CompileGameScriptSource(kScript));
  return module;
}

ExploreSettings SettingsFor(const Module& module) {
  ExploreSettings settings;
  settings.program_folder = module.program;
  settings.messages_file = module.program / "messages.scp";
  settings.budget = 1000000;
  return settings;
}

void BM_Explore(benchmark::State& state) {
  const Module module = WriteModule();
  const ExploreSettings settings = SettingsFor(module);
  FixedClock clock{LocalTime{2026, 12, 16, 12, 0, 0}};
  int states = 0;
  for (auto _ : state) {
    const ExplorationResult result = Explore(settings, module.dialogue, clock);
    states = result.states;
    benchmark::DoNotOptimize(result);
  }
  state.counters["states"] = states;
  state.counters["states_per_s"] =
      benchmark::Counter(static_cast<double>(states) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Explore)->Unit(benchmark::kMillisecond)->UseRealTime();

// The list positions a way chooses, as `play --choose` takes them.
std::string Positions(const Module& module, const ExplorationResult& result, const Witness& way) {
  ScriptedUi ui;
  FixedClock clock{LocalTime{2026, 12, 16, 12, 0, 0}};
  HeadlessSession::Setup setup;
  setup.session.program_folder = module.folder / "positions";
  setup.session.messages_file = module.program / "messages.scp";
  setup.session.game_folder = std::string();
  setup.session.vocabulary_optional = true;
  setup.dialogue = module.dialogue;
  std::filesystem::create_directories(module.folder / "positions");
  HeadlessSession headless(ui, clock, std::move(setup));
  headless.Start();
  headless.session().env().random().Seed(1);
  headless.LoadDialogue();
  const TestSetup& test = result.setups.at(static_cast<std::size_t>(way.setup));
  for (const auto& [name, value] : test.members) headless.SetMember(name, value);
  for (const auto& [name, value] : test.sets) headless.SetVariable(name, value);
  headless.BeginTest();
  std::string positions;
  for (LineNumber number : way.choices) {
    const ListPosition position = headless.PositionOfOption(number);
    if (position < 0) break;
    positions += (positions.empty() ? "" : ",") + std::to_string(position + 1);
    headless.ChooseOption(position);
  }
  headless.Shutdown();
  return positions;
}

// The exploration against the walks it plays, each played as a writer would:
// a `quorrin-cli play --choose` process per walk, from the start. A sample
// of the walks is timed; a straight line through (choices, seconds) gives a
// process's start-up and its cost per choice, and so the time of all of them.
void BM_ExploreVsProcesses(benchmark::State& state) {
  const Module module = WriteModule();
  const ExploreSettings settings = SettingsFor(module);
  FixedClock clock{LocalTime{2026, 12, 16, 12, 0, 0}};
  for (auto _ : state) {
    const auto explore_start = std::chrono::steady_clock::now();
    const ExplorationResult result = Explore(settings, module.dialogue, clock);
    const double explore_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - explore_start).count();

    constexpr std::size_t kSample = 30;
    std::vector<double> lengths;
    std::vector<double> seconds;
    const std::size_t step = std::max<std::size_t>(1, result.ways.size() / kSample);
    for (std::size_t w = 0; w < result.ways.size() && lengths.size() < kSample; w += step) {
      const Witness& way = result.ways[w];
      const std::string positions = Positions(module, result, way);
      std::string command = "\"" QUORRIN_CLI_PATH "\" --program-folder \"" + module.program.string() +
                            "\" play \"" + module.dialogue.string() + "\" --seed 1";
      const TestSetup& test = result.setups.at(static_cast<std::size_t>(way.setup));
      for (const auto& [name, value] : test.members) command += " --member " + name + "=" + value;
      for (const auto& [name, value] : test.sets) command += " --set \"" + name + "=" + value + "\"";
      if (!positions.empty()) command += " --choose " + positions;
      command += " >/dev/null 2>&1";
      const auto start = std::chrono::steady_clock::now();
      if (std::system(command.c_str()) != 0) state.SkipWithError("quorrin-cli play failed");
      seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      lengths.push_back(static_cast<double>(way.choices.size()));
    }
    // Least squares: seconds = startup + per_choice * choices.
    const double n = static_cast<double>(lengths.size());
    double mean_length = 0;
    double mean_seconds = 0;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
      mean_length += lengths[k] / n;
      mean_seconds += seconds[k] / n;
    }
    double covariance = 0;
    double variance = 0;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
      covariance += (lengths[k] - mean_length) * (seconds[k] - mean_seconds);
      variance += (lengths[k] - mean_length) * (lengths[k] - mean_length);
    }
    const double per_choice = variance > 0 ? std::max(0.0, covariance / variance) : 0.0;
    const double startup = std::max(0.0, mean_seconds - per_choice * mean_length);
    const double processes_seconds = static_cast<double>(result.ways_ended) * startup +
                                     static_cast<double>(result.way_choices_total) * per_choice;
    state.counters["states"] = result.states;
    state.counters["explore_states_per_s"] = result.states / explore_seconds;
    state.counters["walks"] = static_cast<double>(result.ways_ended);
    state.counters["process_ms_per_walk"] = startup * 1000;
    state.counters["process_us_per_choice"] = per_choice * 1e6;
    state.counters["ratio"] = processes_seconds / explore_seconds;
  }
}
BENCHMARK(BM_ExploreVsProcesses)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace quorrin

BENCHMARK_MAIN();
