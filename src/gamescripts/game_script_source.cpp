/*
 * Compiles the text form of a script into a GameScript in one pass, taking one source line at a
 * time. The first word of a line picks how the rest is read. A script line is cut at its bars into
 * clauses, a clause becomes a statement, and the words after its opcode become operands. Numbers
 * go through one checked conversion, and the source line number is handed down through the helpers
 * so that a failure at any depth can name it.
 */
#include "gamescripts/game_script_source.h"

#include <sstream>
#include <vector>

#include "platform/errors.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

// Being noreturn, it lets Number read its optional right after the failure check with no return in
// between.
[[noreturn]] void Fail(int source_line, const std::string& what) {
  throw LimitError("Script source line " + std::to_string(source_line) + ": " + what);
}

std::int32_t Number(std::string_view text, int source_line) {
  auto value = TryStrToInt(text);
  if (!value) Fail(source_line, "'" + std::string(text) + "' is not a number");
  return *value;
}

// Fills slot k of the statement, which the caller keeps below kScriptOperands. "pv40@2" stores the
// PC variable kind, value 40 and focus 2; "o5:3" stores kind 5 and value 3. The "o" form is tried
// first because its digits give the kind itself, where the other prefixes stand for a fixed kind.
void ReadOperand(const std::string& token, int k, ScriptStatement& statement, int source_line) {
  struct Prefix {
    std::string_view text;
    std::uint8_t kind;
  };
  // ORDER: longer prefixes first, so "gv" is not read as "g".
  static constexpr Prefix kPrefixes[] = {{"gv", OperandKind::kGlobalVariable},
                                         {"gf", OperandKind::kGlobalFlag},
                                         {"pv", OperandKind::kPcVariable},
                                         {"pf", OperandKind::kPcFlag},
                                         {"n", OperandKind::kNumber},
                                         {"c", OperandKind::kCounter},
                                         {"l", OperandKind::kLocal}};
  const auto slot = static_cast<std::size_t>(k);
  if (token.rfind('o', 0) == 0) {
    const std::string rest = token.substr(1);
    const auto colon = rest.find(':');
    // Without a colon the substr runs to the end, so "o7" gives kind 7 and leaves the value as the
    // new statement had it.
    statement.operand_kinds[slot] = static_cast<std::uint8_t>(Number(rest.substr(0, colon), source_line));
    if (colon != std::string::npos)
      statement.operand_values[slot] = Number(rest.substr(colon + 1), source_line);
    return;
  }
  for (const auto& prefix : kPrefixes) {
    if (token.rfind(prefix.text, 0) != 0) continue;
    std::string rest = token.substr(prefix.text.size());
    // The focus part has to come off before the value is converted, as "40@2" is no number.
    const auto at = rest.find('@');
    if (at != std::string::npos) {
      statement.operand_focus[slot] = static_cast<std::uint16_t>(Number(rest.substr(at + 1), source_line));
      rest = rest.substr(0, at);
    }
    statement.operand_kinds[slot] = prefix.kind;
    statement.operand_values[slot] = Number(rest, source_line);
    return;
  }
  Fail(source_line, "'" + token + "' is not an operand");
}

// Operands take slots from 0 in the order written: "4 n20" gives opcode 4 and, in slot 0, a number
// operand of 20.
ScriptStatement ReadStatement(const std::string& text, int source_line) {
  std::istringstream words(text);
  ScriptStatement statement;
  std::string word;
  if (!(words >> word)) Fail(source_line, "a statement without an opcode");
  statement.opcode = Number(word, source_line);
  int k = 0;
  while (words >> word) {
    // Tested before the slot is used, so a word too many never reaches the operand arrays.
    if (k >= kScriptOperands) Fail(source_line, "more than 8 operands");
    ReadOperand(word, k++, statement, source_line);
  }
  return statement;
}

}  // namespace

GameScript CompileGameScriptSource(std::string_view source) {
  GameScript script;
  std::istringstream in{std::string(source)};
  int source_line = 0;
  for (std::string text; std::getline(in, text);) {
    ++source_line;
    // getline stops at the LF, so text with CR LF line ends would keep a CR, for example at the
    // end of a description.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string keyword = ExtractWord(1, text, kBlank);
    if (keyword.empty() || keyword[0] == '#') continue;
    // Word positions count from 1. In "  flags 3" the keyword is at 3, so the cut falls at 3 - 1 +
    // 5 = 7 and leaves " 3".
    const std::string rest =
        text.substr(static_cast<std::size_t>(WordPosition(1, text, kBlank)) - 1 + keyword.size());
    std::istringstream values(rest);
    if (keyword == "desc") {
      const auto start = rest.find_first_not_of(' ');
      // The record's own limit error knows nothing of the source, so it is thrown again with the
      // line number in front.
      try {
        script.set_description(start == std::string::npos ? "" : rest.substr(start));
      } catch (const LimitError& error) {
        Fail(source_line, error.what());
      }
    } else if (keyword == "flags") {
      script.flags = Number(ExtractWord(1, rest, kBlank), source_line);
    } else if (keyword == "localflags") {
      script.local_flags = static_cast<std::uint32_t>(Number(ExtractWord(1, rest, kBlank), source_line));
    } else if (keyword == "counters") {
      for (int i = 0; i < 4; ++i) {
        script.counters[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(Number(ExtractWord(i + 1, rest, kBlank), source_line));
      }
    } else if (keyword == "line") {
      if (script.line_count >= kScriptMaxLines) Fail(source_line, "more than 301 lines");
      ScriptLine& line = script.lines[static_cast<std::size_t>(script.line_count)];
      // Clauses may come in any order, and a repeated one replaces the earlier. A blank clause is
      // skipped.
      const int parts = WordCount(rest, CharSet("|"));
      for (int p = 1; p <= parts; ++p) {
        const std::string part = ExtractWord(p, rest, CharSet("|"));
        const std::string which = ExtractWord(1, part, kBlank);
        if (which.empty()) continue;
        const std::string statement =
            part.substr(static_cast<std::size_t>(WordPosition(1, part, kBlank)) - 1 + which.size());
        if (which == "if") {
          line.condition = ReadStatement(statement, source_line);
        } else if (which == "then") {
          line.action = ReadStatement(statement, source_line);
        } else if (which == "else") {
          line.else_action = ReadStatement(statement, source_line);
        } else {
          Fail(source_line, "'" + which + "' is not if, then or else");
        }
      }
      // Raised after the clauses are read, so the old count was this line's index. A "line"
      // without clauses still takes up a script line.
      ++script.line_count;
    } else {
      Fail(source_line, "unknown keyword '" + keyword + "'");
    }
  }
  script.max_line_alloc = script.line_count;
  return script;
}

}  // namespace quorrin
