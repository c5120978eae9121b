// quorrin-cli check [--reach] FILE.dlg...
//
// Loads each dialogue with the program's messages.scp, as the desktop program
// does, and prints every report with the file and the physical line, then the
// summary. Exit status: 0 when every file is clean, 1 when any report was
// made, 2 when a file cannot be read. Warnings (lines holding UTF-8 text) are
// printed with "warning: " before their text and leave the status alone. This
// is what a mod's CI runs over a folder of dialogues.
//
// --reach adds the findings of the static analysis (analysis/dialogue_graph.h):
// NPC lines nothing reaches, options that end the dialogue where their line
// has no other way on, returns into script lines that do not exist, voiced
// lines whose sample the speech archive lacks. They count as reports.

#include <CLI/CLI.hpp>

#include "cli/analysis_support.h"
#include "cli/context.h"
#include "engine/dialogue_library.h"
#include "platform/errors.h"

namespace quorrin {

namespace {

// The reachability findings of a loaded dialogue; false when its script
// cannot be read.
bool CheckReach(CliContext& context, DialogueLibrary& dlg, SpeechArchiveCheck& speech,
                const std::string& file, int& reports) {
  std::optional<DialogueGraph> graph;
  try {
    graph.emplace(DialogueSourceFromTable(dlg, DialogueFiles::Beside(context.env.Resolve(file)), file));
  } catch (const QuorrinError& failure) {
    context.err << "quorrin-cli: " << TerminalText(failure.what()) << '\n';
    return false;
  }
  std::vector<std::string> notes = graph->notes();
  auto findings = graph->Findings();
  auto voiced = speech.Check(graph->source(), notes);
  findings.insert(findings.end(), voiced.begin(), voiced.end());
  PrintNotes(context, file, notes);
  for (const auto& finding : findings) {
    ++reports;
    context.out << TerminalText(finding.file) << ':' << finding.line << ": " << TerminalText(finding.text)
                << '\n';
  }
  return true;
}

}  // namespace

void AddCheckCommands(CLI::App& app, CliContext& context) {
  auto* check = app.add_subcommand("check", "Check dialogue files for format and link errors");
  auto files = std::make_shared<std::vector<std::string>>();
  auto reach = std::make_shared<bool>(false);
  check->add_option("FILE", *files, "Dialogue files (.dlg)")->required();
  check->add_flag(
      "--reach", *reach,
      "Also report unreached lines, dead ends, returns into missing script lines and voiced lines "
      "without speech");
  check->callback([&context, files, reach] {
    DialogueLibrary dlg(context.env);
    StartDialogueLibrary(context, dlg);
    SpeechArchiveCheck speech = SpeechCheckFor(context);
    int reports = 0;
    dlg.set_report_listener([&](const DialogueReport& report) {
      // A warning is printed but leaves the file clean.
      if (!report.warning) ++reports;
      context.out << report.dialogue_path << ':' << report.line << ": "
                  << (report.warning ? "warning: " : "") << TerminalText(report.text) << '\n';
    });
    bool unreadable = false;
    for (const auto& file : *files) {
      std::error_code error;
      if (!std::filesystem::is_regular_file(context.env.Resolve(file), error)) {
        context.err << "quorrin-cli: cannot read " << file << '\n';
        unreadable = true;
        continue;
      }
      int before = reports;
      if (!dlg.LoadFile(file)) {
        unreadable = true;
        continue;
      }
      if (*reach && !CheckReach(context, dlg, speech, file, reports)) unreadable = true;
      if (reports == before) context.out << file << ": No errors.\n";
    }
    context.status = unreadable ? 2 : reports > 0 ? 1 : 0;
  });
}

}  // namespace quorrin
