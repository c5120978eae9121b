/*
 * Works out what an editor can offer at the cursor in a dialogue. The offset is narrowed to a
 * record, then a field, then an item, and the answer pairs a replacement range with choices: NPC
 * lines where a line number belongs, codes where a condition or action begins. No answer means
 * that the place has no list.
 */
#include "lsp/completion.h"

#include "analysis/item_meaning.h"
#include "engine/dialogue_rules.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

// Player options are left out. Two NPC lines with the same number give two choices, told apart by
// their text.
std::vector<CompletionChoice> LineChoices(const DocumentAnalysis& analysis) {
  std::vector<CompletionChoice> choices;
  for (const DocumentRecord& record : analysis.records) {
    if (!record.record.is_npc_line()) continue;
    choices.push_back({IntToStr(record.record.number), record.record.text, {}, true});
  }
  return choices;
}

// A template because condition and action codes are separate types that share the members code,
// form and example. The explanation is made by running the example through ItemMeaning.
template <typename Code>
CompletionChoice CodeChoice(FieldKind kind, const Code& code) {
  return {std::string(code.code), std::string(code.form),
          "For example " + std::string(code.example) + ": " + ItemMeaning(kind, code.example), false};
}

}  // namespace

std::optional<CompletionAnswer> CompletionAt(const DocumentAnalysis& analysis, const DocumentText& text,
                                             std::size_t offset) {
  const int index = analysis.RecordAt(offset);
  if (index < 0) return std::nullopt;
  const DocumentRecord& record = analysis.records[static_cast<std::size_t>(index)];
  const DialogueRecord& r = record.record;
  const int field = record.FieldAt(offset);
  if (field == 6 && r.is_option()) {
    const TextSpan link = record.Field(6);
    // The range ends at the cursor and must not begin after it. With the link at 20 and the cursor
    // in the blanks at 18, min makes it the empty range 18 to 18.
    return CompletionAnswer{{std::min(link.begin, offset), offset}, LineChoices(analysis)};
  }
  const bool conditions = field == 5 && r.is_option();
  if (!conditions && field != 7) return std::nullopt;
  // What is typed of the item under the cursor, from where the item begins;
  // nothing yet when the cursor starts a new one.
  const DocumentRecord::Item item = record.ItemAt(field, offset);
  const std::size_t start = item.place != nullptr ? item.place->span.begin : offset;
  const std::string& bytes = text.bytes();
  // Guards substr, whose length would wrap around if the item began after the cursor.
  const std::string typed = start <= offset && offset <= bytes.size() ? bytes.substr(start, offset - start) : "";
  const auto is_flash = [&](SourceSpan word) {
    const ActionCode* code = FindActionCode(bytes.substr(word.begin, word.end - word.begin));
    return code != nullptr && code->effect == ActionEffect::kFlash;
  };
  const std::span<const SourceSpan> words =
      item.place != nullptr ? record.place.Words(*item.place) : std::span<const SourceSpan>();
  // The cursor must be past the end of "fl"; directly behind its last letter the code itself is
  // still being typed, and codes are offered.
  if (!conditions && !words.empty() && is_flash(words[0]) && offset > words[0].end) {
    // After "fl ": the lines it may present.
    const std::size_t number = words.size() >= 2 ? words[1].begin : offset;
    return CompletionAnswer{{std::min(number, offset), offset}, LineChoices(analysis)};
  }
  // A code is typed first; past its blank come numbers, which have no list.
  if (typed.find_first_of(" \t") != std::string::npos) return std::nullopt;
  // Only the part of the code before the cursor is replaced; what stands after it stays.
  CompletionAnswer answer{{start, offset}, {}};
  if (conditions) {
    for (const ConditionCode& code : kConditionCodes) answer.choices.push_back(CodeChoice(FieldKind::kCondition, code));
  } else {
    for (const ActionCode& code : kActionCodes) answer.choices.push_back(CodeChoice(FieldKind::kAction, code));
  }
  return answer;
}

}  // namespace quorrin
