/*
 * Turns the text of one dialogue into records with their places in the text, diagnostics, script
 * openings and related folders. The constructor loads the program's texts once and keeps any
 * failure as a sentence that each later analysis reports again. Analyze then loads the document
 * through dlg_, copies the records out, and builds a graph from the same reader for the script
 * openings and findings, to which the speech check adds its own. The lookups before it turn
 * offsets, field numbers and line numbers into spans and table indexes. Since ui_, env_ and dlg_
 * carry state through a call, analyses must run one after another.
 */
#include "lsp/dialogue_document.h"

#include <exception>
#include <optional>
#include <string_view>

#include "analysis/dialogue_graph.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

// The field a report of the reader is about, 0 for the whole record.
int FieldOfReport(std::string_view key) {
  if (key == "MissingLineNumber" || key == "InvalidLineNumber") return 1;
  if (key == "PlayerOptionTooLong" || key == "MaleNPCOptionTooLong") return 2;
  if (key == "FemaleNPCOptionTooLong" || key == "MissingFemaleNPCLine" || key == "InvalidGenderField")
    return 3;
  if (key == "InvalidMinimumIQ") return 4;
  if (key == "ResponseLineContainsCrap" || key == "InvalidPlayerOptionLink" ||
      key == "LinkRefersToPlayerOption")
    return 6;
  // DocumentRecord::Field answers 0 with the whole record's span, so a key not listed here still
  // gets a place.
  return 0;
}

std::filesystem::path ProgramFolderOf(const AnalyzerSettings& settings) {
  return settings.program_folder.empty() ? DefaultProgramFolder() : settings.program_folder;
}

}  // namespace

TextSpan DocumentRecord::Field(int number) const {
  if (number < 1 || number > static_cast<int>(place.fields.size())) return span;
  const FieldPlace& field = place.fields[static_cast<std::size_t>(number - 1)];
  // With text from 12 to 15 the answer is 12 to 15; an empty field whose braces enclose 10 to 10
  // gives 9 to 11, so there is something to underline.
  if (field.span.end > field.span.begin) return field.span;
  // An empty field: its braces.
  return {field.between.begin - 1, field.between.end + 1};
}

int DocumentRecord::FieldAt(std::size_t offset) const {
  for (std::size_t i = 0; i < place.fields.size(); ++i) {
    // Only the text between the braces counts: an offset on the opening brace gives 0, as does one
    // between two fields.
    if (place.fields[i].between.Contains(offset)) return static_cast<int>(i) + 1;
  }
  return 0;
}

DocumentRecord::Item DocumentRecord::ItemAt(int number, std::size_t offset) const {
  if (number < 1 || number > static_cast<int>(place.fields.size())) return {};
  const std::span<const ItemPlace> items = place.Items(place.fields[static_cast<std::size_t>(number - 1)]);
  for (std::size_t k = 0; k < items.size(); ++k) {
    // Empty items are passed over but still counted, so the index is the position among all items
    // of the field. The pointer returned refers to the stored item, not to a copy.
    if (items[k].span.end > items[k].span.begin && items[k].span.Contains(offset)) {
      return {&items[k], static_cast<int>(k)};
    }
  }
  return {};
}

int DocumentAnalysis::RecordAt(std::size_t offset) const {
  for (std::size_t i = 0; i < records.size(); ++i) {
    // The end counts as inside, so a cursor just behind a record still finds it. Where records at
    // 0 to 20 and 20 to 40 touch, offset 20 gives the first.
    if (offset >= records[i].span.begin && offset <= records[i].span.end) return static_cast<int>(i);
  }
  return -1;
}

int DocumentAnalysis::FindLine(LineNumber number) const {
  for (std::size_t i = 0; i < records.size(); ++i) {
    // When several records share a number, the first in the table wins.
    if (records[i].record.number == number) return static_cast<int>(i);
  }
  return -1;
}

// Members are initialised in the order the class declares them, not in the order of this list,
// which matters because they are passed to one another. The callback holds its own copy of the
// folder and so does not depend on the settings living on.
DialogueAnalyzer::DialogueAnalyzer(const AnalyzerSettings& settings)
    : env_(ui_, clock_, settings.program_folder),
      dlg_(env_),
      speech_(
          ui_, clock_, [folder = ProgramFolderOf(settings)] { return folder; }, settings.game_folder) {
  const std::filesystem::path program_folder = ProgramFolderOf(settings);
  const std::filesystem::path messages = FindDataFile(program_folder, "messages.scp");
  std::string failure;
  try {
    dlg_.LoadProgramTexts(messages.string());
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "the script ends with an error";
  }
  // The boxes say more than what was thrown after them ("Couldn't find ...").
  std::string said;
  for (const QuietUi::Message& box : ui_.messages) said += (said.empty() ? "" : " ") + OneLine(box.text);
  // A box without an exception counts as a failure too.
  if (!failure.empty() || !said.empty()) {
    setup_problem_ =
        "The program's texts (" + messages.string() + ") cannot be read: " + (said.empty() ? failure : said);
  }
  ui_.messages.clear();
}

DocumentAnalysis DialogueAnalyzer::Analyze(const std::filesystem::path& file, const DocumentText& text) {
  DocumentAnalysis analysis;
  analysis.file = file;
  analysis.bytes = text.bytes();
  // Boxes left from an earlier document would otherwise be taken for this load's error.
  ui_.messages.clear();
  env_.set_working_folder(file.parent_path());
  std::vector<DialogueReport> reports;
  // The listener writes to a local vector, so it must be taken off again before this method
  // returns, even when the load throws.
  dlg_.set_report_listener([&reports](const DialogueReport& report) { reports.push_back(report); });

  const std::string shown = file.string();
  bool read = false;
  try {
    read = dlg_.LoadText(text.bytes(), shown);
  } catch (...) {
    // The reader ends a load that fails with its box; nothing else should
    // reach here, but a document never ends the server.
  }
  dlg_.set_report_listener(nullptr);

  // Done after a failed load too, with whatever records the reader holds. The order is kept, since
  // reports, edges and findings name records by table index.
  for (int i = 0; i < dlg_.record_count(); ++i) {
    DocumentRecord record;
    record.record = dlg_.record(i);
    record.span = {record.record.source_begin, record.record.source_end};
    record.place = dlg_.place(i);
    analysis.records.push_back(std::move(record));
  }
  auto& diagnostics = analysis.diagnostics;
  if (!setup_problem_.empty()) {
    diagnostics.push_back({text.LineSpan(0), DiagnosticSeverity::kError, setup_problem_});
  }

  for (const DialogueReport& report : reports) {
    TextSpan span;
    if (report.key == kWrongFieldCountKey) {
      span = analysis.records.at(static_cast<std::size_t>(report.record)).span;
    } else if (report.record >= 0 && report.record < static_cast<int>(analysis.records.size())) {
      span = analysis.records[static_cast<std::size_t>(report.record)].Field(FieldOfReport(report.key));
    } else {
      // Counted from 1 for the UTF-8 warnings of a line, from 0 otherwise.
      span = text.LineSpan(report.key == "Utf8TextOnLine" ? report.line - 1 : report.line);
    }
    diagnostics.push_back(
        {span, report.warning ? DiagnosticSeverity::kWarning : DiagnosticSeverity::kError, report.text});
  }

  if (!read) {
    std::string message = "Error loading DLG file";
    for (const QuietUi::Message& box : ui_.messages) {
      // The last error box wins; the general message stays if there was none.
      if (box.kind == MessageKind::kError) message = OneLine(box.text);
    }
    diagnostics.push_back({text.LineSpan(dlg_.lines_read()), DiagnosticSeverity::kError, message});
    // No graph is built from a failed load, but the records and reports gathered so far are still
    // returned.
    return analysis;
  }

  std::optional<DialogueGraph> graph;
  try {
    graph.emplace(DialogueSourceFromTable(dlg_, DialogueFiles::Beside(file), shown));
  } catch (const std::exception& failure) {
    diagnostics.push_back({text.LineSpan(0), DiagnosticSeverity::kError, failure.what()});
    return analysis;
  }
  if (graph->source().script)
    analysis.script_file = std::filesystem::path(graph->source().script_path).lexically_normal();
  analysis.speech_folder = SpeechFolderOf(graph->source());
  for (int line = 0; line < graph->ScriptLineCount(); ++line) {
    for (const DialogueGraph::Edge& edge : graph->Successors({DialogueGraph::StateKind::kScript, line})) {
      // Other edges of a script line open no dialogue line. One script line may give several
      // openings, one for each edge kept.
      if (edge.kind != DialogueGraph::EdgeKind::kScriptOpen && edge.kind != DialogueGraph::EdgeKind::kScriptFlash)
        continue;
      const LineNumber number = analysis.records[static_cast<std::size_t>(edge.to.at)].record.number;
      analysis.script_openings.push_back({line, number, edge.kind == DialogueGraph::EdgeKind::kScriptFlash});
    }
  }
  std::vector<DialogueFinding> findings = graph->Findings();
  std::vector<std::string> notes;  // what could not be checked: the editor has no place for it
  const auto voiced = speech_.Check(graph->source(), notes);
  findings.insert(findings.end(), voiced.begin(), voiced.end());
  for (const DialogueFinding& finding : findings) {
    // A finding tied to no record is shown on the first line.
    TextSpan span = text.LineSpan(0);
    if (finding.record >= 0 && finding.record < static_cast<int>(analysis.records.size())) {
      span = analysis.records[static_cast<std::size_t>(finding.record)].Field(finding.field);
    }
    diagnostics.push_back({span, DiagnosticSeverity::kWarning, finding.text});
  }
  return analysis;
}

}  // namespace quorrin
