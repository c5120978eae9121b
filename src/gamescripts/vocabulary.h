#pragma once
// The opcode vocabulary: the words of the game's message files that name
// script opcodes, operand kinds and object specifiers.
//
//   table               slots      index                      file           entries read
//   action_templates      0 to 160   action opcode              action.mes     0 to n-1 (n counted)
//   condition_templates   0 to 80    condition opcode           condition.mes  1 to 52
//   focus_words       0 to 23    object kind, focus index   focus.mes      0 to 23
//   value_words       0 to 6     number kind                value.mes      0 to 6
//
// Slot i holds entry number i of its file; an entry the file lacks leaves the
// slot empty. A template (an action or condition text) marks its operands
// with the placeholder words "(num)" and "(obj)".

#include <array>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace quorrin {

inline constexpr int kActionTemplateSlots = 161;
inline constexpr int kConditionTemplateSlots = 81;
inline constexpr int kFirstConditionEntry = 1;
inline constexpr int kLastConditionEntry = 52;
inline constexpr int kFocusWordSlots = 24;
inline constexpr int kValueWordSlots = 7;

inline constexpr std::string_view kNumPlaceholder = "(num)";
inline constexpr std::string_view kObjPlaceholder = "(obj)";
// The one focus word recognised by its text: such an operand shows its value.
inline constexpr std::string_view kLocalObject = "Local Object";

struct OpcodeVocabulary {
  std::array<std::string, kActionTemplateSlots> action_templates;
  std::array<std::string, kConditionTemplateSlots> condition_templates;
  std::array<std::string, kFocusWordSlots> focus_words;
  std::array<std::string, kValueWordSlots> value_words;

  // action_templates[opcode] for the word "action", condition_templates[opcode]
  // for "condition"; empty text for any other word and for an opcode outside
  // its table. An empty answer means "no vocabulary entry", so callers can
  // tell a missing vocabulary apart.
  std::string Template(int opcode, std::string_view statement_kind) const;
  // The word of a table slot, or empty text outside the table.
  std::string_view ValueWord(int kind) const;
  std::string_view FocusWord(int index) const;
};

// Fills `vocabulary` (emptied first) from the message files in `folder`\semes.
// When that folder is missing, a plain box says so and `folder`\data\semes is
// used instead, unchecked. `folder` is a name as the program writes it,
// resolved against the working folder of `env`.
//
// Each file is read once, and the tables come out exactly as reading entry
// after entry with ReadMesFileEntry gives them, errors included. A missing
// action.mes shows the reader's "Couldn't find" box and loads no action. A
// missing condition.mes, focus.mes or value.mes shows that box and throws
// IoError; an entry number that is not an integer throws ConversionError at
// the first slot a lookup would have reached it. Either way the slots filled
// before keep their words and the rest stay empty. Action entries past slot
// 160 are not kept.
void LoadOpcodeVocabulary(std::string_view folder, const Env& env, OpcodeVocabulary& vocabulary);

// The number of placeholder words in `template_text`: words (blank and colon
// delimit them) that are exactly "(num)" or "(obj)".
int PlaceholderCount(std::string_view template_text);

// Placeholder k (from 0) of `template_text`, or empty text when it has k or
// fewer placeholders.
std::string PlaceholderAt(int k, std::string_view template_text);

// The game's install folder from the registry value installed_to of
// \Software\Halvek\Morvane, without its last character (the trailing
// backslash); empty text when the key or value is missing.
std::string GameFolderFromRegistry();

}  // namespace quorrin
