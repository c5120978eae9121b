#pragma once
// What may be typed where the cursor is, for an editor's completion: the
// condition codes in an option's condition field, the action codes in an
// actions field (each with its form and, in words, what an example does),
// and the NPC lines of the dialogue in a link field and after "fl ". The
// codes are the rules module's (kConditionCodes, kActionCodes).

#include <optional>
#include <string>
#include <vector>

#include "lsp/dialogue_document.h"

namespace quorrin {

struct CompletionChoice {
  std::string label;
  std::string detail;         // the form ("gf N V")
  std::string documentation;  // what it means
  bool line_number = false;   // a line of the dialogue rather than a code
};
struct CompletionAnswer {
  TextSpan replace;  // what the choice replaces
  std::vector<CompletionChoice> choices;
};
std::optional<CompletionAnswer> CompletionAt(const DocumentAnalysis& analysis, const DocumentText& text,
                                             std::size_t offset);

}  // namespace quorrin
