#pragma once
// The game script record: one NPC's compiled script as the game stores it.
//
// The program keeps exactly one `GameScript` (owned by GameScriptLibrary); loading a
// script overwrites it in place. Only the first `line_count` lines are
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

// The kind byte of a number operand, an index into value_words. Kinds from
// kPcVariable up keep a 16-bit value and a focus index in their cell. The
// byte comes from the file and may hold any value, so statements keep it as
// a byte and compare it with these names.
struct OperandKind {
  enum : std::uint8_t {
    kCounter = 0,
    kGlobalVariable = 1,
    kLocal = 2,
    kNumber = 3,
    kGlobalFlag = 4,
    kPcVariable = 5,
    kPcFlag = 6,
  };
};

// One condition or action. Operand k belongs to the k-th placeholder of the
// opcode's template; `operand_focus` means something only for kinds 5 and 6.
struct ScriptStatement {
  std::int32_t opcode = 0;
  std::array<std::uint8_t, kScriptOperands> operand_kinds{};
  std::array<std::int32_t, kScriptOperands> operand_values{};
  std::array<std::uint16_t, kScriptOperands> operand_focus{};

  bool operator==(const ScriptStatement&) const = default;
};

// A condition opcode of 0 means the line has no condition, an else_action
// opcode of 0 that it has no alternative; action opcode 0 is a real action.
struct ScriptLine {
  ScriptStatement condition;
  ScriptStatement action;
  ScriptStatement else_action;

  bool operator==(const ScriptLine&) const = default;
};

// Script flag bits (flags).
inline constexpr std::int32_t kScriptFlagNonmagicalTrap = 1;
inline constexpr std::int32_t kScriptFlagMagicalTrap = 2;
inline constexpr std::int32_t kScriptFlagAutoRemove = 4;
inline constexpr std::int32_t kScriptFlagDeathSpeech = 8;
inline constexpr std::int32_t kScriptFlagSurrenderSpeech = 16;
inline constexpr std::int32_t kScriptFlagRadiusTwo = 32;
inline constexpr std::int32_t kScriptFlagRadiusThree = 64;
inline constexpr std::int32_t kScriptFlagRadiusFive = 128;
inline constexpr std::int32_t kScriptFlagTeleportTrigger = 256;

struct GameScript {
  std::uint32_t local_flags = 0;
  std::array<std::uint8_t, 4> counters{};
  // Raw bytes; the text ends at the first NUL or after all 40 (description()).
  std::array<char, kScriptDescLength> description_bytes{};
  std::array<ScriptLine, kScriptMaxLines> lines{};
  std::int32_t line_count = 0;
  std::int32_t flags = 0;
  std::int32_t id = 0;
  std::int32_t max_line_alloc = 0;
  std::uint32_t spare = 0;

  // line_count limited to the lines the table can hold: 0 for a
  // negative count.
  int ValidLineCount() const;
  // The description up to its first NUL byte.
  std::string description() const;
  // Stores `text` NUL-padded. Throws LimitError for more than 40 bytes.
  void set_description(std::string_view text);
};

}  // namespace quorrin
