#pragma once
// The language server's answers about a place in a dialogue: what the thing
// under the cursor means (hover), where a link leads (definition), which
// places name a line (references, renaming), what may be typed (completion),
// and the outline of NPC lines with their options (symbols, folding). All
// texts are cp1252, as the core keeps them; the server converts them for the
// wire.

#include <optional>
#include <string>
#include <vector>

#include "archive/dat_directory.h"
#include "lsp/dialogue_document.h"
#include "macro/macro_state.h"
#include "platform/env.h"

namespace quorrin {

// Names and descriptions of the game's variables from its name files,
// looked for where the programs look: globalflags.mes and globalvars.mes in
// "..\semes\", gamequestlog.mes and game_rd_npc_m2m.mes in "..\mes\",
// beside the dialogue's folder. A missing file gives no name.
class SubjectNames {
 public:
  explicit SubjectNames(const Env& dialogue_folder) : env_(dialogue_folder) {}
  // The name file's entry for the subject an item names ("gf 12 1": Global
  // Flag 12), or empty text.
  std::string Describe(const std::string& code, const std::string& number) const;

 private:
  std::string Entry(const std::string& name_file, std::int64_t entry) const;
  const Env& env_;
};

// What a hover may say besides the dialogue itself: the names of the game's
// variables, the generic line lists of the program's texts (messages.scp),
// and the speech archive's directory (or why it cannot be read).
struct HoverSources {
  const SubjectNames* names = nullptr;
  const MacroState* program_texts = nullptr;
  const DatArchive* speech_archive = nullptr;
  std::string speech_unavailable;
};

struct HoverAnswer {
  TextSpan span;  // what the answer is about
  std::string text;
};

// What the thing under `offset` means: a condition or action item, a link or
// an "fl N", an option's minimum IQ, a generic code or a generic line's
// parameter, an NPC line's speech number (its samples), a line's own number
// (where it is led to from); nothing elsewhere.
std::optional<HoverAnswer> HoverAt(const DocumentAnalysis& analysis, const DocumentText& text,
                                   std::size_t offset, const HoverSources& sources);

// A place that names a line by its number: an option's link, an "fl N"
// action item, a generic line's code 9 parameter (the one the walk follows).
struct LineReference {
  enum class Kind { kLink, kFlash, kHandOff };
  Kind kind = Kind::kLink;
  int record = 0;  // table index of the record that holds it
  TextSpan span;   // the number's text
  LineNumber target = 0;
};
std::vector<LineReference> LineReferences(const DocumentAnalysis& analysis, const DocumentText& text);

// The line number under `offset`: a record's own number (field 1), or a
// reference to a line.
struct LineNumberPlace {
  LineNumber number = 0;
  TextSpan span;
  bool own_number = false;
};
std::optional<LineNumberPlace> LineNumberAt(const DocumentAnalysis& analysis, const DocumentText& text,
                                            std::size_t offset);
// The text of each record's own number numbered `number` (its field 1,
// without blanks).
std::vector<TextSpan> OwnNumbersOf(const DocumentAnalysis& analysis, const DocumentText& text, LineNumber number);

// Where the thing under `offset` leads: a record (its table index) for a
// link, an "fl N" or a code 9 parameter; a script line for a negative link.
struct DefinitionTarget {
  int record = -1;
  int script_line = -1;
};
std::optional<DefinitionTarget> DefinitionAt(const DocumentAnalysis& analysis, const DocumentText& text,
                                             std::size_t offset);

// Completion: what may stand at `offset`, replacing the text of `replace`.
struct CompletionChoice {
  std::string label;
  std::string detail;         // the form ("gf N V")
  std::string documentation;  // what it means
  bool line_number = false;   // a line of the dialogue rather than a code
};
struct CompletionAnswer {
  TextSpan replace;
  std::vector<CompletionChoice> choices;
};
// Condition codes in an option's condition field, action codes in an
// actions field, line numbers (of NPC lines, with their text) in a link
// field and after "fl " in an actions field.
std::optional<CompletionAnswer> CompletionAt(const DocumentAnalysis& analysis, const DocumentText& text,
                                             std::size_t offset);

// The physical lines an NPC line and its options span, for folding; only
// those that span more than one line.
struct FoldedLines {
  int first = 0;
  int last = 0;
};
std::vector<FoldedLines> FoldingRanges(const DocumentAnalysis& analysis, const DocumentText& text);

struct DialogueSymbol {
  std::string name;  // the line number and the start of the text
  bool npc_line = true;
  TextSpan span;       // the record; for an NPC line with its options
  TextSpan selection;  // the line number
  std::vector<DialogueSymbol> children;
};

// The NPC lines in file order, each with the options listed under it; options
// before the first NPC line stand alone.
std::vector<DialogueSymbol> DocumentSymbols(const DocumentAnalysis& analysis);

}  // namespace quorrin
