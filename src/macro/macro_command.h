#pragma once
// The compiled statement (`command`) and the operands commands refer to.
//
// A command is 63 signed 32-bit words, all 0 when created:
//   0 kind | 1 argc | 2-12 args[0..10] | 13-24 ops[0..11] | 25-35 condLeft[0..10]
//   36-46 condRight[0..10] | 47-57 condKind[0..10] | 58 condCount | 59 thenTarget
//   60 elseTarget | 61 loopEnd | 62 loopStart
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
inline constexpr std::int32_t kCondEqual = 200;    // =
inline constexpr std::int32_t kCondNot = 201;      // not
inline constexpr std::int32_t kCondGreater = 202;  // >
inline constexpr std::int32_t kCondLess = 203;     // <
inline constexpr std::int32_t kCondLeq = 204;      // leq
inline constexpr std::int32_t kCondLseq = 205;     // lseq

inline constexpr int kMaxArgs = 11;
inline constexpr int kMaxOps = 12;
inline constexpr int kMaxConditions = 11;

struct command {
  std::array<std::int32_t, 63> words{};

  std::int32_t& kind() { return words[0]; }
  std::int32_t& argc() { return words[1]; }
  std::int32_t& args(int k) { return Field(2, kMaxArgs, k, "arguments"); }
  std::int32_t& ops(int k) { return Field(13, kMaxOps, k, "operators"); }
  std::int32_t& condLeft(int j) { return Field(25, kMaxConditions, j, "conditions"); }
  std::int32_t& condRight(int j) { return Field(36, kMaxConditions, j, "conditions"); }
  std::int32_t& condKind(int j) { return Field(47, kMaxConditions, j, "conditions"); }
  std::int32_t& condCount() { return words[58]; }
  std::int32_t& thenTarget() { return words[59]; }
  std::int32_t& elseTarget() { return words[60]; }
  std::int32_t& loopEnd() { return words[61]; }
  std::int32_t& loopStart() { return words[62]; }

  std::int32_t kind() const { return words[0]; }
  std::int32_t argc() const { return words[1]; }
  std::int32_t args(int k) const { return const_cast<command*>(this)->args(k); }
  std::int32_t ops(int k) const { return const_cast<command*>(this)->ops(k); }
  std::int32_t condLeft(int j) const { return const_cast<command*>(this)->condLeft(j); }
  std::int32_t condRight(int j) const { return const_cast<command*>(this)->condRight(j); }
  std::int32_t condKind(int j) const { return const_cast<command*>(this)->condKind(j); }
  std::int32_t condCount() const { return words[58]; }
  std::int32_t thenTarget() const { return words[59]; }
  std::int32_t elseTarget() const { return words[60]; }
  std::int32_t loopEnd() const { return words[61]; }
  std::int32_t loopStart() const { return words[62]; }

 private:
  std::int32_t& Field(int first, int size, int index, const char* what);
};

// One operand: its own slot number and the value typed from its token.
struct stringdat {
  std::int32_t index = 0;
  ScriptValue value;
};

class perl_rec;

// Makes a zeroed command in slot commandCount. The statement fills it and
// commits it by adding 1 to commandCount; a statement that stops first leaves
// it to be overwritten. Throws LimitError when all 101 slots are committed.
command& NewCommand(perl_rec& state);

// Makes an operand in slot operandCount typed from the token, writes its slot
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
int NewOperand(std::string_view token, perl_rec& state);

// An operand holding the value as given, not tied to an argument (the two
// words of an if condition).
int AddOperand(ScriptValue value, perl_rec& state);

// The value of an if condition's right word: an integer when it has a digit
// and no letter, otherwise its text.
ScriptValue TypeConditionWord(std::string_view word);

}  // namespace quorrin
