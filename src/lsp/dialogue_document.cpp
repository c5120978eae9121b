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

constexpr std::string_view kParameterCountBox = "Warning! Parameter count invalid here: ";
constexpr std::string_view kParameterCountMark = "\r\n^^^\r\n";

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
  return 0;
}

// The fields of a record's text: the bytes between each opening brace and
// the closing brace after it. Comments run from a slash to the line's end,
// as the reader has them, and their braces do not count.
std::vector<TextSpan> FieldsOf(std::string_view bytes, TextSpan record) {
  std::vector<TextSpan> fields;
  bool comment = false;
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t open = kNone;  // where the text of the open field begins
  for (std::size_t pos = record.begin; pos < record.end && pos < bytes.size(); ++pos) {
    const char c = bytes[pos];
    if (c == '/') comment = true;
    if (c == '\n') comment = false;
    if (comment) continue;
    if (c == '{') open = pos + 1;
    if (c == '}' && open != kNone) {
      fields.push_back({open, pos});
      open = kNone;
    }
  }
  return fields;
}

// A box's text on one line, as a diagnostic shows it.
std::string OneLine(std::string text) {
  text = ReplaceAll("\r\n", " ", text);
  return ReplaceAll("\n", " ", text);
}

std::filesystem::path ProgramFolderOf(const AnalyzerSettings& settings) {
  return settings.program_folder.empty() ? DefaultProgramFolder() : settings.program_folder;
}

}  // namespace

TextSpan DocumentRecord::Field(int number) const {
  if (number < 1 || number > static_cast<int>(fields.size())) return span;
  const TextSpan inner = fields[static_cast<std::size_t>(number - 1)];
  if (inner.end > inner.begin) return inner;
  return {inner.begin - 1, inner.end + 1};
}

int DocumentAnalysis::RecordAt(std::size_t offset) const {
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (offset >= records[i].span.begin && offset <= records[i].span.end) return static_cast<int>(i);
  }
  return -1;
}

int DocumentAnalysis::FindLine(LineNumber number) const {
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].record.number == number) return static_cast<int>(i);
  }
  return -1;
}

void CollectingUi::ShowMessage(MessageKind kind, const std::string& text) {
  messages.emplace_back(kind, text);
}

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
  for (const auto& [kind, shown_text] : ui_.messages) said += (said.empty() ? "" : " ") + OneLine(shown_text);
  if (!failure.empty() || !said.empty()) {
    setup_problem_ =
        "The program's texts (" + messages.string() + ") cannot be read: " + (said.empty() ? failure : said);
  }
  ui_.messages.clear();
}

DocumentAnalysis DialogueAnalyzer::Analyze(const std::filesystem::path& file, const DocumentText& text) {
  DocumentAnalysis analysis;
  analysis.file = file;
  ui_.messages.clear();
  env_.set_working_folder(file.parent_path());
  std::vector<DialogueReport> reports;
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

  for (int i = 0; i < dlg_.record_count(); ++i) {
    DocumentRecord record;
    record.record = dlg_.record(i);
    record.span = {record.record.source_begin, record.record.source_end};
    record.fields = FieldsOf(text.bytes(), record.span);
    analysis.records.push_back(std::move(record));
  }
  auto& diagnostics = analysis.diagnostics;
  if (!setup_problem_.empty()) {
    diagnostics.push_back({text.LineSpan(0), DiagnosticSeverity::kError, setup_problem_});
  }

  for (const DialogueReport& report : reports) {
    TextSpan span;
    if (report.record >= 0 && report.record < static_cast<int>(analysis.records.size())) {
      span = analysis.records[static_cast<std::size_t>(report.record)].Field(FieldOfReport(report.key));
    } else {
      // Counted from 1 for the UTF-8 warnings of a line, from 0 otherwise.
      span = text.LineSpan(report.key == "Utf8TextOnLine" ? report.line - 1 : report.line);
    }
    diagnostics.push_back(
        {span, report.warning ? DiagnosticSeverity::kWarning : DiagnosticSeverity::kError, report.text});
  }

  // The reader shows a box, not a report, for a record with the wrong number
  // of fields; the boxes come in the order of those records.
  std::size_t box = 0;
  for (const DocumentRecord& record : analysis.records) {
    if (record.record.field_count == 7) continue;
    std::string message;
    for (; box < ui_.messages.size(); ++box) {
      const std::string& shown_text = ui_.messages[box].second;
      const std::size_t at = shown_text.find(kParameterCountMark);
      if (at != std::string::npos && shown_text.find(kParameterCountBox, at) != std::string::npos) {
        message = shown_text.substr(at + kParameterCountMark.size());
        ++box;
        break;
      }
    }
    if (message.empty()) {
      message = std::string(kParameterCountBox) + IntToStr(record.record.field_count) + " params found.";
    }
    diagnostics.push_back({record.span, DiagnosticSeverity::kError, message});
  }

  if (!read) {
    std::string message = "Error loading DLG file";
    for (const auto& [kind, shown_text] : ui_.messages) {
      if (kind == MessageKind::kError) message = OneLine(shown_text);
    }
    diagnostics.push_back({text.LineSpan(dlg_.lines_read()), DiagnosticSeverity::kError, message});
    return analysis;
  }

  std::optional<DialogueGraph> graph;
  try {
    graph.emplace(DialogueSourceFromTable(dlg_, file, shown));
  } catch (const std::exception& failure) {
    diagnostics.push_back({text.LineSpan(0), DiagnosticSeverity::kError, failure.what()});
    return analysis;
  }
  if (graph->source().script)
    analysis.script_file = std::filesystem::path(graph->source().script_path).lexically_normal();
  analysis.speech_folder = SpeechFolderOf(graph->source());
  for (int line = 0; line < graph->ScriptLineCount(); ++line) {
    for (const DialogueGraph::Edge& edge : graph->Successors({DialogueGraph::StateKind::kScript, line})) {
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
    TextSpan span = text.LineSpan(0);
    if (finding.record >= 0 && finding.record < static_cast<int>(analysis.records.size())) {
      span = analysis.records[static_cast<std::size_t>(finding.record)].Field(finding.field);
    }
    diagnostics.push_back({span, DiagnosticSeverity::kWarning, finding.text});
  }
  return analysis;
}

}  // namespace quorrin
