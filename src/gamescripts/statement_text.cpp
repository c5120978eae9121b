/*
 * Builds readable text from script records, from the whole listing down to single operands. A
 * listing joins the texts of its lines, a line joins up to three statements, and a statement is
 * its vocabulary template with the placeholders filled from the operand slots. The template
 * decides how many slots are read and in which form, so the operand data alone does not determine
 * the text. Flags are worded separately from a fixed table.
 */
#include "gamescripts/statement_text.h"

#include <algorithm>
#include <utility>

#include "platform/errors.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

// In the order the text lists them; bit 2 comes before bit 1.
constexpr std::pair<std::int32_t, std::string_view> kFlagWords[] = {
    {kScriptFlagMagicalTrap, "MAGICAL_TRAP"},         {kScriptFlagNonmagicalTrap, "NONMAGICAL_TRAP"},
    {kScriptFlagAutoRemove, "AUTO_REMOVE"},           {kScriptFlagDeathSpeech, "DEATH_SPEECH"},
    {kScriptFlagSurrenderSpeech, "SURRENDER_SPEECH"}, {kScriptFlagRadiusTwo, "RADIUS_TWO"},
    {kScriptFlagRadiusThree, "RADIUS_THREE"},         {kScriptFlagRadiusFive, "RADIUS_FIVE"},
    {kScriptFlagTeleportTrigger, "TELEPORT_TRIGGER"},
};

// The range test comes first because the vocabulary answers empty text outside its table, which
// would hide the index. A slot inside the table that was never filled still shows as empty.
std::string FocusText(const OpcodeVocabulary& vocabulary, int index) {
  if (index >= kFocusWordSlots) return IntToStr(index);
  return std::string(vocabulary.FocusWord(index));
}

// The kind byte doubles as the index of its value word. The two PC kinds also use the focus, so
// value 40 with focus 2 reads as the value word, "40 of " and focus word 2.
std::string NumberText(const OpcodeVocabulary& vocabulary, int kind, std::int32_t value, int focus) {
  switch (kind) {
    case OperandKind::kNumber:
      return IntToStr(value);
    case OperandKind::kCounter:
    case OperandKind::kGlobalVariable:
    case OperandKind::kLocal:
    case OperandKind::kGlobalFlag:
      return std::string(vocabulary.ValueWord(kind)) + " " + IntToStr(value);
    case OperandKind::kPcVariable:
    case OperandKind::kPcFlag:
      return std::string(vocabulary.ValueWord(kind)) + " " + IntToStr(value) + " of " +
             FocusText(vocabulary, focus);
    default:
      return IntToStr(value);  // no value word names this kind
  }
}

std::string StatementLine(const OpcodeVocabulary& vocabulary, const ScriptStatement& statement,
                          std::string_view kind, const std::string& prefix, MissingTemplate missing) {
  std::string template_text = vocabulary.Template(statement.opcode, kind);
  if (template_text.empty() && missing == MissingTemplate::kOpcodeNumber) {
    template_text = std::string(kind) + " " + IntToStr(statement.opcode);
  }
  return StatementText(vocabulary, statement, prefix + template_text, kind);
}

}  // namespace

std::string OperandText(const OpcodeVocabulary& vocabulary, const ScriptStatement& statement, int k,
                        std::string_view placeholder) {
  auto slot = static_cast<std::size_t>(k);
  int kind = statement.operand_kinds[slot];
  std::int32_t value = statement.operand_values[slot];
  // For an "(obj)" placeholder the kind byte is itself the index into the focus words; the value
  // plays no part until the test below.
  std::string text = placeholder == kNumPlaceholder
                         ? NumberText(vocabulary, kind, value, statement.operand_focus[slot])
                         : FocusText(vocabulary, kind);
  if (text == kLocalObject) text += " " + IntToStr(value);
  return text;
}

std::string StatementText(const OpcodeVocabulary& vocabulary, const ScriptStatement& statement,
                          std::string_view text, std::string_view statement_kind) {
  std::string result = ReplaceAll("_", " ", text);
  std::string template_text = vocabulary.Template(statement.opcode, statement_kind);
  int operands = std::min(PlaceholderCount(template_text), kScriptOperands);
  for (int k = 0; k < operands; ++k) {
    // npos is the largest size_t, so the smaller result is the leftmost placeholder of either
    // sort, and it is npos only when neither is left.
    std::size_t at = std::min(result.find(kNumPlaceholder), result.find(kObjPlaceholder));
    if (at == std::string::npos) break;
    // Both placeholder words are five characters long, so the length of one serves for both. A
    // placeholder of another length would need its own size here.
    result.replace(at, kNumPlaceholder.size(),
                   OperandText(vocabulary, statement, k, PlaceholderAt(k, template_text)));
  }
  return result;
}

std::string ScriptFlagsText(std::int32_t flags) {
  // Negative values stop here, before their set high bits could match words. Flags 3 give "flags
  // MAGICAL_TRAP NONMAGICAL_TRAP " with the blank at the end, and 512 gives just "flags ".
  if (flags <= 0) return {};
  std::string text = "flags ";
  for (const auto& [bit, word] : kFlagWords) {
    if ((flags & bit) != 0) {
      text += word;
      text += ' ';
    }
  }
  return text;
}

std::vector<std::string> ScriptLineTexts(const OpcodeVocabulary& vocabulary, const GameScript& script,
                                         int line, MissingTemplate missing) {
  if (line < 0 || line >= script.ValidLineCount()) {
    throw LimitError("Script line " + IntToStr(line) + " does not exist; the script has " +
                     IntToStr(script.ValidLineCount()) + " lines");
  }
  const ScriptLine& lines = script.lines[static_cast<std::size_t>(line)];
  const std::string number = "[" + IntToStr(line) + "] ";
  // Opcode 0 in the condition means there is none, and this also decides whether an else action is
  // shown.
  const bool has_condition = lines.condition.opcode != 0;
  std::vector<std::string> texts;
  if (has_condition) {
    texts.push_back(StatementLine(vocabulary, lines.condition, "condition", number + "IF ", missing));
  }
  // The action is listed even when its opcode is 0, so a line has at least this text. The line
  // number goes on whichever statement comes first.
  texts.push_back(
      StatementLine(vocabulary, lines.action, "action", has_condition ? "THEN " : number, missing));
  if (has_condition && lines.else_action.opcode != 0) {
    texts.push_back(StatementLine(vocabulary, lines.else_action, "action", "ELSE ", missing));
  }
  // The closing empty text keeps script lines apart in a joined listing.
  texts.emplace_back();
  return texts;
}

std::vector<std::string> ScriptListing(const OpcodeVocabulary& vocabulary, const GameScript& script,
                                       MissingTemplate missing) {
  std::vector<std::string> texts;
  // Same bound as the check in ScriptLineTexts, so that check cannot throw from here.
  for (int line = 0; line < script.ValidLineCount(); ++line) {
    auto line_texts = ScriptLineTexts(vocabulary, script, line, missing);
    texts.insert(texts.end(), line_texts.begin(), line_texts.end());
  }
  return texts;
}

}  // namespace quorrin
