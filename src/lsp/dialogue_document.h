#pragma once
// What the language server knows of one open dialogue: its records, where
// each record and each of its fields stands in the text, and the problems
// the programs would report for it.
//
// The problems are those of quorrin-cli check --reach: every report of the
// dialogue reader and its link checks (DialogueLibrary, with the program's
// messages.scp, so the texts are the same), and the reachability lint's
// findings (DialogueGraph, with the dialogue's script from the "scr" folder
// beside the dialogue's folder, as the programs find it), voiced lines whose
// sample the speech archive lacks included. Format and link reports are
// errors; the reader's warnings and the lint's findings are warnings.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/speech_check.h"
#include "engine/dialogue_library.h"
#include "lsp/document_text.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/quiet_ui.h"

namespace quorrin {

enum class DiagnosticSeverity { kError = 1, kWarning = 2 };

struct DocumentDiagnostic {
  TextSpan span;
  DiagnosticSeverity severity = DiagnosticSeverity::kError;
  std::string message;  // cp1252
};

// One record of the document and where it stands, as the dialogue reader
// took it apart (RecordPlace): its fields, their items and the items' words.
struct DocumentRecord {
  DialogueRecord record;
  TextSpan span;  // from its first opening brace to after its last closing brace
  RecordPlace place;

  // Field `number` (1 to 7): its text, or its two braces when it is empty;
  // the whole record when the record has no such field.
  TextSpan Field(int number) const;
  // The field (1 to 7) whose text or closing brace the offset is on, or 0.
  int FieldAt(std::size_t offset) const;
  // The item of field `number` whose text holds the offset, with its place
  // in the field from 0; nothing between items.
  struct Item {
    const ItemPlace* place = nullptr;
    int index = -1;
  };
  Item ItemAt(int number, std::size_t offset) const;
};

// A line of the dialogue's game script that opens the dialogue at a line,
// or shows a line without its options (and goes on).
struct ScriptOpening {
  int script_line = 0;
  LineNumber line = 0;
  bool flash = false;
};

struct DocumentAnalysis {
  std::filesystem::path file;
  std::string bytes;  // the document as the reader read it
  std::vector<DocumentRecord> records;  // the line table, in file order
  std::vector<DocumentDiagnostic> diagnostics;
  // The dialogue's script and its lines that open the dialogue at a literal
  // line number; empty without a script.
  std::filesystem::path script_file;
  std::vector<ScriptOpening> script_openings;
  // Where the speech archive keeps the samples of the voiced lines; none for
  // a dialogue that does not speak.
  std::optional<std::string> speech_folder;

  // The record whose text holds the offset (its braces included), or -1.
  int RecordAt(std::size_t offset) const;
  // The first record numbered `number`, as the lookups of the reader find it, or -1.
  int FindLine(LineNumber number) const;
};

// Settings from the editor, as the programs take them: the program folder
// holds messages.scp (a copy there wins over the installed one) and the
// speech archive's directory cache morvane.inf; the game folder holds the
// speech archive (modules\morvane.dat). Empty: the programs' defaults (the
// default program folder, the game folder of the registry).
struct AnalyzerSettings {
  std::filesystem::path program_folder;
  std::string game_folder;
};

// Reads documents with one dialogue library, whose texts are read once.
// Nothing is written: the event log is not kept, boxes are not shown.
class DialogueAnalyzer {
 public:
  explicit DialogueAnalyzer(const AnalyzerSettings& settings);

  // `file` is where the document is (or would be) on disk: its folder is
  // where the script and the name files are looked for.
  DocumentAnalysis Analyze(const std::filesystem::path& file, const DocumentText& text);

  // A problem with the program's own files (messages.scp), empty when none.
  const std::string& setup_problem() const { return setup_problem_; }
  // The program's texts (messages.scp), where the generic line lists are.
  const MacroState& program_texts() const { return dlg_.program_texts(); }
  // The speech archive's directory, or nullptr with the reason.
  const DatArchive* SpeechArchive(std::string& why_not) { return speech_.Archive(why_not); }

 private:
  QuietUi ui_;
  SystemClock clock_;
  Env env_;
  DialogueLibrary dlg_;
  SpeechArchiveCheck speech_;
  std::string setup_problem_;
};

}  // namespace quorrin
