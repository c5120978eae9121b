/*
 * Answers a hover by finding the record and field under the offset and handing the field to the
 * helper that can put it into words. For list fields it goes one step further, to the single item,
 * and first works out whether the walk would reach that item at all, so that an item behind a
 * stopping point is reported as such instead of being explained as if it took effect. Optional
 * sources may be null; the helpers then say less. Unreadable values become part of the answer, not
 * a failed request.
 */
#include "lsp/hover.h"

#include <exception>

#include "engine/dialogue_rules.h"
#include "lsp/line_references.h"
#include "macro/variables.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

// The sign of the number chooses the meaning: zero ends the dialogue, a negative one returns to
// the script, and a positive one is looked up as a line. Text that is no number is quoted back.
std::string LinkWords(const DocumentAnalysis& analysis, const std::string& link) {
  const auto number = TryStrToInt(link);
  if (!number) return "'" + link + "' is not a line number";
  if (*number == 0) return "0: the dialogue ends";
  if (*number < 0) {
    return link + ": back into the NPC's game script at script line " +
           IntToStr(-static_cast<std::int64_t>(*number));
  }
  return LineWords(analysis, *number);
}

// What leads to the line: the options that link to it, the lines that flash
// it or hand over to it, the script lines that open it.
std::string LedFromWords(const DocumentAnalysis& analysis, const DialogueRecord& line) {
  std::string links;
  std::string flashes;
  std::string hand_offs;
  // One pass sorts the references into three lists by kind. A reference holds the index of its
  // record, not a line number, so the number shown is fetched from that record. Repeats are not
  // removed.
  for (const LineReference& reference : LineReferences(analysis)) {
    if (reference.target != line.number) continue;
    std::string& list = reference.kind == LineReference::Kind::kLink    ? links
                        : reference.kind == LineReference::Kind::kFlash ? flashes
                                                                        : hand_offs;
    list += (list.empty() ? "" : ", ") +
            IntToStr(analysis.records[static_cast<std::size_t>(reference.record)].record.number);
  }
  std::string openings;
  for (const ScriptOpening& opening : analysis.script_openings) {
    if (opening.line != line.number) continue;
    openings += (openings.empty() ? "" : ", ") + IntToStr(opening.script_line) +
                (opening.flash ? " (shown without options)" : "");
  }
  std::string answer = "Line " + IntToStr(line.number) + (line.is_option() ? " (a player option)" : " (an NPC line)");
  if (links.empty() && flashes.empty() && hand_offs.empty() && openings.empty()) {
    return answer + ": nothing in the dialogue or its script leads here";
  }
  if (!links.empty()) answer += "\nLinked to by options " + links;
  if (!flashes.empty()) answer += "\nShown without options by fl in lines " + flashes;
  if (!hand_offs.empty()) answer += "\nHanded over to by the generic parameters of lines " + hand_offs;
  if (!openings.empty()) answer += "\nOpened by the script at script lines " + openings;
  return answer;
}

// Which list of messages.scp a generic code draws from, and how many lines
// each list has there.
std::string GenericCodeWords(const std::string& code, const MacroState* texts) {
  const std::vector<GenericList> lists = GenericListsOf(code);
  // A code can count as generic and still have no list behind it, so this must be answered before
  // the wording about a random draw.
  if (lists.empty()) return code + " a generic code without a list of lines: it shows nothing";
  std::string answer = code + " a generic line, drawn at random from a list of messages.scp";
  answer += code == kGenericLineCode ? " by whether the NPC has met the player and the player character's gender:"
                         : " by the player character's intelligence (smart above " + IntToStr(kSmartAbove) + "):";
  for (const GenericList& list : lists) {
    answer += "\n  " + list.name + ": ";
    const std::string count = GenericCountName(list.name);
    // Without the program's texts, or without the variable that holds the count, the list is
    // reported as missing together with the name that was looked for.
    if (texts == nullptr || !VariableExists(count, *texts)) {
      answer += "missing (no " + count + ")";
    } else {
      answer += VariableText(count, *texts) + " lines";
    }
  }
  return answer;
}

std::string MinimumIqWords(const std::string& minimum_iq) {
  const std::string answer = "Minimum IQ " + minimum_iq + ": ";
  // The reader of the field throws on a value it cannot take; catching it here turns the reason
  // into hover text. An empty result is a different case, the comma one, and is no error.
  try {
    const std::optional<ConditionTest> test = MinimumIqTest(minimum_iq);
    if (!test) return answer + "it holds a comma, so the walk does not test it";
    return answer + "listed only for a character with intelligence " + IntToStr(test->bound) +
           (test->comparison == Comparison::kAtMost ? " or less" : " or more");
  } catch (const std::exception& error) {
    return answer + "unreadable: " + error.what();
  }
}

std::string SpeechWords(const DocumentAnalysis& analysis, const DialogueRecord& line, const HoverSources& sources) {
  const std::string& number = line.speech_sample();
  std::string answer = "Speech " + number + ": ";
  // Tested before the folder and the archive, because a generic line plays no sample whatever
  // those hold.
  if (!SpeaksSample(line.text, number)) return answer + "a generic line (G:) plays no speech";
  if (!analysis.speech_folder) {
    return answer + "not played: the dialogue's script has no speech folder (no script, or one numbered 1000 or less)";
  }
  answer += "samples in " + *analysis.speech_folder + " of the speech archive";
  // The sample without the female variant comes first, since the note on the female one names it
  // as the fallback. With no archive both names are still listed, as not checked.
  for (const bool female : {false, true}) {
    const std::string sample = SpeechSampleName(number, female);
    answer += "\n  " + sample + ": ";
    if (sources.speech_archive == nullptr) {
      answer += "not checked";
    } else {
      answer += DatHasEntry(*sources.speech_archive, SpeechSamplePath(*analysis.speech_folder, number, female))
                    ? "in the archive"
                    : "not in the archive";
    }
    if (female) answer += " (for a female character; without it she hears " + SpeechSampleName(number, false) + ")";
  }
  if (sources.speech_archive == nullptr && !sources.speech_unavailable.empty()) {
    answer += "\nThe speech archive cannot be read: " + sources.speech_unavailable;
  }
  return answer;
}

// The part of a generic line's text under `offset`, in words: the text
// before the parameters, or a parameter as far as the walk reads them.
std::optional<HoverAnswer> GenericParameterHover(const DocumentAnalysis& analysis, const DocumentRecord& record,
                                                 std::size_t offset, const HoverSources& sources) {
  const GenericParameters generic = ReadGenericParameters(record.record.text);
  if (!generic.generic) return std::nullopt;
  const DocumentRecord::Item item = record.ItemAt(2, offset);
  if (item.place == nullptr) return std::nullopt;
  // Item 0 is the text in front of the parameters, so parameter k is item k + 1. The numbers shown
  // count that text as 1: parameters[0] is item 1 and is called Parameter 2, which is also why the
  // stop index is shown with 2 added.
  if (item.index == 0) {
    return HoverAnswer{item.place->span,
                       "A generic line with parameters: each parameter shows a test box; a code 9 parameter hands "
                       "the presentation to its line, and without one the line is spoken as G:\n" +
                           GenericCodeWords(std::string(kGenericLineCode), sources.program_texts)};
  }
  const std::size_t k = static_cast<std::size_t>(item.index - 1);
  // The item under the cursor must be the very place that belongs to parameter k. If the two ways
  // of splitting the text disagree, there is no answer here rather than one about another
  // parameter.
  if (ParameterPlace(record, generic, k) != item.place) return std::nullopt;
  const GenericParameter& parameter = generic.parameters[k];
  std::string answer = "Parameter " + IntToStr(item.index + 1) + ": ";
  // The order of the cases matters: behind the stop nothing is read, at the stop the walk either
  // fails or hands off, and what remains is an ordinary parameter. With a stop of 1, parameters[2]
  // is told that the walk stops at parameter 3.
  if (k > generic.stop) {
    answer += "never read: the walk stops at parameter " + IntToStr(static_cast<std::int64_t>(generic.stop) + 2);
  } else if (k == generic.stop && generic.unreadable) {
    answer += "the walk stops here with an error: " +
              std::string(!parameter.code_number ? "its code '" + parameter.code + "'"
                                                 : "its target '" + parameter.target + "'") +
              " is not a number";
  } else if (k == generic.stop && generic.hands_off) {
    answer += "code 9 hands the presentation to line " + parameter.target +
              (parameter.flash ? ", without its options" : ", with its options");
    answer += "\n" + LineWords(analysis, *parameter.target_number);
  } else {
    answer += "code " + parameter.code + " shows a test box; only code 9 hands the presentation on";
  }
  return HoverAnswer{item.place->span, std::move(answer)};
}

// The row's name after the row in `words`, where the name files name it.
void NameRow(std::string& words, const std::string& row, const HoverSources& sources) {
  // The name goes in directly after the first place where the row appears in the words. Without
  // name files, a row or a known name the words stay as they are.
  if (sources.names == nullptr || row.empty()) return;
  const std::size_t at = words.find(row);
  const std::string name = sources.names->NameOf(row);
  if (at != std::string::npos && !name.empty()) words.insert(at + row.size(), " (" + name + ")");
}

// A condition item as the walk reads it, in words, the name of the row it
// reads after the row.
std::string ConditionWordsNamed(const std::string& item, const HoverSources& sources) {
  // Both the wording and the reading may throw, so they share one try block, and the item's own
  // text heads the answer either way.
  try {
    std::string meaning = ConditionItemWords(item);
    const std::optional<ConditionTest> test = ReadConditionItem(item);
    // Only a subject that is not a member is looked up by its row in the name files.
    if (test && !test->subject.is_member()) NameRow(meaning, test->subject.row, sources);
    return item + ": " + meaning;
  } catch (const std::exception& error) {
    return item + ": unreadable: " + error.what();
  }
}

std::string ActionWordsWithLine(const DocumentAnalysis& analysis, const ActionItem& item,
                                const HoverSources& sources) {
  std::string answer = ActionItemText(item) + ": ";
  try {
    std::string words = ActionWords(item);
    NameRow(words, ReadActionItem(item).row, sources);
    answer += words;
  } catch (const std::exception& error) {
    return answer + "unreadable: " + error.what();
  }
  // Reached only when the item could be read. An action that flashes a line also gets that line
  // described beneath it.
  if (const auto flashed = FlashedLine(item)) answer += "\n" + LineWords(analysis, *flashed);
  return answer;
}

}  // namespace

// Whole-field answers are tried first, then items. Which meaning a field has depends on whether
// the record is an NPC line or an option, so each test checks the kind along with the number. An
// empty result means that there is nothing to show at this offset.
std::optional<HoverAnswer> HoverAt(const DocumentAnalysis& analysis, std::size_t offset, const HoverSources& sources) {
  const int index = analysis.RecordAt(offset);
  if (index < 0) return std::nullopt;
  const DocumentRecord& record = analysis.records[static_cast<std::size_t>(index)];
  const DialogueRecord& r = record.record;
  const int field = record.FieldAt(offset);
  if (field == 0) return std::nullopt;
  const TextSpan field_text = record.Field(field);
  if (field == 1) return HoverAnswer{field_text, LedFromWords(analysis, r)};
  // A generic line with parameters is split further. When that gives nothing, control goes on to
  // the plain generic codes below, which take the field as a whole.
  if (field == 2 && r.is_npc_line()) {
    if (auto parameter = GenericParameterHover(analysis, record, offset, sources)) return parameter;
  }
  if ((field == 2 && IsGenericCode(r.text)) || (field == 3 && r.is_npc_line() && IsGenericCode(r.female_text()))) {
    return HoverAnswer{field_text, GenericCodeWords(field == 2 ? r.text : r.female_text(), sources.program_texts)};
  }
  if (field == 4 && r.is_option()) return HoverAnswer{field_text, MinimumIqWords(r.minimum_iq)};
  if (field == 5 && r.is_npc_line() && !r.speech_sample().empty()) {
    return HoverAnswer{field_text, SpeechWords(analysis, r, sources)};
  }
  if (field == 6 && r.is_option()) return HoverAnswer{field_text, LinkWords(analysis, r.link)};

  const bool conditions = field == 5 && r.is_option();
  if (!conditions && field != 7) return std::nullopt;
  const DocumentRecord::Item item = record.ItemAt(field, offset);
  if (item.place == nullptr) return std::nullopt;
  const std::size_t k = static_cast<std::size_t>(item.index);
  // Indexes run from 0, so the item with index kMaxFieldItems is the first one beyond the limit.
  // This comes before the item lists are consulted, so such an item gets an explanation rather
  // than no hover.
  if (k >= static_cast<std::size_t>(kMaxFieldItems)) {
    return HoverAnswer{item.place->span, "Item " + IntToStr(item.index + 1) + ": not read; the walk reads at most " +
                                             IntToStr(kMaxFieldItems) + " items of a field"};
  }
  // The item as the walk reads it out of the field, and whether the walk
  // gets to it.
  const std::string place_words = "Item " + IntToStr(item.index + 1) + ": ";
  if (conditions) {
    const std::vector<std::string> items = ConditionItems(r.conditions());
    // The place comes from the document's record and the text from splitting the field again; an
    // index beyond the second list has no text to explain.
    if (k >= items.size()) return std::nullopt;
    const std::size_t readable = ConditionItemsReadable(items);
    // The item at index `readable` is itself the one that fails, so it passes this test and gets
    // its own error text below. With 5 items and 2 readable, indexes 0 and 1 are explained, index
    // 2 is shown as unreadable, and 3 and 4 say that the walk stops at item 3.
    if (k > readable) {
      return HoverAnswer{item.place->span, place_words + "not read: the walk stops at item " +
                                               IntToStr(static_cast<std::int64_t>(readable) + 1) +
                                               ", which it cannot read, and blocks the option"};
    }
    return HoverAnswer{item.place->span, ConditionWordsNamed(items[k], sources)};
  }
  const std::vector<ActionItem> items = ActionItems(r.actions);
  if (k >= items.size()) return std::nullopt;
  if (r.is_npc_line()) {
    const GenericParameters generic = ReadGenericParameters(r.text);
    // Checked before the single actions: if the line gives up its presentation or stops in its
    // parameters, none of its actions run, however well formed they are.
    if (generic.hands_off || generic.unreadable) {
      return HoverAnswer{item.place->span, place_words + "not carried out: the line " +
                                               (generic.hands_off ? "hands its presentation on"
                                                                  : "stops at a generic parameter it cannot read") +
                                               " before its actions run"};
    }
  }
  const std::size_t carried_out = ActionItemsCarriedOut(items);
  // As with conditions, the item that stops the walk is still described itself, and only those
  // after it are reported as not carried out.
  if (k > carried_out) {
    return HoverAnswer{item.place->span, place_words + "not carried out: the walk stops at item " +
                                             IntToStr(static_cast<std::int64_t>(carried_out) + 1) +
                                             ", whose number is none"};
  }
  return HoverAnswer{item.place->span, ActionWordsWithLine(analysis, items[k], sources)};
}

}  // namespace quorrin
