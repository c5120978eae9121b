/*
 * Works out where a dialogue's text names line numbers and where such a place leads.
 * LineReferences gathers the references of the whole table, and LineNumberAt and DefinitionAt
 * build that list anew on each call and search it, so what counts as a reference is decided once.
 * Nothing is kept between calls: each answer pairs the parsed values of a record with the places
 * of its fields, items and words in the text.
 */
#include "lsp/line_references.h"

#include "engine/dialogue_rules.h"
#include "text/numbers.h"

namespace quorrin {

std::string LineWords(const DocumentAnalysis& analysis, LineNumber number) {
  const int index = analysis.FindLine(number);
  if (index < 0) return "Line " + IntToStr(number) + ": the dialogue has no such line";
  const DialogueRecord& target = analysis.records[static_cast<std::size_t>(index)].record;
  return "Line " + IntToStr(number) + (target.is_option() ? " (a player option): " : ": ") + target.text;
}

std::optional<LineNumber> FlashedLine(const ActionItem& item) {
  // The number is passed on unfiltered; LineReferences drops zero and negative ones.
  const ActionStep step = ReadActionItem(item);
  if (step.code == nullptr || step.code->effect != ActionEffect::kFlash) return std::nullopt;
  return step.number;
}

const ItemPlace* ParameterPlace(const DocumentRecord& record, const GenericParameters& generic, std::size_t k) {
  if (record.place.fields.size() < 2) return nullptr;
  const std::span<const ItemPlace> items = record.place.Items(record.place.fields[1]);
  // The text before the parameters takes one item, so three parameters need four items, and
  // parameter 0 is items[1].
  if (items.size() != generic.parameters.size() + 1 || k >= generic.parameters.size()) return nullptr;
  return &items[k + 1];
}

std::optional<TextSpan> ParameterTarget(const DocumentAnalysis& analysis, const DocumentRecord& record,
                                        const GenericParameters& generic, std::size_t k) {
  const ItemPlace* place = ParameterPlace(record, generic, k);
  if (place == nullptr) return std::nullopt;
  std::vector<TextSpan> words;
  for (const TextSpan& word : record.place.Words(*place)) {
    if (analysis.bytes.compare(word.begin, word.end - word.begin, kGenericLineCode) != 0) words.push_back(word);
  }
  // The words left are the code, then "fl" for a flash, then the target: index 2 with "fl", index
  // 1 without. Too few words give nothing.
  const std::size_t target = generic.parameters[k].flash ? 2 : 1;
  if (target >= words.size()) return std::nullopt;
  return words[target];
}

std::vector<LineReference> LineReferences(const DocumentAnalysis& analysis) {
  std::vector<LineReference> references;
  for (std::size_t i = 0; i < analysis.records.size(); ++i) {
    const DocumentRecord& record = analysis.records[i];
    const DialogueRecord& r = record.record;
    const int at = static_cast<int>(i);
    // Field(n) counts from one but place.fields from zero: Field(6) is the link, while fields[6]
    // is field 7, the actions. The size test keeps both in range.
    if (r.field_count != 7 || record.place.fields.size() < 7) continue;
    // A generic line that hands its presentation on, or stops reading its
    // parameters with an error, never runs its actions.
    bool actions_run = true;
    if (r.is_npc_line()) {
      // Only the parameter the walk hands over at, when it gets there.
      const GenericParameters generic = ReadGenericParameters(r.text);
      actions_run = !generic.hands_off && !generic.unreadable;
      if (generic.hands_off) {
        // Counts on hands_off coming with a stop that indexes a parameter and with a
        // target_number.
        const GenericParameter& parameter = generic.parameters[generic.stop];
        if (const auto target = ParameterTarget(analysis, record, generic, generic.stop)) {
          references.push_back({LineReference::Kind::kHandOff, at, *target, *parameter.target_number});
        }
      }
    }
    if (r.is_option()) {
      const auto link = TryStrToInt(r.link);
      // Only positive links name a line; DefinitionAt deals with negative ones.
      if (link && *link > 0) references.push_back({LineReference::Kind::kLink, at, record.Field(6), *link});
    }
    if (!actions_run) continue;
    // The walk carries out the action items up to its limit, and up to one
    // that stops it.
    const std::vector<ActionItem> actions = ActionItems(r.actions);
    const std::span<const ItemPlace> places = record.place.Items(record.place.fields[6]);
    const std::size_t carried_out = ActionItemsCarriedOut(actions);
    // Action k and place k are taken to be the same item, so the loop ends at the shorter of the
    // two counts.
    for (std::size_t k = 0; k < carried_out && k < places.size(); ++k) {
      const auto number = FlashedLine(actions[k]);
      const std::span<const SourceSpan> words = record.place.Words(places[k]);
      if (number && *number > 0 && words.size() >= 2) {
        references.push_back({LineReference::Kind::kFlash, at, words[1], *number});
      }
    }
  }
  return references;
}

std::optional<LineNumberPlace> LineNumberAt(const DocumentAnalysis& analysis, std::size_t offset) {
  const int index = analysis.RecordAt(offset);
  if (index < 0) return std::nullopt;
  const DocumentRecord& record = analysis.records[static_cast<std::size_t>(index)];
  // Field 1 is settled first, without building the reference list.
  if (record.FieldAt(offset) == 1) return LineNumberPlace{record.record.number, record.Field(1), true};
  for (const LineReference& reference : LineReferences(analysis)) {
    if (reference.record == index && reference.span.Contains(offset)) {
      return LineNumberPlace{reference.target, reference.span, false};
    }
  }
  return std::nullopt;
}

std::vector<TextSpan> OwnNumbersOf(const DocumentAnalysis& analysis, LineNumber number) {
  std::vector<TextSpan> spans;
  for (const DocumentRecord& record : analysis.records) {
    // Duplicates all count: two records numbered 12 give two spans.
    if (record.record.number == number && !record.place.fields.empty()) spans.push_back(record.Field(1));
  }
  return spans;
}

std::optional<DefinitionTarget> DefinitionAt(const DocumentAnalysis& analysis, std::size_t offset) {
  // A record's own number falls through to the field tests below and leads nowhere, since field 1
  // is neither 6 nor 7.
  if (const auto place = LineNumberAt(analysis, offset); place && !place->own_number) {
    const int found = analysis.FindLine(place->number);
    if (found < 0) return std::nullopt;
    return DefinitionTarget{found, -1};
  }
  const int index = analysis.RecordAt(offset);
  if (index < 0) return std::nullopt;
  const DocumentRecord& record = analysis.records[static_cast<std::size_t>(index)];
  const DialogueRecord& r = record.record;
  const int field = record.FieldAt(offset);
  if (field == 7) {
    // Anywhere on an "fl N" item the walk carries out, its code included.
    const DocumentRecord::Item item = record.ItemAt(7, offset);
    if (item.place == nullptr || item.place->word_count < 2) return std::nullopt;
    const SourceSpan number = record.place.Words(*item.place)[1];
    // Matching on the second word's span keeps to the items LineReferences accepted. With the
    // cursor on the "fl" of "fl 12", the span of 12 is looked up; an item past the walk's limit
    // finds no match.
    for (const LineReference& reference : LineReferences(analysis)) {
      if (reference.record != index || reference.kind != LineReference::Kind::kFlash ||
          reference.span != number) {
        continue;
      }
      const int found = analysis.FindLine(reference.target);
      if (found < 0) return std::nullopt;
      return DefinitionTarget{found, -1};
    }
    return std::nullopt;
  }
  if (field != 6 || !r.is_option()) return std::nullopt;
  const auto link = TryStrToInt(r.link);
  // Zero, unreadable text or a missing script file leads nowhere.
  if (!link || *link >= 0 || analysis.script_file.empty()) return std::nullopt;
  return DefinitionTarget{-1, static_cast<int>(-static_cast<std::int64_t>(*link))};
}

}  // namespace quorrin
