#pragma once
// The outline of a dialogue for an editor: its NPC lines, each with the
// options listed under it (document symbols), and the physical lines each
// spans (folding).

#include <string>
#include <vector>

#include "lsp/dialogue_document.h"

namespace quorrin {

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
