// quorrin-cli explore FILE.dlg... [--budget N] [--character FILE.chr]... [--write-walks DIR]
//                                 [--random N] [--seed S]
// quorrin-cli voices FILE.dlg... [--csv]
//
// explore plays each dialogue with the engine over every way it can go, for
// characters and worlds derived from its conditions (analysis/explorer.h),
// and reports, gcc-style, every NPC line and option reached with a setup and
// the choices that reach it, what is never reached and why, and the errors
// met on the way. Exit status: 0 when everything is reached and no error was
// met, 1 otherwise, 2 when a file cannot be read.
//
// --write-walks writes a small set of recorded walks that together reach
// everything reached, as DIALOGUE-N.walk (walks of that name written before
// are replaced). --random N plays N times at random instead and counts how
// often each line and option came up.
//
// voices lists the voice script of voiced dialogues: per NPC line its speech
// samples, both texts, whether the samples are in the speech archive, and
// whether the line is reached.

#include <CLI/CLI.hpp>
#include <regex>

#include "analysis/explore_report.h"
#include "analysis/explorer.h"
#include "analysis/random_plays.h"
#include "analysis/way_cover.h"
#include "analysis/speech_check.h"
#include "analysis/walk_replay.h"
#include "cli/analysis_support.h"
#include "cli/context.h"
#include "engine/dialogue_rules.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/shutdown_signals.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

struct ExploreOptions {
  std::vector<std::string> files;
  int budget = 50000;
  std::vector<std::string> characters;
  std::string write_walks;
  int random = 0;
  std::uint32_t seed = 1;
};

// The settings every exploration of a run shares; false (status 2) when a
// character file is missing.
bool SettingsFor(CliContext& context, const ExploreOptions& options, ExploreSettings& settings) {
  settings.program_folder = context.program_folder();
  settings.budget = options.budget;
  settings.seed = options.seed;
  for (const auto& name : options.characters) {
    const auto file = context.env.Resolve(name);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
      context.err << "quorrin-cli: cannot read the character file " << name << '\n';
      context.status = 2;
      return false;
    }
    settings.characters.push_back(file);
  }
  return true;
}

// The walks written for a dialogue before: DIALOGUE-N.walk.
void RemoveOldWalks(const std::filesystem::path& folder, const std::string& stem) {
  const std::regex pattern(std::regex_replace(stem, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                           R"(-\d+\.walk)");
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && std::regex_match(PathText(entry.path().filename()), pattern)) {
      std::filesystem::remove(entry.path(), error);
    }
  }
}

// Writes the covering walks, each recorded by a replay as quorrin-cli replay
// plays it. False when a walk does not replay as it was explored.
bool WriteWalks(CliContext& context, const ExploreOptions& options, const ExplorationResult& result,
                const std::string& shown) {
  const std::filesystem::path folder = context.env.Resolve(options.write_walks);
  std::filesystem::create_directories(folder);
  const std::string stem = PathText(result.dialogue.stem());
  RemoveOldWalks(folder, stem);
  const ReplaySetup setup = ReplaySetupFor(context);
  const auto ways = CoveringWays(result);
  bool all_replayed = true;
  int written = 0;
  for (std::size_t k = 0; k < ways.size(); ++k) {
    const std::filesystem::path file = folder / (stem + "-" + IntToStr(static_cast<std::int64_t>(k + 1)) + ".walk");
    WalkRecord walk = WalkOfWay(result, result.ways[ways[k]], file, options.seed);
    walk.settings_text = WalkSettingsText(
        walk, "# A walk written by quorrin-cli explore for " + SetupName(result, result.ways[ways[k]].setup) +
                  ".\n# quorrin-cli replay plays it again and compares what comes out.\n");
    const WalkOutcome outcome = ReplayWalk(walk, file, setup, context.clock);
    if (!outcome.failures.empty()) {
      all_replayed = false;
      context.out << shown << ": error: the walk for " << PathText(file.filename())
                  << " does not replay: " << TerminalText(outcome.failures.front()) << '\n';
      continue;
    }
    walk.transcript = outcome.transcript;
    walk.variables = outcome.variables;
    WriteWalkFile(file, walk);
    ++written;
  }
  context.out << shown << ": note: " << written << (written == 1 ? " walk" : " walks") << " written to "
              << PathText(folder) << ".\n";
  return all_replayed;
}

void ExploreOne(CliContext& context, const ExploreOptions& options, const ExploreSettings& settings,
                const std::string& file, bool& failed) {
  const auto path = context.env.Resolve(file);
  ExplorationResult result;
  try {
    result = Explore(settings, path, context.clock);
  } catch (const QuorrinError& failure) {
    context.err << "quorrin-cli: " << TerminalText(failure.what()) << '\n';
    context.status = 2;
    return;
  }
  int unreached = 0;
  context.out << TerminalText(ExploreReportText(result, file, settings.budget, &unreached));
  if (unreached > 0 || !result.errors.empty()) failed = true;
  if (result.stopped) {
    // Only part of the ground was covered: walks of it would pass for the whole.
    if (!options.write_walks.empty()) context.out << file << ": note: no walks were written.\n";
    failed = true;
    return;
  }
  if (!options.write_walks.empty()) {
    try {
      if (!WriteWalks(context, options, result, file)) failed = true;
    } catch (const QuorrinError& failure) {
      context.err << "quorrin-cli: " << TerminalText(failure.what()) << '\n';
      failed = true;
    }
  }
}

void PlayOne(CliContext& context, const ExploreOptions& options, const ExploreSettings& settings,
             const std::string& file, bool& failed) {
  RandomPlays plays;
  try {
    plays = PlayAtRandom(settings, context.env.Resolve(file), context.clock, options.random, options.seed);
  } catch (const QuorrinError& failure) {
    context.err << "quorrin-cli: " << TerminalText(failure.what()) << '\n';
    context.status = 2;
    return;
  }
  int hit = 0;
  for (int count : plays.hits) hit += count > 0 ? 1 : 0;
  context.out << file << ": note: " << plays.plays << " random plays (seed " << options.seed << "): " << hit
              << " of " << plays.records.size() << " NPC lines and options came up.\n";
  for (std::size_t i = 0; i < plays.records.size(); ++i) {
    const DialogueRecord& r = plays.records[i];
    context.out << file << ':' << r.source_line << ": note: " << (r.is_option() ? "option " : "NPC line ")
                << r.number << ": " << plays.hits[i] << (plays.hits[i] == 1 ? " time\n" : " times\n");
  }
  for (const ExploreError& error : plays.errors) {
    context.out << file << ": error: " << TerminalText(error.text) << " (" << ChoicesText(error.witness.choices)
                << ")\n";
    failed = true;
  }
}

void RunExplore(CliContext& context, const ExploreOptions& options) {
  if (options.budget < 1 || options.random < 0) {
    context.err << "quorrin-cli: --budget must be at least 1 and --random at least 0\n";
    context.status = 2;
    return;
  }
  ExploreSettings settings;
  if (!SettingsFor(context, options, settings)) return;
  // Ctrl-C, kill or a closed terminal end an exploration where it is, and
  // what it reached so far is reported; the process then ends as the
  // signal asks. (Random plays end at once, as before.)
  std::optional<ShutdownSignals> stop_signals;
  if (options.random == 0) {
    stop_signals.emplace();
    settings.stop_requested = [] { return ShutdownSignals::Received() != 0; };
  }
  bool failed = false;
  for (const auto& file : options.files) {
    if (ShutdownSignals::Received() != 0) break;
    std::error_code error;
    if (!std::filesystem::is_regular_file(context.env.Resolve(file), error)) {
      context.err << "quorrin-cli: cannot read " << file << '\n';
      context.status = 2;
      continue;
    }
    if (options.random > 0) {
      PlayOne(context, options, settings, file, failed);
    } else {
      ExploreOne(context, options, settings, file, failed);
    }
  }
  if (failed && context.status == 0) context.status = 1;
}

// Voices ---------------------------------------------------------------------

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

struct VoiceRow {
  LineNumber number = 0;
  std::string male_sample;
  std::string female_sample;
  std::string male_text;
  std::string female_text;
  std::string male_in_archive;  // "yes", "no" or "unknown"
  std::string female_in_archive;
  std::string reached;  // "yes" or "no: why"
};

void Voices(CliContext& context, const std::vector<std::string>& files, bool csv) {
  SpeechArchiveCheck speech = SpeechCheckFor(context);
  ExploreSettings settings;
  settings.program_folder = context.program_folder();
  if (csv) {
    context.out << "dialogue,line,male sample,female sample,male text,female text,male sample in archive,"
                   "female sample in archive,reached\r\n";
  }
  for (const auto& file : files) {
    auto graph = ReadDialogueGraph(context, file);
    if (!graph) continue;
    const auto folder = SpeechFolderOf(graph->source());
    if (!folder) {
      context.err << file << ": note: not voiced: "
                  << (graph->source().script ? "its script's number is 1000 or less" : "it has no script")
                  << ".\n";
      continue;
    }
    std::string why_not;
    const DatArchive* archive = speech.Archive(why_not);
    if (archive == nullptr) context.err << file << ": note: samples not checked: " << why_not << ".\n";
    ExplorationResult result;
    std::vector<Unreached> unreached;
    try {
      result = Explore(settings, context.env.Resolve(file), context.clock);
      unreached = ExplainUnreached(result);
    } catch (const QuorrinError& failure) {
      context.err << "quorrin-cli: " << TerminalText(failure.what()) << '\n';
      context.status = 2;
      continue;
    }
    const auto in_archive = [&](const std::string& name) -> std::string {
      if (archive == nullptr) return "unknown";
      return DatHasEntry(*archive, name) ? "yes" : "no";
    };
    std::vector<VoiceRow> rows;
    const auto& records = graph->source().records;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const DialogueRecord& r = records[i];
      if (!r.is_npc_line() || !SpeaksSample(r.text, r.speech_sample())) continue;
      VoiceRow row;
      row.number = r.number;
      row.male_sample = SpeechSamplePath(*folder, r.speech_sample(), false);
      row.female_sample = SpeechSamplePath(*folder, r.speech_sample(), true);
      row.male_text = r.text;
      row.female_text = r.female_text();
      row.male_in_archive = in_archive(row.male_sample);
      row.female_in_archive = in_archive(row.female_sample);
      row.reached = "yes";
      if (i < result.reached.size() && !result.reached[i]) {
        row.reached = "no";
        for (const auto& u : unreached) {
          if (u.index == static_cast<RecordIndex>(i)) row.reached = "no: " + u.reason;
        }
      }
      rows.push_back(std::move(row));
    }
    if (csv) {
      for (const auto& row : rows) {
        context.out << CsvField(file) << ',' << row.number << ',' << CsvField(row.male_sample) << ','
                    << CsvField(row.female_sample) << ',' << CsvField(Cp1252ToUtf8(row.male_text)) << ','
                    << CsvField(Cp1252ToUtf8(row.female_text)) << ',' << row.male_in_archive << ','
                    << row.female_in_archive << ',' << CsvField(Cp1252ToUtf8(row.reached)) << "\r\n";
      }
      continue;
    }
    context.out << file << ": " << rows.size() << " voiced NPC lines, speech in " << *folder << '\n';
    for (const auto& row : rows) {
      context.out << "line " << row.number << (row.reached == "yes" ? "" : " (never reached)") << '\n'
                  << "  male:   " << row.male_sample << " [in archive: " << row.male_in_archive << "] \""
                  << TerminalText(row.male_text) << "\"\n"
                  << "  female: " << row.female_sample << " [in archive: " << row.female_in_archive
                  << (row.female_in_archive == "no" ? ", the male sample plays" : "") << "] \""
                  << TerminalText(row.female_text) << "\"\n";
      if (row.reached != "yes") context.out << "  " << TerminalText(row.reached) << '\n';
    }
  }
}

}  // namespace

void AddExploreCommands(CLI::App& app, CliContext& context) {
  auto options = std::make_shared<ExploreOptions>();
  auto* explore = app.add_subcommand(
      "explore", "Play dialogues over every way they can go and report what is reached, what is not and why");
  explore->add_option("FILE", options->files, "Dialogue files (.dlg); scripts are looked for in ../scr")
      ->required();
  explore->add_option("--budget", options->budget, "States explored at most per dialogue (default 50000)");
  explore->add_option("--character", options->characters,
                      "A saved character (.chr) to try besides the derived setups; repeatable")
      ->allow_extra_args(false);
  explore->add_option("--write-walks", options->write_walks,
                      "Write recorded walks that together reach everything reached to this folder");
  explore->add_option("--random", options->random, "Play N times at random instead, counting what comes up");
  explore->add_option("--seed", options->seed, "The random generator's seed (default 1)");
  explore->callback([&context, options] { RunExplore(context, *options); });

  auto* voices = app.add_subcommand("voices", "List the voice script of voiced dialogues");
  auto files = std::make_shared<std::vector<std::string>>();
  auto csv = std::make_shared<bool>(false);
  voices->add_option("FILE", *files, "Dialogue files (.dlg)")->required();
  voices->add_flag("--csv", *csv, "Write comma-separated values (UTF-8) for a spreadsheet");
  voices->callback([&context, files, csv] { Voices(context, *files, *csv); });
}

}  // namespace quorrin
