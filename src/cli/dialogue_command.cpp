// quorrin-cli path FILE.dlg LINE [--solve]
// quorrin-cli graph FILE.dlg [--output FILE.dot]
//
// path prints the shortest way to a line (an NPC line, or an option: then
// its choice is the last step): the script lines on the way with the
// conditions they need to hold or fail, and each choice with the option's
// restrictions, so a writer can set up the test character and start there.
// With --solve it also gives values for every member of the test character
// and world variable the conditions along the way read, or names the
// conditions that cannot hold together.
// Exit status: 0 when the line is reached, 1 when nothing leads to it (or,
// with --solve, its conditions cannot hold), 2 when the dialogue cannot be
// read or has no such line.
//
// graph writes the dialogue as a Graphviz DOT graph (UTF-8), for
// `dot -Tsvg`.

#include <CLI/CLI.hpp>

#include "analysis/explore_report.h"
#include "analysis/explorer.h"
#include "analysis/way_text.h"
#include "cli/analysis_support.h"
#include "cli/context.h"
#include "gamescripts/vocabulary.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

// The opcode words of the program folder's vocabulary, when it has one;
// statements without words show their opcode numbers.
void LoadVocabulary(CliContext& context, OpcodeVocabulary& vocabulary) {
  const auto program_folder = context.program_folder();
  std::error_code error;
  if (!std::filesystem::is_directory(program_folder / "semes", error) &&
      !std::filesystem::is_directory(program_folder / "data" / "semes", error)) {
    return;
  }
  try {
    LoadOpcodeVocabulary(PathText(program_folder), context.env, vocabulary);
  } catch (const QuorrinError& failure) {
    context.err << "quorrin-cli: the vocabulary is incomplete: " << TerminalText(failure.what()) << '\n';
  }
}

// --solve: values for everything the conditions along the way read, or the
// conditions that cannot hold together (exit status 1).
void Solve(CliContext& context, const DialogueGraph& graph, const DialogueGraph::Path& path,
           const OpcodeVocabulary& vocabulary, const std::filesystem::path& dialogue) {
  const WayNeeds needs = NeedsAlong(graph, path, vocabulary);
  if (!needs.unreadable.empty()) {
    context.out << "The way cannot be taken: the conditions of "
                << TerminalText(needs.unreadable.front()) << "; the walk never lists it.\n";
    context.status = 1;
    return;
  }
  const Solution solution = quorrin::Solve(needs.requirements);
  if (!solution.holds) {
    context.out << "The conditions along the way cannot all hold:";
    for (const auto& r : solution.conflict) {
      context.out << " '" << TerminalText(r.item) << "' (" << TerminalText(RequirementWords(r)) << ")"
                  << (&r == &solution.conflict.back() ? ".\n" : ",");
    }
    context.status = 1;
    return;
  }
  if (solution.values.empty()) {
    context.out << "Nothing along the way depends on the character or the world.\n";
    return;
  }
  const DialogueSource& source = graph.source();
  const DialogueInputs inputs =
      InputsOf(source.records, source.script ? &*source.script : nullptr, vocabulary);
  const SubjectNames names(DialogueFiles::Beside(dialogue));
  context.out << "A character and world that meet every condition along the way:\n"
              << TerminalText(SolutionText(solution, inputs.variables_set, &names)) << "As play arguments:";
  for (const auto& [subject, value] : solution.values) {
    const std::string assignment = (subject.is_member() ? MemberKey(subject.member) : subject.row) + "=" + IntToStr(value);
    if (subject.is_member()) {
      context.out << " --member " << assignment;
    } else {
      context.out << " --set \"" << TerminalText(assignment) << "\"";
    }
  }
  context.out << '\n';
}

void Path(CliContext& context, const std::string& file, std::int32_t number, bool solve) {
  auto graph = ReadDialogueGraph(context, file);
  if (!graph) return;
  PrintNotes(context, file, graph->notes());
  const int index = graph->FindLine(number);
  if (index < 0) {
    context.err << "quorrin-cli: " << file << " has no line " << number << '\n';
    context.status = 2;
    return;
  }
  const auto path = graph->ShortestPath(number);
  const DialogueRecord& record = graph->source().records[static_cast<std::size_t>(index)];
  const std::string what = (record.is_option() ? "Option " : "Line ") + IntToStr(number);
  if (!path) {
    context.out << what << " of " << file << " cannot be reached.\n";
    for (const auto& finding : graph->Findings()) {
      if (finding.file == file && finding.line == record.source_line) {
        context.out << TerminalText(finding.text) << '\n';
      }
    }
    context.status = 1;
    return;
  }
  OpcodeVocabulary vocabulary;
  LoadVocabulary(context, vocabulary);
  context.out << what << " of " << file << " \"" << TerminalText(record.text)
              << "\": " << path->choices << (path->choices == 1 ? " choice" : " choices") << ".\n"
              << TerminalText(ShortestPathText(*graph, *path, number, vocabulary));
  if (solve) Solve(context, *graph, *path, vocabulary, context.env.Resolve(file));
}

void Graph(CliContext& context, const std::string& file, const std::string& output) {
  auto graph = ReadDialogueGraph(context, file);
  if (!graph) return;
  for (const auto& note : graph->notes())
    context.err << file << ": note: " << TerminalText(note) << '\n';
  const std::string dot = Cp1252ToUtf8(GraphDot(*graph));
  if (output.empty()) {
    context.out << dot;
    return;
  }
  WriteFileAtomically(context.env.Resolve(output), dot);
}

}  // namespace

void AddDialogueCommands(CLI::App& app, CliContext& context) {
  auto* path =
      app.add_subcommand("path", "Print the shortest way to a line: script openings, choices, conditions");
  auto path_file = std::make_shared<std::string>();
  auto line = std::make_shared<std::int32_t>(0);
  path->add_option("FILE", *path_file, "The dialogue (.dlg); its script is looked for in ../scr")->required();
  path->add_option("LINE", *line, "The line number of an NPC line or an option")->required();
  auto solve = std::make_shared<bool>(false);
  path->add_flag("--solve", *solve,
                 "Also give a character and world that meet every condition along the way, or the "
                 "conditions that cannot hold together (exit status 1)");
  path->callback([&context, path_file, line, solve] { Path(context, *path_file, *line, *solve); });

  auto* graph = app.add_subcommand("graph", "Write the dialogue as a Graphviz DOT graph");
  auto graph_file = std::make_shared<std::string>();
  auto output = std::make_shared<std::string>();
  graph->add_option("FILE", *graph_file, "The dialogue (.dlg); its script is looked for in ../scr")
      ->required();
  graph->add_option("--output,-o", *output, "Write the graph to this file instead of standard output");
  graph->callback([&context, graph_file, output] { Graph(context, *graph_file, *output); });
}

}  // namespace quorrin
