// quorrin-cli replay WALK|FOLDER... [--expect TRANSCRIPT] [--update]
// quorrin-cli coverage WALK|FOLDER... [--minimum PERCENT]
//
// replay plays recorded walks (play --record) again without a window and
// compares the transcript and the final world variables with what was
// recorded; a difference prints a unified diff. A folder stands for every
// .walk file below it, so a mod's CI replays its walks with one command.
// Exit status: 0 when every walk replays as recorded, 1 when one differs or
// cannot be played to its end, 2 when a walk file cannot be read.
//
// coverage replays the walks and lists, per dialogue, the NPC lines no walk
// presented and the options no walk chose.

#include <CLI/CLI.hpp>
#include <algorithm>

#include "analysis/walk_coverage.h"
#include "analysis/walk_file.h"
#include "analysis/walk_replay.h"
#include "character/character_file.h"
#include "cli/analysis_support.h"
#include "cli/context.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace quorrin {

namespace {

// Replays recorded walks and either compares each with its recording or sums up how much of the
// dialogues they reach. Both commands take the same path: arguments are expanded to a list of walk
// files, each is read and replayed with one shared setup, and the outcome is judged or collected.
// A walk that cannot be read is reported and skipped, so the rest still run. The exit status is
// settled once, after the last walk, with unreadable input outranking a failed result.
struct WalkFile {
  std::string name;  // as shown
  std::filesystem::path path;
};

// The walk files the arguments name: files as they are, folders searched for
// *.walk (any letter case), in name order.
std::vector<WalkFile> WalkFiles(CliContext& context, const std::vector<std::string>& arguments,
                                bool& unreadable) {
  // Arguments keep their order and duplicates stay, so a walk named both directly and through its
  // folder is replayed twice.
  std::vector<WalkFile> walks;
  for (const auto& argument : arguments) {
    const std::filesystem::path path = context.env.Resolve(argument);
    std::error_code error;
    // A path that does not exist also lands here and stays in the list, so its failure shows up
    // when the walk is read.
    if (!std::filesystem::is_directory(path, error)) {
      walks.push_back({argument, path});
      continue;
    }
    std::vector<WalkFile> found;
    // With the error_code overloads, a folder that cannot be opened does not throw; it leaves the
    // list empty and is reported below.
    for (auto it = std::filesystem::recursive_directory_iterator(path, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_regular_file(error) && AsciiLower(it->path().extension().string()) == kWalkExtension) {
        const auto relative = it->path().lexically_relative(path);
        // The shown name keeps the folder as the user typed it, so a/x.walk below the argument
        // walks is listed as walks/a/x.walk rather than by its resolved path.
        found.push_back({PathText(PathFromText(argument) / relative), it->path()});
      }
    }
    if (found.empty()) {
      context.err << "quorrin-cli: no walk files (*.walk) in " << argument << '\n';
      // A folder without walks ends in exit status 2, so a mistyped folder cannot pass as a
      // successful run.
      unreadable = true;
    }
    // Directory iteration has no defined order. Sorting each folder's finds by themselves keeps
    // output repeatable without disturbing the order of the arguments.
    std::sort(found.begin(), found.end(),
              [](const WalkFile& a, const WalkFile& b) { return a.name < b.name; });
    walks.insert(walks.end(), found.begin(), found.end());
  }
  return walks;
}

// Turns a reader's QuorrinError into a message and an empty result, which both callers count as
// unreadable before going on to the next walk.
std::optional<WalkRecord> ReadWalk(CliContext& context, const WalkFile& walk) {
  try {
    return ReadWalkFile(walk.path);
  } catch (const QuorrinError& failure) {
    context.err << "quorrin-cli: " << TerminalText(failure.what()) << '\n';
    return std::nullopt;
  }
}

struct ReplayOptions {
  std::vector<std::string> walks;
  std::string expect;
  bool update = false;
};

void Replay(CliContext& context, const ReplayOptions& options) {
  bool unreadable = false;
  const auto walks = WalkFiles(context, options.walks, unreadable);
  std::optional<std::vector<std::string>> expected;
  if (!options.expect.empty()) {
    // The count is taken after folders are expanded: a folder holding a single walk is accepted,
    // an empty one is refused. Returning here means nothing has been replayed or written yet.
    if (walks.size() != 1 || options.update) {
      context.err << "quorrin-cli: --expect goes with exactly one walk and without --update\n";
      context.status = 2;
      return;
    }
    const auto file = context.env.Resolve(options.expect);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
      context.err << "quorrin-cli: cannot read " << options.expect << '\n';
      context.status = 2;
      return;
    }
    expected = SplitLines(ReadWholeFile(file));
  }
  const ReplaySetup setup = ReplaySetupFor(context);
  int failed = 0;
  int replayed = 0;
  for (const auto& file : walks) {
    auto walk = ReadWalk(context, file);
    if (!walk) {
      unreadable = true;
      continue;
    }
    ++replayed;
    const WalkOutcome outcome = ReplayWalk(*walk, file.path, setup, context.clock);
    // A walk that failed to play is never rewritten; it falls through to the comparison below, and
    // its file keeps the old recording.
    if (options.update && outcome.failures.empty()) {
      // Must be worked out before the two assignments below, which would make the sides equal. An
      // unchanged walk is reported as ok and its file is left untouched.
      const bool same = walk->transcript == outcome.transcript && walk->variables == outcome.variables;
      walk->transcript = outcome.transcript;
      walk->variables = outcome.variables;
      if (!same) WriteWalkFile(file.path, *walk);
      context.out << (same ? "ok      " : "updated ") << file.name << '\n';
      // play --record always stores a seed, so this concerns walks that came about some other way.
      if (!walk->seed) {
        context.err << "quorrin-cli: " << file.name
                    << " has no seed: its generic lines may come out differently in the next replay\n";
      }
      continue;
    }
    // Without --expect the pointer is null and the recording itself is the yardstick. An empty
    // result means no difference.
    const std::string differences =
        WalkDifferences(*walk, file.name, outcome, expected ? &*expected : nullptr, options.expect);
    if (differences.empty()) {
      context.out << "ok      " << file.name << " (" << walk->choices.size()
                  << (walk->choices.size() == 1 ? " choice)\n" : " choices)\n");
      continue;
    }
    ++failed;
    context.out << "FAIL    " << file.name << '\n' << TerminalText(differences);
  }
  context.out << replayed << " walk(s) replayed, " << failed << " failed.\n";
  // Unreadable wins over failed: one unreadable walk and one differing walk give 2, not 1.
  // Unreadable walks are in neither of the printed counts.
  context.status = unreadable ? 2 : failed > 0 ? 1 : 0;
}

struct CoverageOptions {
  std::vector<std::string> walks;
  // Left empty when --minimum is not given, which switches the threshold check off.
  std::optional<double> minimum;
};

// Gives the dialogue's path relative to the working folder where one can be formed, and the full
// path when working it out fails.
std::string Shown(const std::filesystem::path& dialogue, CliContext& context) {
  std::error_code error;
  auto relative = std::filesystem::proximate(dialogue, context.env.working_folder(), error);
  return error ? PathText(dialogue) : GenericPathText(relative);
}

void Coverage(CliContext& context, const CoverageOptions& options) {
  bool unreadable = false;
  const auto walks = WalkFiles(context, options.walks, unreadable);
  const ReplaySetup setup = ReplaySetupFor(context);
  CoverageCollector collector;
  bool incomplete = false;
  for (const auto& file : walks) {
    auto walk = ReadWalk(context, file);
    if (!walk) {
      unreadable = true;
      continue;
    }
    const WalkOutcome outcome = ReplayWalk(*walk, file.path, setup, context.clock);
    for (const auto& failure : outcome.failures) {
      // A walk that breaks off makes the exit status 1, yet its outcome is still handed to the
      // collector below.
      incomplete = true;
      context.err << "quorrin-cli: " << file.name << ": " << TerminalText(failure) << '\n';
    }
    collector.Add(outcome);
  }
  bool below = false;
  for (const auto& coverage : collector.Result()) {
    const std::string name = Shown(coverage.dialogue, context);
    // NPC lines and options are pooled, so each weighs the same in the combined figure that
    // --minimum is held against.
    const int reached = coverage.npc_lines_shown + coverage.options_chosen;
    const int total = coverage.npc_lines + coverage.options;
    context.out << TerminalText(name) << ": " << coverage.walks << " walk(s); NPC lines "
                << coverage.npc_lines_shown << " of " << coverage.npc_lines << " shown ("
                << CoveragePercent(coverage.npc_lines_shown, coverage.npc_lines) << "), options "
                << coverage.options_chosen << " of " << coverage.options << " chosen ("
                << CoveragePercent(coverage.options_chosen, coverage.options) << "), together "
                << CoveragePercent(reached, total) << '\n';
    for (const auto& miss : coverage.missed) {
      context.out << "  " << TerminalText(name) << ':' << miss.source_line << ": ";
      if (miss.option) {
        context.out << "option " << miss.number;
        if (miss.has_owner) context.out << " of line " << miss.owner;
        context.out << " never chosen: ";
      } else {
        context.out << "NPC line " << miss.number << " never shown: ";
      }
      context.out << '"' << TerminalText(miss.text) << "\"\n";
    }
    // Each dialogue is held to the minimum by itself, and one falling short is enough. With 3 of 4
    // lines and 2 of 6 options, 5 of 10 gives 50.0: a minimum of 50 passes, 51 does not. A
    // dialogue with nothing to reach counts as 100, which also avoids dividing by zero.
    if (options.minimum && (total > 0 ? 100.0 * reached / total : 100.0) < *options.minimum) below = true;
  }
  // Reading the minimum is sound here because below is only set when one was given.
  if (below) context.err << "quorrin-cli: coverage below " << *options.minimum << "%\n";
  context.status = unreadable ? 2 : (incomplete || below) ? 1 : 0;
}

}  // namespace

void AddWalkCommands(CLI::App& app, CliContext& context) {
  // The options are shared with the callback, which runs during parsing after this function has
  // returned. The context is captured by reference and must outlive the parse.
  auto replay_options = std::make_shared<ReplayOptions>();
  auto* replay =
      app.add_subcommand("replay", "Play recorded walks again and compare them with the recording");
  replay->add_option("WALK", replay_options->walks, "Walk files (play --record), or folders of .walk files")
      ->required();
  replay->add_option(
      "--expect", replay_options->expect,
      "Compare the transcript with this file (as dialog_transcript.txt) instead of the recording");
  replay->add_flag("--update", replay_options->update,
                   "Record the transcript and variables again (after an intended change)");
  replay->callback([&context, replay_options] { Replay(context, *replay_options); });

  auto coverage_options = std::make_shared<CoverageOptions>();
  auto* coverage =
      app.add_subcommand("coverage", "List the NPC lines and options no walk reached, per dialogue");
  coverage->add_option("WALK", coverage_options->walks, "Walk files, or folders of .walk files")->required();
  coverage->add_option(
      "--minimum", coverage_options->minimum,
      "Exit status 1 when a dialogue's lines and options together are covered less (percent)");
  coverage->callback([&context, coverage_options] { Coverage(context, *coverage_options); });
}

}  // namespace quorrin
