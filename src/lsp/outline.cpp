/*
 * Builds an editor outline from the analysed records and derives folding ranges from it.
 * DocumentSymbols makes one pass in record order, nesting options under the latest NPC line, and
 * FoldingRanges calls it and converts the resulting spans to line numbers.
 */
#include "lsp/outline.h"

#include "text/numbers.h"

namespace quorrin {

namespace {

constexpr std::size_t kSymbolTextLength = 40;

std::string SymbolName(const DialogueRecord& record) {
  std::string name = IntToStr(record.number);
  std::string text = record.text == " " ? std::string() : record.text;
  // The limit counts bytes, so 41 bytes become 40 plus three dots.
  if (text.size() > kSymbolTextLength) text = text.substr(0, kSymbolTextLength) + "...";
  if (!text.empty()) name += ": " + text;
  return name;
}

DialogueSymbol SymbolOf(const DocumentRecord& record) {
  return {SymbolName(record.record), record.record.is_npc_line(), record.span, record.Field(1), {}};
}

}  // namespace

std::vector<FoldedLines> FoldingRanges(const DocumentAnalysis& analysis, const DocumentText& text) {
  std::vector<FoldedLines> folds;
  for (const DialogueSymbol& symbol : DocumentSymbols(analysis)) {
    if (!symbol.npc_line || symbol.children.empty()) continue;
    const int first = text.PositionOf(symbol.span.begin).line;
    const int last = text.PositionOf(symbol.span.end).line;
    // An NPC line whose options all end on its own physical line gives no fold.
    if (last > first) folds.push_back({first, last});
  }
  return folds;
}

std::vector<DialogueSymbol> DocumentSymbols(const DocumentAnalysis& analysis) {
  std::vector<DialogueSymbol> symbols;
  bool in_run = false;  // whether options now belong to the last NPC line
  for (const DocumentRecord& record : analysis.records) {
    if (record.record.is_npc_line()) {
      symbols.push_back(SymbolOf(record));
      in_run = true;
    } else if (in_run) {
      DialogueSymbol& line = symbols.back();
      // The parent's span grows with each option, so it ends where the last one does;
      // FoldingRanges relies on this.
      line.span.end = record.span.end;
      line.children.push_back(SymbolOf(record));
    } else {
      symbols.push_back(SymbolOf(record));
    }
  }
  return symbols;
}

}  // namespace quorrin
