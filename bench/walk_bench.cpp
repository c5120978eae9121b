// One step of a walk: a choice, its actions, the next line presented and
// its options tested, on a dialogue of about 1,400 records whose options ask
// for money, race, skills, intelligence, flags and quests. With and without
// the extended trace, which writes a line for every condition item.
//
//   BM_WalkStep               one choice; steps per second
//   BM_WalkStepExtendedTrace  the same with EXTENDED_DLGTRACE_INFO on

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "analysis/headless_session.h"
#include "bench_program.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/scripted_ui.h"

namespace quorrin {
namespace {

constexpr int kLines = 200;

// Each NPC line has six options: the first leads on and sets a flag, the
// others ask for things and mostly fail, so every step tests them all.
std::string GeneratedDialogue() {
  std::string text;
  for (int n = 1; n <= kLines; ++n) {
    const std::string line = std::to_string(n);
    const std::string next = std::to_string(n % kLines + 1);
    const int first = 1000 + 6 * n;
    text += "{" + line + "}{Line " + line + " of the ferryman's long tale.}{Line " + line +
            " of the tale, madam.}{}{}{}{gv " + std::to_string(n % 30) + " " + line + "}\n";
    text += "{" + std::to_string(first) + "}{Go on.}{}{1}{$$ 10, lf " + std::to_string(n % 8) + " 0}{" + next +
            "}{gf " + std::to_string(n % 40) + " 1, lc 2 " + line + "}\n";
    text += "{" + std::to_string(first + 1) + "}{A dwarf's remark.}{}{5}{ra 2, ch 9, gf " +
            std::to_string(n % 40) + " 1}{" + next + "}{qu " + std::to_string(n % 12) + " 2}\n";
    text += "{" + std::to_string(first + 2) + "}{Mend it.}{}{-4}{sk 12 2, $$ -50}{" + next + "}{}\n";
    text += "{" + std::to_string(first + 3) + "}{Between us women.}{0}{1}{qa " + std::to_string(n % 12) +
            " 1, ru 4}{" + next + "}{ru 5}\n";
    text += "{" + std::to_string(first + 4) + "}{Pay the toll.}{}{9}{$$ 500, re 60, ps 20}{" + next +
            "}{re -5}\n";
    text += "{" + std::to_string(first + 5) + "}{Leave.}{}{1}{me 1, gv " + std::to_string(n % 30) +
            " 3}{0}{}\n";
  }
  return text;
}

void WalkSteps(benchmark::State& state, bool extended_trace) {
  const auto folder = std::filesystem::temp_directory_path() / "quorrin-walk-bench";
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  std::filesystem::create_directories(folder / "program");
  std::filesystem::create_directories(folder / "game" / "dlg");
  WriteFile(folder / "program" / "messages.scp", kBenchProgramTexts);
  WriteFile(folder / "game" / "dlg" / "00900Tale.dlg", GeneratedDialogue());

  ScriptedUi ui;
  ui.QueueStartLine(0);
  FixedClock clock{LocalTime{2026, 12, 16, 12, 0, 0}};
  HeadlessSession::Setup setup;
  setup.session.program_folder = folder / "program";
  setup.session.messages_file = folder / "program" / "messages.scp";
  setup.session.game_folder = std::string();
  setup.session.vocabulary_optional = true;
  setup.dialogue = folder / "game" / "dlg" / "00900Tale.dlg";
  HeadlessSession headless(ui, clock, std::move(setup));
  headless.Start();
  headless.LoadDialogue();
  DialogueEngine& engine = headless.engine();
  // The transcript's file writes would time the disk, not the walk.
  engine.set_write_transcript(false);
  engine.set_extended_trace(extended_trace);
  headless.BeginTest();

  // What a step lists, to see that the walk runs: one option passes.
  headless.ChooseOption(0);
  state.counters["listed"] = engine.option_count();
  std::int64_t steps = 0;
  for (auto _ : state) {
    headless.ChooseOption(0);
    if (++steps % 1000 == 0) {
      state.PauseTiming();
      engine.tracer().Clear();
      state.ResumeTiming();
    }
  }
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  headless.Shutdown();
  std::filesystem::remove_all(folder, error);
}

void BM_WalkStep(benchmark::State& state) { WalkSteps(state, false); }
void BM_WalkStepExtendedTrace(benchmark::State& state) { WalkSteps(state, true); }
BENCHMARK(BM_WalkStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkStepExtendedTrace)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorrin

BENCHMARK_MAIN();
