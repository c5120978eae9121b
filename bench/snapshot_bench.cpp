// Taking and putting back a snapshot of the test state, on a dialogue of
// about 1,000 records whose fields name some 300 world variables, in the
// middle of a walk. The goal is microseconds: Back, hot reload and the
// exploration take one at every step.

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

// 250 NPC lines with three options each: the first leads on, the second
// back, the third ends the dialogue; conditions and actions name variables.
std::string GeneratedDialogue() {
  std::string text;
  for (int n = 1; n <= 250; ++n) {
    const std::string line = std::to_string(n);
    const std::string option = std::to_string(1000 + 3 * n);
    text += "{" + line + "}{Line " + line + " of the ferryman's long tale.}{Line " + line +
            " of the tale, madam.}{}{}{}{gv " + std::to_string(n) + " 1}\n";
    text += "{" + option + "}{Go on.}{}{1}{gf " + std::to_string(n) + " 0}{" + std::to_string(n % 250 + 1) +
            "}{gf " + std::to_string(n) + " 1, lc 2 " + line + "}\n";
    text += "{" + std::to_string(1000 + 3 * n + 1) + "}{Back.}{}{1}{}{" + std::to_string(n > 1 ? n - 1 : 1) +
            "}{qu " + line + " 2}\n";
    text += "{" + std::to_string(1000 + 3 * n + 2) + "}{Enough.}{}{1}{}{0}{}\n";
  }
  return text;
}

void BM_SnapshotTakeAndRestore(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "quorrin-snapshot-bench";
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
  headless.BeginTest();
  for (int step = 0; step < 40; ++step) headless.ChooseOption(0);

  DialogueEngine& engine = headless.engine();
  state.counters["rows"] = static_cast<double>(engine.vars().rows().size());
  state.counters["tracer"] = static_cast<double>(engine.tracer().size());
  for (auto _ : state) {
    TestStateSnapshot snapshot = engine.TakeSnapshot();
    engine.RestoreSnapshot(snapshot);
    benchmark::DoNotOptimize(snapshot);
  }
  headless.Shutdown();
  std::filesystem::remove_all(folder, error);
}
BENCHMARK(BM_SnapshotTakeAndRestore)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorrin

BENCHMARK_MAIN();
