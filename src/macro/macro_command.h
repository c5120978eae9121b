#pragma once
// The compiled statement (`command`) and the operands commands refer to.
//
// A command is 63 signed 32-bit words, all 0 when created:
//   0 kind | 1 argc | 2-12 args[0..10] | 13-24 ops[0..11] | 25-35 cond_left_slot[0..10]
//   36-46 cond_right_slot[0..10] | 47-57 cond_comparison[0..10] | 58 cond_count | 59 then_target
//   60 else_target | 61 loop_end | 62 loop_start
// args name operand slots (for input: a variable slot); ops[k] is the operator
// written before argument k of an assignment. The accessors refuse indexes past
// their field with LimitError, so no statement can spill into the next field.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "macro/script_value.h"

namespace quorrin {

// Statement kinds (ORDER: values are stored in commands and dispatched on).
inline constexpr std::int32_t kStmtIf = 1;
inline constexpr std::int32_t kStmtPrint = 2;
inline constexpr std::int32_t kStmtPrintf = 3;
inline constexpr std::int32_t kStmtInput = 4;
inline constexpr std::int32_t kStmtFprint = 5;
inline constexpr std::int32_t kStmtFprintf = 6;
inline constexpr std::int32_t kStmtFopen = 7;
inline constexpr std::int32_t kStmtFclose = 8;
inline constexpr std::int32_t kStmtFor = 9;
inline constexpr std::int32_t kStmtAssignment = 11;
inline constexpr std::int32_t kStmtSprintf = 12;
inline constexpr std::int32_t kStmtHostFirst = 8192;  // host function calls: 8192 to 8208
inline constexpr std::int32_t kStmtHostLast = 8208;

// Operators of assignments.
inline constexpr std::int32_t kOpAdd = 4096;
inline constexpr std::int32_t kOpSubtract = 4098;
inline constexpr std::int32_t kOpMultiply = 4100;
inline constexpr std::int32_t kOpDivide = 4102;

// Comparison codes of if conditions. 204 ("leq") holds for greater than or
// equal, and 205 ("lseq") for greater than: scripts rely on these meanings.
inline constexpr std::int32_t kCondEqual = 200;                   // =
inline constexpr std::int32_t kCondNot = 201;                     // not
inline constexpr std::int32_t kCondGreater = 202;                 // >
inline constexpr std::int32_t kCondLess = 203;                    // <
inline constexpr std::int32_t kCondLeqMeansGreaterOrEqual = 204;  // leq
inline constexpr std::int32_t kCondLseqMeansGreater = 205;        // lseq

inline constexpr int kMaxArgs = 11;
inline constexpr int kMaxOps = 12;
inline constexpr int kMaxConditions = 11;

struct MacroCommand {
  std::array<std::int32_t, 63> words{};

  std::int32_t& kind() { return words[0]; }
  std::int32_t& arg_count() { return words[1]; }
  std::int32_t& arg_slot(int k) { return Field(2, kMaxArgs, k, "arguments"); }
  std::int32_t& operator_before(int k) { return Field(13, kMaxOps, k, "operators"); }
  std::int32_t& cond_left_slot(int j) { return Field(25, kMaxConditions, j, "conditions"); }
  std::int32_t& cond_right_slot(int j) { return Field(36, kMaxConditions, j, "conditions"); }
  std::int32_t& cond_comparison(int j) { return Field(47, kMaxConditions, j, "conditions"); }
  std::int32_t& cond_count() { return words[58]; }
  std::int32_t& then_target() { return words[59]; }
  std::int32_t& else_target() { return words[60]; }
  std::int32_t& loop_end() { return words[61]; }
  std::int32_t& loop_start() { return words[62]; }

  std::int32_t kind() const { return words[0]; }
  std::int32_t arg_count() const { return words[1]; }
  std::int32_t arg_slot(int k) const { return const_cast<MacroCommand*>(this)->arg_slot(k); }
  std::int32_t operator_before(int k) const { return const_cast<MacroCommand*>(this)->operator_before(k); }
  std::int32_t cond_left_slot(int j) const { return const_cast<MacroCommand*>(this)->cond_left_slot(j); }
  std::int32_t cond_right_slot(int j) const { return const_cast<MacroCommand*>(this)->cond_right_slot(j); }
  std::int32_t cond_comparison(int j) const { return const_cast<MacroCommand*>(this)->cond_comparison(j); }
  std::int32_t cond_count() const { return words[58]; }
  std::int32_t then_target() const { return words[59]; }
  std::int32_t else_target() const { return words[60]; }
  std::int32_t loop_end() const { return words[61]; }
  std::int32_t loop_start() const { return words[62]; }

 private:
  std::int32_t& Field(int first, int size, int index, const char* what);
};

// One operand: its own slot number and the value typed from its token.
struct MacroOperand {
  std::int32_t index = 0;
  ScriptValue value;
};

class MacroState;

// Makes a zeroed command in slot command_count. The statement fills it and
// commits it by adding 1 to command_count; a statement that stops first leaves
// it to be overwritten. Throws LimitError when all 101 slots are committed.
MacroCommand& NewCommand(MacroState& state);

// Makes an operand in slot operand_count typed from the token, writes its slot
// into args[argc] of the command being built (argc itself is the caller's) and
// returns the slot. Typing, with D the digits of the token and L its bytes
// that are %, . or from 0x41 to 0xF6:
//   D >= 1, L = 0   an integer (a number past 32 bits is a conversion error)
//   D >= 1, L = 1   the box "Float!", a float rounded to single precision,
//                   and its text as a diagnostic line
//   D = 0,  L >= 1  a text;  D >= 1, L >= 3  a text
//   D >= 1, L = 2   empty;   D = 0, L = 0    empty
// after which a token holding % is a text whatever the table gave.
// Throws LimitError past 101 operands or 11 arguments.
int NewOperand(std::string_view token, MacroState& state);

// An operand holding the value as given, not tied to an argument (the two
// words of an if condition).
int AddOperand(ScriptValue value, MacroState& state);

// The value of an if condition's right word: an integer when it has a digit
// and no letter, otherwise its text.
ScriptValue TypeConditionWord(std::string_view word);

}  // namespace quorrin
