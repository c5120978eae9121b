#pragma once
// The language server's answers about a place in a dialogue: what the item
// under the cursor means (hover), where a link leads (definition), and the
// outline of NPC lines with their options (document symbols). All texts are
// cp1252, as the core keeps them; the server converts them for the wire.

#include <optional>
#include <string>
#include <vector>

#include "lsp/dialogue_document.h"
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

struct HoverAnswer {
  TextSpan span;  // what the answer is about
  std::string text;
};

// The meaning of the condition or action item, the link or the "fl N"
// under `offset`; nothing elsewhere.
std::optional<HoverAnswer> HoverAt(const DocumentAnalysis& analysis, const DocumentText& text,
                                   std::size_t offset, const SubjectNames& names);

// The record a link or an "fl N" under `offset` leads to (its table index),
// or nothing.
std::optional<int> DefinitionAt(const DocumentAnalysis& analysis, const DocumentText& text,
                                std::size_t offset);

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
