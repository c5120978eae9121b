#pragma once
// The game script record: one NPC's compiled script as the game stores it.
//
// The program keeps exactly one `scriptrec` (owned by ScrLib); loading a
// script overwrites it in place. Only the first `script_linecount` lines are
// valid, and the count is stored as the file gave it, negative included, so
// readers walk the lines through ValidLineCount().

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorrin {

inline constexpr int kScriptMaxLines = 301;
inline constexpr int kScriptOperands = 8;
inline constexpr int kScriptDescLength = 40;

// Operand kind bytes of number operands, indexes into ScrValueWords. Kinds
// from kKindPcVariable up keep a 16-bit value and a focus index in their cell.
inline constexpr int kKindCounter = 0;
inline constexpr int kKindGlobalVariable = 1;
inline constexpr int kKindLocal = 2;
inline constexpr int kKindNumber = 3;
inline constexpr int kKindGlobalFlag = 4;
inline constexpr int kKindPcVariable = 5;
inline constexpr int kKindPcFlag = 6;

// One condition or action. Operand k belongs to the k-th placeholder of the
// opcode's template; `operandFocus` means something only for kinds 5 and 6.
struct ScriptStatement {
  std::int32_t opcode = 0;
  std::array<std::uint8_t, kScriptOperands> operandKinds{};
  std::array<std::int32_t, kScriptOperands> operandValues{};
  std::array<std::uint16_t, kScriptOperands> operandFocus{};

  bool operator==(const ScriptStatement&) const = default;
};

// A condition opcode of 0 means the line has no condition, an elseAction
// opcode of 0 that it has no alternative; action opcode 0 is a real action.
struct ScriptLine {
  ScriptStatement condition;
  ScriptStatement action;
  ScriptStatement elseAction;

  bool operator==(const ScriptLine&) const = default;
};

// Script flag bits (script_flags).
inline constexpr std::int32_t kScrNonmagicalTrap = 1;
inline constexpr std::int32_t kScrMagicalTrap = 2;
inline constexpr std::int32_t kScrAutoRemove = 4;
inline constexpr std::int32_t kScrDeathSpeech = 8;
inline constexpr std::int32_t kScrSurrenderSpeech = 16;
inline constexpr std::int32_t kScrRadiusTwo = 32;
inline constexpr std::int32_t kScrRadiusThree = 64;
inline constexpr std::int32_t kScrRadiusFive = 128;
inline constexpr std::int32_t kScrTeleportTrigger = 256;

struct scriptrec {
  std::uint32_t script_localflags = 0;
  std::array<std::uint8_t, 4> script_counters{};
  // Raw bytes; the text ends at the first NUL or after all 40 (description()).
  std::array<char, kScriptDescLength> script_desc{};
  std::array<ScriptLine, kScriptMaxLines> script_lines{};
  std::int32_t script_linecount = 0;
  std::int32_t script_flags = 0;
  std::int32_t script_id = 0;
  std::int32_t script_maxlinealloc = 0;
  std::uint32_t script_spare = 0;

  // script_linecount limited to the lines the table can hold: 0 for a
  // negative count.
  int ValidLineCount() const;
  // The description up to its first NUL byte.
  std::string description() const;
  // Stores `text` NUL-padded. Throws LimitError for more than 40 bytes.
  void set_description(std::string_view text);
};

}  // namespace quorrin
