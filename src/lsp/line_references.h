#pragma once
// Where a dialogue names its lines: the places that lead to a line (an
// option's link, an "fl N" action item, the code 9 parameter of a generic
// line that the walk follows), where a line's own number stands, and where
// the thing under the cursor leads. Every place is where the dialogue reader
// found the field, item or word (RecordPlace), and only what the walk would
// follow counts.

#include <optional>
#include <string>
#include <vector>

#include "lsp/dialogue_document.h"

namespace quorrin {

// A place that names a line by its number.
struct LineReference {
  enum class Kind { kLink, kFlash, kHandOff };
  Kind kind = Kind::kLink;
  int record = 0;  // table index of the record that holds it
  TextSpan span;   // the number's text
  LineNumber target = 0;
};
std::vector<LineReference> LineReferences(const DocumentAnalysis& analysis);

// The line number under `offset`: a record's own number (field 1), or a
// reference to a line.
struct LineNumberPlace {
  LineNumber number = 0;
  TextSpan span;
  bool own_number = false;
};
std::optional<LineNumberPlace> LineNumberAt(const DocumentAnalysis& analysis, std::size_t offset);
// The text of each record's own number numbered `number` (its field 1).
std::vector<TextSpan> OwnNumbersOf(const DocumentAnalysis& analysis, LineNumber number);

// Where the thing under `offset` leads: a record (its table index) for a
// link, an "fl N" or the code 9 parameter the walk follows; a script line
// for a negative link.
struct DefinitionTarget {
  int record = -1;
  int script_line = -1;
};
std::optional<DefinitionTarget> DefinitionAt(const DocumentAnalysis& analysis, std::size_t offset);

// "Line 12: Welcome, stranger." for the record numbered `number`.
std::string LineWords(const DocumentAnalysis& analysis, LineNumber number);

// The line an action item presents when it is "fl N" as the walk reads it.
std::optional<LineNumber> FlashedLine(const ActionItem& item);

// What a generic line's parameter k is, where the walk reads it: the
// dialogue reader's items of the text field, the first being the text
// before the parameters. Nothing when the two do not line up (a part of
// the text that is only "G:").
const ItemPlace* ParameterPlace(const DocumentRecord& record, const GenericParameters& generic, std::size_t k);
// Where the target of parameter k stands, as the walk reads the parameter:
// the words after the code (and "fl"), "G:" words left out as the walk
// leaves them out.
std::optional<TextSpan> ParameterTarget(const DocumentAnalysis& analysis, const DocumentRecord& record,
                                        const GenericParameters& generic, std::size_t k);

}  // namespace quorrin
