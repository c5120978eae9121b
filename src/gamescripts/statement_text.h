#pragma once
// Script statements and flags as readable text: a statement's template from
// the vocabulary with each placeholder replaced by its operand's text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gamescripts/game_script.h"
#include "gamescripts/vocabulary.h"

namespace quorrin {

// The text of operand k (0 to 7) for the placeholder word `placeholder`,
// with v its value, f its focus index and t its kind byte:
//   (num), kind 0, 1, 2, 4   value word t, blank, v
//   (num), kind 3            v
//   (num), kind 5, 6         value word t, blank, v, " of ", focus word f
//   (num), kind above 6      v
//   (obj)                    focus word t
// A focus index above 23 shows as its number. A text that is exactly
// "Local Object" gets a blank and v appended.
std::string OperandText(const OpcodeVocabulary& vocabulary, const ScriptStatement& statement, int k,
                        std::string_view placeholder);

// `text` with its underscores turned into blanks and its placeholders filled,
// always the leftmost "(num)" or "(obj)" of the text so far, one per
// placeholder of the statement's template (OpcodeVocabulary::Template of its opcode and
// `statement_kind`, "action" or "condition"). The template decides how many
// operands are filled and which placeholder word each one is. Placeholders
// past the eighth have no operand and stay as written; operands left over
// when `text` runs out of placeholders change nothing.
std::string StatementText(const OpcodeVocabulary& vocabulary, const ScriptStatement& statement,
                          std::string_view text, std::string_view statement_kind);

// "flags " and the word of each set bit followed by a blank, bit 2 first:
// MAGICAL_TRAP NONMAGICAL_TRAP AUTO_REMOVE DEATH_SPEECH SURRENDER_SPEECH
// RADIUS_TWO RADIUS_THREE RADIUS_FIVE TELEPORT_TRIGGER. Empty text for flags
// of 0 or below; bits above 256 add nothing.
std::string ScriptFlagsText(std::int32_t flags);

// What a script listing shows for a statement whose opcode has no template.
enum class MissingTemplate {
  kEmpty,         // nothing, as the script execution window does
  kOpcodeNumber,  // "action 12", "condition 7"
};

// The texts the script execution window shows for script line `line`:
//   "[i] IF " + filled condition      when the condition opcode is not 0
//   "THEN " + filled action           with a condition, else "[i] " + filled action
//   "ELSE " + filled else_action       with a condition and an else_action opcode not 0
//   ""                                an empty line
// Throws LimitError for a line outside 0 to ValidLineCount() - 1.
std::vector<std::string> ScriptLineTexts(const OpcodeVocabulary& vocabulary, const GameScript& script,
                                         int line, MissingTemplate missing = MissingTemplate::kEmpty);

// ScriptLineTexts of every valid line of `script`, in order.
std::vector<std::string> ScriptListing(const OpcodeVocabulary& vocabulary, const GameScript& script,
                                       MissingTemplate missing = MissingTemplate::kEmpty);

}  // namespace quorrin
