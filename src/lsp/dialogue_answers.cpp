/*
 * Answers an editor's questions about a dialogue: hovers, jumps to definitions, references,
 * completions, folds and the symbol outline. A question about a place goes from the offset to a
 * record, then to a field and to an item or word inside it, and gets no answer where nothing
 * applies. Spans are byte offsets into the document text, so the analysis and the text passed in
 * have to belong to the same state of the document. LineReferences gathers where line numbers are
 * used, and both hovers and jumps build on it.
 */
#include "lsp/dialogue_answers.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>

#include "analysis/item_meaning.h"
#include "engine/dialogue_engine.h"
#include "engine/dialogue_rules.h"
#include "macro/variables.h"
#include "text/mes_file.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

// Counted in bytes, without the "..." that follows a shortened text.
constexpr std::size_t kSymbolTextLength = 40;

// Where the offset is in a record: the field (1 to 7) whose text or closing
// brace it is on, or 0.
int FieldAt(const DocumentRecord& record, std::size_t offset) {
  // The fields are stored from 0 but numbered from 1, which leaves 0 free to mean no field.
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    if (record.fields[i].Contains(offset)) return static_cast<int>(i) + 1;
  }
  return 0;
}

// One item, both as a place and as cleaned text. The text can be shorter than the span, because
// line ends and tabs inside the item are dropped from it, so positions in one do not carry over to
// the other.
struct ItemPlace {
  TextSpan span;
  std::string text;  // as the reader would have it: no line ends, no tabs
};

// The comma-separated item of a field that holds the offset.
std::optional<ItemPlace> ItemAt(const DocumentText& text, TextSpan field, std::size_t offset) {
  const std::string& bytes = text.bytes();
  if (field.end > bytes.size()) return std::nullopt;
  std::size_t start = field.begin;
  // Runs to field.end inclusive, so that the last item, which has no comma after it, is closed
  // too.
  for (std::size_t pos = field.begin; pos <= field.end; ++pos) {
    if (pos < field.end && bytes[pos] != ',') continue;
    // An offset on a comma counts for the item before it. In "gf 1 1,gv 2 3" at the start of the
    // text, offset 6 is the comma and finds "gf 1 1".
    if (offset >= start && offset <= pos) {
      TextSpan span{start, pos};
      while (span.begin < span.end && (bytes[span.begin] == ' ' || bytes[span.begin] == '\t')) ++span.begin;
      while (span.end > span.begin && (bytes[span.end - 1] == ' ' || bytes[span.end - 1] == '\t')) --span.end;
      std::string item;
      for (std::size_t i = span.begin; i < span.end; ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n' && bytes[i] != '\t') item += bytes[i];
      }
      // Between two commas, or where only blanks stand, there is no item to speak of.
      if (item.empty()) return std::nullopt;
      return ItemPlace{span, std::move(item)};
    }
    start = pos + 1;
  }
  return std::nullopt;
}

// The span without the blanks, tabs and line ends at its ends.
TextSpan Trimmed(const std::string& bytes, TextSpan span) {
  auto blank = [&](std::size_t at) {
    const char c = bytes[at];
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
  };
  // Cut to the text first, since the loops below read bytes up to this end. A span of nothing but
  // blanks comes out empty.
  span.end = std::min(span.end, bytes.size());
  while (span.begin < span.end && blank(span.begin)) ++span.begin;
  while (span.end > span.begin && blank(span.end - 1)) --span.end;
  return span;
}

// The comma-separated parts of a field, as they stand.
std::vector<TextSpan> PartsOf(const std::string& bytes, TextSpan field) {
  std::vector<TextSpan> parts;
  std::size_t start = field.begin;
  // The end is included, so a field of n commas within the text gives n + 1 parts. "a,b" at offset
  // 0 gives 0 to 1 and 2 to 3, and an empty field gives one empty part. The first part of a
  // generic line and the item count of a field depend on blank parts being kept.
  for (std::size_t pos = field.begin; pos <= field.end && pos <= bytes.size(); ++pos) {
    if (pos < field.end && bytes[pos] != ',') continue;
    parts.push_back({start, pos});
    start = pos + 1;
  }
  return parts;
}

// A word as text to compare or convert, with its place in the document for marking it.
struct Word {
  TextSpan span;
  std::string text;
};

// The blank-separated words of a part of a field.
std::vector<Word> WordsIn(const std::string& bytes, TextSpan part) {
  std::vector<Word> words;
  std::size_t pos = part.begin;
  const std::size_t end = std::min(part.end, bytes.size());
  while (pos < end) {
    const std::size_t next = bytes.find_first_of(" \t\r\n", pos);
    // The search runs over the whole text, so a blank found past the part is replaced by the
    // part's own end.
    const std::size_t stop = next == std::string::npos || next > end ? end : next;
    if (stop > pos) words.push_back({{pos, stop}, bytes.substr(pos, stop - pos)});
    // Steps over one blank. In a run of blanks the next round finds stop equal to pos and adds no
    // word.
    pos = stop + 1;
  }
  return words;
}

// What a kind of record field holds.
enum class FieldUse { kNone, kConditions, kLink, kActions };

// Field 7 holds actions in both kinds of record. Fields 5 and 6 depend on the kind: in an NPC
// line, field 5 is where HoverAt looks for the speech sample.
FieldUse UseOf(const DialogueRecord& record, int field) {
  if (field == 7) return FieldUse::kActions;
  if (record.is_option() && field == 5) return FieldUse::kConditions;
  if (record.is_option() && field == 6) return FieldUse::kLink;
  return FieldUse::kNone;
}

// "Line 12: Welcome, stranger." for the record numbered `number`.
std::string LineWords(const DocumentAnalysis& analysis, LineNumber number) {
  // A number that no record has still gets words, so a hover over a dangling link says so instead
  // of staying silent.
  const int index = analysis.FindLine(number);
  if (index < 0) return "Line " + IntToStr(number) + ": the dialogue has no such line";
  const DialogueRecord& target = analysis.records[static_cast<std::size_t>(index)].record;
  return "Line " + IntToStr(number) + (target.is_option() ? " (a player option): " : ": ") + target.text;
}

std::string LinkWords(const DocumentAnalysis& analysis, const std::string& link) {
  const auto number = TryStrToInt(link);
  if (!number) return "'" + link + "' is not a line number";
  if (*number == 0) return "0: the dialogue ends";
  if (*number < 0) {
    // Widened before the minus, because the lowest 32-bit number has no positive counterpart in 32
    // bits.
    return link + ": back into the NPC's game script at script line " +
           IntToStr(-static_cast<std::int64_t>(*number));
  }
  return LineWords(analysis, *number);
}

// The line an "fl N" action item presents, when the item is one.
std::optional<LineNumber> FlashedLine(const std::string& item) {
  // Expects the text of one item, and looks at just the first code found in it.
  const std::vector<ActionItem> items = ActionItems(item);
  if (items.empty() || items.front().code != "fl") return std::nullopt;
  return TryStrToInt(items.front().first);
}

// "Global Flag 12 equals 1" with the flag's name after its number.
std::string WithSubjectName(const FieldItem& item, const SubjectNames& names) {
  const std::string code = ExtractWord(1, item.item, kBlank);
  // The minus sign is dropped so that "ru -3" looks for "Rumor 3" in the meaning and asks for the
  // name of rumor 3.
  const std::string number = ReplaceAll("-", "", ExtractWord(2, item.item, kBlank));
  const std::string family = code == "gf"                                   ? "Global Flag "
                             : code == "gv"                                 ? "Global Variable "
                             : code == "qu" || code == "qa" || code == "qb" ? "Quest "
                             : code == "ru"                                 ? "Rumor "
                                                                            : "";
  if (family.empty() || number.empty()) return item.meaning;
  const std::string subject = family + number;
  const std::size_t at = item.meaning.find(subject);
  if (at == std::string::npos) return item.meaning;
  const std::size_t after = at + subject.size();
  // A digit right after the match means a longer number was hit: "Global Flag 1" is also found
  // inside "Global Flag 12", and a name put there would split the number.
  if (after < item.meaning.size() && item.meaning[after] >= '0' && item.meaning[after] <= '9')
    return item.meaning;
  // Left until the place is known, as looking up a name reads a file.
  const std::string name = names.Describe(code, number);
  if (name.empty()) return item.meaning;
  std::string meaning = item.meaning;
  meaning.insert(after, " (" + name + ")");
  return meaning;
}

// A text of one blank counts as none, so such a record is named by its number alone. For record 12
// with a text of 50 bytes the name is "12: ", the first 40 bytes and "...".
std::string SymbolName(const DialogueRecord& record) {
  std::string name = IntToStr(record.number);
  std::string text = record.text == " " ? std::string() : record.text;
  if (text.size() > kSymbolTextLength) text = text.substr(0, kSymbolTextLength) + "...";
  if (!text.empty()) name += ": " + text;
  return name;
}

// Carries the whole record as its span and the number field as the part to select. The children
// start empty and are added by DocumentSymbols.
DialogueSymbol SymbolOf(const DocumentRecord& record) {
  return {SymbolName(record.record), record.record.is_npc_line(), record.span, record.Field(1), {}};
}

}  // namespace

// Looks up a name, with empty text for whatever goes wrong, so that a hover merely goes without
// the name. The file is read anew on each call, so changes to it show at the next hover.
std::string SubjectNames::Entry(const std::string& name_file, std::int64_t entry) const {
  // Tested in 64 bits before the cast to int below, since a rumor number times 20 may not fit an
  // int.
  if (entry < 0 || entry > INT32_MAX) return {};
  std::error_code error;
  // The reader puts up a box of its own for a missing file, which must not happen because the
  // mouse rests on a word.
  if (!std::filesystem::is_regular_file(env_.Resolve(name_file), error)) return {};
  try {
    return ReadMesFileEntry(static_cast<int>(entry), name_file, env_);
  } catch (const std::exception&) {
    return {};
  }
}

// The code picks the file and the number picks the entry; the three quest codes share one file. A
// rumor's number is widened before it is multiplied, so rumor 3 asks for entry 60 and a huge one
// is turned down by Entry instead of wrapping around.
std::string SubjectNames::Describe(const std::string& code, const std::string& number) const {
  const auto n = TryStrToInt(number);
  if (!n) return {};
  if (code == "gf") return Entry("..\\semes\\globalflags.mes", *n);
  if (code == "gv") return Entry("..\\semes\\globalvars.mes", *n);
  if (code == "qu" || code == "qa" || code == "qb") return Entry("..\\mes\\gamequestlog.mes", *n);
  // Each rumor has 20 entries in its file.
  if (code == "ru") return Entry("..\\mes\\game_rd_npc_m2m.mes", static_cast<std::int64_t>(*n) * 20);
  return {};
}

namespace {

// What leads to the line numbered `number`: the options that link to it,
// the lines that flash it or hand over to it, the script lines that open it.
std::string LedFromWords(const DocumentAnalysis& analysis, const DocumentText& text, const DialogueRecord& line) {
  std::string links;
  std::string flashes;
  std::string hand_offs;
  // One pass sorts the references by kind into three lists. A record that refers to the line twice
  // appears twice.
  for (const LineReference& reference : LineReferences(analysis, text)) {
    if (reference.target != line.number) continue;
    std::string& list = reference.kind == LineReference::Kind::kLink    ? links
                        : reference.kind == LineReference::Kind::kFlash ? flashes
                                                                        : hand_offs;
    list += (list.empty() ? "" : ", ") + IntToStr(analysis.records[static_cast<std::size_t>(reference.record)].record.number);
  }
  std::string openings;
  for (const ScriptOpening& opening : analysis.script_openings) {
    if (opening.line != line.number) continue;
    openings += (openings.empty() ? "" : ", ") + IntToStr(opening.script_line) + (opening.flash ? " (shown without options)" : "");
  }
  std::string answer = "Line " + IntToStr(line.number) + (line.is_option() ? " (a player option)" : " (an NPC line)");
  // Said outright, because such a line may be left over or may be reached in some way the analysis
  // does not cover.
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
  // A code may have several lists, one for each case it distinguishes, and each gets a row of its
  // own.
  const std::vector<GenericList> lists = GenericListsOf(code);
  if (lists.empty()) return code + " a generic code without a list of lines: it shows nothing";
  std::string answer = code + " a generic line, drawn at random from a list of messages.scp";
  answer += code == "G:" ? " by whether the NPC has met the player and the player character's gender:"
                         : " by the player character's intelligence (smart above " + IntToStr(kSmartAbove) + "):";
  for (const GenericList& list : lists) {
    answer += "\n  " + list.name + ": ";
    const std::string count = GenericCountName(list.name);
    // The count variable is checked for before its text is asked for. Without the program texts
    // the lists are shown as missing too.
    if (texts == nullptr || !VariableExists(count, *texts)) {
      answer += "missing (no " + count + ")";
    } else {
      answer += VariableText(count, *texts) + " lines";
    }
  }
  return answer;
}

// The test comes from MinimumIqTest and is only put into words here: a comparison of kAtMost reads
// "or less", the other case "or more".
std::string MinimumIqWords(const std::string& minimum_iq) {
  const std::string answer = "Minimum IQ " + minimum_iq + ": ";
  try {
    const std::optional<ConditionTest> test = MinimumIqTest(minimum_iq);
    if (!test) return answer + "it holds a comma, so the walk does not test it";
    return answer + "listed only for a character with intelligence " + IntToStr(test->bound) +
           (test->comparison == Comparison::kAtMost ? " or less" : " or more");
  } catch (const std::exception& error) {
    // An unreadable value is what the user needs to hear about, so the error's message becomes
    // part of the hover instead of ending the request.
    return answer + "unreadable: " + error.what();
  }
}

std::string SpeechWords(const DocumentAnalysis& analysis, const DialogueRecord& line, const HoverSources& sources) {
  const std::string& number = line.speech_sample();
  std::string answer = "Speech " + number + ": ";
  // Comes before the folder test, since a generic line plays no speech whether or not the script
  // has a folder.
  if (line.text == "G:") return answer + "a generic line (G:) plays no speech";
  if (!analysis.speech_folder) {
    return answer + "not played: the dialogue's script has no speech folder (no script, or one numbered 1000 or less)";
  }
  answer += "samples in " + *analysis.speech_folder + " of the speech archive";
  // Sample 12 gives "v12_m.mp3" and "v12_f.mp3". Both are looked up in the speech folder, joined
  // with a backslash.
  const std::string male = "v" + number + "_m.mp3";
  const std::string female = "v" + number + "_f.mp3";
  for (const std::string& sample : {male, female}) {
    answer += "\n  " + sample + ": ";
    // No open archive is kept apart from an archive that lacks the sample; the reason it could not
    // be read, if there is one, follows at the end.
    if (sources.speech_archive == nullptr) {
      answer += "not checked";
    } else {
      answer += DatHasEntry(*sources.speech_archive, *analysis.speech_folder + "\\" + sample)
                    ? "in the archive"
                    : "not in the archive";
    }
    if (sample == female) answer += " (for a female character; without it she hears " + male + ")";
  }
  if (sources.speech_archive == nullptr && !sources.speech_unavailable.empty()) {
    answer += "\nThe speech archive cannot be read: " + sources.speech_unavailable;
  }
  return answer;
}

// The generic parameter under `offset` in an NPC line's text, in words.
std::optional<HoverAnswer> GenericParameterHover(const DocumentAnalysis& analysis, const DocumentText& text,
                                                 const DocumentRecord& record, std::size_t offset,
                                                 const HoverSources& sources) {
  // Gives no answer for ordinary text, upon which HoverAt goes on to its other tests.
  const GenericParameters generic = ReadGenericParameters(record.record.text);
  if (!generic.generic) return std::nullopt;
  // Index 1 is field 2, the text of the line. It is split from the document's bytes and not from
  // the record's text, because the answer needs places in the document.
  const std::vector<TextSpan> parts = PartsOf(text.bytes(), record.fields[1]);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (!parts[k].Contains(offset)) continue;
    const TextSpan span = Trimmed(text.bytes(), parts[k]);
    // The first part marks the line as generic and is no parameter, so it gets the general
    // explanation.
    if (k == 0) {
      return HoverAnswer{span, "A generic line with parameters: each parameter shows a test box; a code 9 "
                               "parameter hands the presentation to its line, and without one the line is "
                               "spoken as G:\n" + GenericCodeWords("G:", sources.program_texts)};
    }
    const std::vector<Word> words = WordsIn(text.bytes(), parts[k]);
    if (words.empty()) return std::nullopt;
    // "9 25" has its target in word 1, while "9 fl 25" has it in word 2 because "fl" comes
    // between. A target that was not typed yet stays empty.
    const bool flash = words.size() > 1 && words[1].text == "fl";
    const std::string target = words.size() > (flash ? 2u : 1u) ? words[flash ? 2 : 1].text : std::string();
    // Counted with the marker as 1, so the part right after the first comma is Parameter 2.
    std::string answer = "Parameter " + IntToStr(static_cast<std::int64_t>(k + 1)) + ": ";
    // An unreadable code gives an empty optional, which equals no number and so lands here as
    // well.
    if (TryStrToInt(words[0].text) != kGenericHandOff) {
      answer += "code " + words[0].text + " shows a test box; only code 9 hands the presentation on";
    } else {
      answer += "code 9 hands the presentation to line " + target +
                (flash ? ", without its options" : ", with its options");
      if (const auto number = TryStrToInt(target)) answer += "\n" + LineWords(analysis, *number);
    }
    return HoverAnswer{span, std::move(answer)};
  }
  return std::nullopt;
}

// The start of the item under `offset` up to `offset`, when the offset is
// in a condition or action field: the place where the item begins.
std::size_t ItemStart(const std::string& bytes, TextSpan field, std::size_t offset) {
  std::size_t start = field.begin;
  // The last comma before the cursor wins. With "gf 1 1, gv" at offset 0 and the cursor at 10, the
  // comma at 6 makes the start 7, and the blank skipped below makes it 8.
  for (std::size_t pos = field.begin; pos < offset && pos < bytes.size(); ++pos) {
    if (bytes[pos] == ',') start = pos + 1;
  }
  while (start < offset && (bytes[start] == ' ' || bytes[start] == '\t' || bytes[start] == '\r' || bytes[start] == '\n'))
    ++start;
  return start;
}

// One completion entry. The example has to be an item that ItemMeaning can read for the field the
// entry belongs to, because the explanation shown is made from it.
struct CodeForm {
  const char* code;
  const char* form;
  const char* example;  // an item whose meaning tells what the code does
};

// Codes for an option's condition field, offered in this order.
constexpr CodeForm kConditionForms[] = {
    {"gf", "gf N V", "gf 12 1"},   {"gv", "gv N V", "gv 12 3"},       {"lf", "lf N V", "lf 1 1"},
    {"lc", "lc N V", "lc 1 2"},    {"qu", "qu N V", "qu 5 2"},        {"qa", "qa N V", "qa 5 2"},
    {"qb", "qb N V", "qb 5 2"},    {"ru", "ru N, ru -N", "ru 3"},     {"$$", "$$ N, $$ -N", "$$ 50"},
    {"re", "re N, re -N", "re 50"}, {"ma", "ma N, ma -N", "ma 5"},     {"ta", "ta N, ta -N", "ta 5"},
    {"ch", "ch N, ch -N", "ch 8"}, {"ps", "ps N, ps -N", "ps 10"},    {"sk", "sk S V, sk S -V", "sk 12 2"},
    {"ra", "ra R, ra -R", "ra 2"}, {"me", "me 1, me 0", "me 1"},      {"pa", "pa N", "pa 3"},
    {"rp", "rp N", "rp 3"},
};

// Codes for an actions field. Some also stand in the condition table with the same example; the
// field kind given to ItemMeaning tells it which of the two readings is meant.
constexpr CodeForm kActionForms[] = {
    {"gf", "gf N V", "gf 12 1"}, {"gv", "gv N V", "gv 12 3"}, {"lf", "lf N V", "lf 1 1"},
    {"lc", "lc N V", "lc 1 2"},  {"qu", "qu N V", "qu 5 2"},  {"ru", "ru N, ru -N", "ru 3"},
    {"re", "re N", "re -5"},     {"fl", "fl N", "fl 25"},
};

// The closing false marks the choice as a code and not as a line of the dialogue.
CompletionChoice CodeChoice(FieldKind kind, const CodeForm& form) {
  std::string meaning = ItemMeaning(kind, form.example);
  return {form.code, form.form, std::string("For example ") + form.example + ": " + meaning, false};
}

std::vector<CompletionChoice> LineChoices(const DocumentAnalysis& analysis) {
  std::vector<CompletionChoice> choices;
  for (const DocumentRecord& record : analysis.records) {
    if (!record.record.is_npc_line()) continue;
    choices.push_back({IntToStr(record.record.number), record.record.text, {}, true});
  }
  return choices;
}

}  // namespace

// The tests run from the particular to the general. Fields with a meaning of their own (line
// number, generic text, minimum IQ, speech) answer first, and what is left is treated as a link or
// as an item of a list. Names and archive come in through the sources and may be null; the hover
// then says less.
std::optional<HoverAnswer> HoverAt(const DocumentAnalysis& analysis, const DocumentText& text,
                                   std::size_t offset, const HoverSources& sources) {
  const int index = analysis.RecordAt(offset);
  if (index < 0) return std::nullopt;
  const DocumentRecord& record = analysis.records[static_cast<std::size_t>(index)];
  const DialogueRecord& r = record.record;
  const int field = FieldAt(record, offset);
  // Field 0 must not be used as an index. It keeps an empty span here and ends at the kNone test
  // below.
  const TextSpan field_text = field > 0 ? Trimmed(text.bytes(), record.fields[static_cast<std::size_t>(field - 1)]) : TextSpan{};
  if (field == 1) return HoverAnswer{field_text, LedFromWords(analysis, text, r)};
  // Falls through when the text has no parameters, as it may still be a plain generic code.
  if (field == 2 && r.is_npc_line()) {
    if (auto parameter = GenericParameterHover(analysis, text, record, offset, sources)) return parameter;
  }
  if ((field == 2 && IsGenericCode(r.text)) ||
      (field == 3 && r.is_npc_line() && IsGenericCode(r.female_text()))) {
    return HoverAnswer{field_text, GenericCodeWords(field == 2 ? r.text : r.female_text(), sources.program_texts)};
  }
  if (field == 4 && r.is_option()) return HoverAnswer{field_text, MinimumIqWords(r.minimum_iq)};
  if (field == 5 && r.is_npc_line() && !r.speech_sample().empty())
    return HoverAnswer{field_text, SpeechWords(analysis, r, sources)};

  const FieldUse use = UseOf(r, field);
  if (use == FieldUse::kNone) return std::nullopt;
  // The whole link is one number, so the answer covers the field without looking for an item.
  if (use == FieldUse::kLink) return HoverAnswer{record.Field(6), LinkWords(analysis, r.link)};

  const auto place = ItemAt(text, record.fields[static_cast<std::size_t>(field - 1)], offset);
  if (!place) return std::nullopt;
  const FieldKind kind = use == FieldUse::kConditions ? FieldKind::kCondition : FieldKind::kAction;
  const std::vector<FieldItem> items = FieldItemMeanings(kind, place->text);
  if (items.empty()) return std::nullopt;
  std::string answer = items.front().item + ": " +
                       (sources.names != nullptr ? WithSubjectName(items.front(), *sources.names) : items.front().meaning);
  if (kind == FieldKind::kAction) {
    // An "fl" item also shows the line it presents, which saves a jump to it.
    if (const auto flashed = FlashedLine(place->text)) answer += "\n" + LineWords(analysis, *flashed);
  }
  return HoverAnswer{place->span, std::move(answer)};
}

// Lists the places where one line names another, in record order: hand-offs and links by their
// number, flashes by the word after "fl". Targets are not checked against the dialogue, so numbers
// without a line are included.
std::vector<LineReference> LineReferences(const DocumentAnalysis& analysis, const DocumentText& text) {
  const std::string& bytes = text.bytes();
  std::vector<LineReference> references;
  for (std::size_t i = 0; i < analysis.records.size(); ++i) {
    const DocumentRecord& record = analysis.records[i];
    const DialogueRecord& r = record.record;
    const int at = static_cast<int>(i);
    // Records that do not have all seven fields are passed over, which also makes the fixed
    // indices 5 and 6 below valid.
    if (r.field_count != 7 || record.fields.size() < 7) continue;
    if (r.is_npc_line()) {
      if (ReadGenericParameters(r.text).generic) {
        const std::vector<TextSpan> parts = PartsOf(bytes, record.fields[1]);
        // Starts at 1 because part 0 is the generic marker.
        for (std::size_t k = 1; k < parts.size(); ++k) {
          const std::vector<Word> words = WordsIn(bytes, parts[k]);
          if (words.size() < 2 || TryStrToInt(words[0].text) != kGenericHandOff) continue;
          const std::size_t target = words[1].text == "fl" ? 2 : 1;
          if (target < words.size()) {
            // An unreadable target adds no reference, yet the loop still ends at this parameter,
            // so later code 9 parameters are not considered.
            if (const auto number = TryStrToInt(words[target].text)) {
              references.push_back({LineReference::Kind::kHandOff, at, words[target].span, *number});
            }
          }
          break;  // the walk hands over at the first code 9
        }
      }
    }
    if (r.is_option()) {
      // Only numbers above 0 name a line; 0 ends the dialogue and negative links lead into the
      // script.
      const auto link = TryStrToInt(r.link);
      if (link && *link > 0) references.push_back({LineReference::Kind::kLink, at, Trimmed(bytes, record.fields[5]), *link});
    }
    int items = 0;
    for (const TextSpan& part : PartsOf(bytes, record.fields[6])) {
      // Parts beyond kMaxFieldItems are not looked at. Blank parts count towards the limit.
      if (++items > kMaxFieldItems) break;
      const std::vector<Word> words = WordsIn(bytes, part);
      if (words.size() < 2 || words[0].text != "fl") continue;
      if (const auto number = TryStrToInt(words[1].text); number && *number > 0) {
        references.push_back({LineReference::Kind::kFlash, at, words[1].span, *number});
      }
    }
  }
  return references;
}

// Finds the line number under the cursor and tells whether it is the record's own or a mention of
// another line; DefinitionAt needs that difference.
std::optional<LineNumberPlace> LineNumberAt(const DocumentAnalysis& analysis, const DocumentText& text,
                                            std::size_t offset) {
  const int index = analysis.RecordAt(offset);
  if (index < 0) return std::nullopt;
  const DocumentRecord& record = analysis.records[static_cast<std::size_t>(index)];
  if (FieldAt(record, offset) == 1) {
    return LineNumberPlace{record.record.number, Trimmed(text.bytes(), record.fields[0]), true};
  }
  for (const LineReference& reference : LineReferences(analysis, text)) {
    // The record is compared as well as the span, so only mentions made by the record under the
    // cursor can match.
    if (reference.record == index && reference.span.Contains(offset)) {
      return LineNumberPlace{reference.target, reference.span, false};
    }
  }
  return std::nullopt;
}

// Gives several spans when a number was used more than once, so that each of those records is
// reached.
std::vector<TextSpan> OwnNumbersOf(const DocumentAnalysis& analysis, const DocumentText& text, LineNumber number) {
  std::vector<TextSpan> spans;
  for (const DocumentRecord& record : analysis.records) {
    if (record.record.number == number && !record.fields.empty()) spans.push_back(Trimmed(text.bytes(), record.fields[0]));
  }
  return spans;
}

// A target is either a record index with script line -1, or record index -1 with a script line.
// The three ways are tried in turn: a line number under the cursor, an "fl" item, a link into the
// script.
std::optional<DefinitionTarget> DefinitionAt(const DocumentAnalysis& analysis, const DocumentText& text,
                                             std::size_t offset) {
  // A record's own number is already its definition, so it is not followed; its field is neither
  // actions nor a link, and the function ends without a target.
  if (const auto place = LineNumberAt(analysis, text, offset); place && !place->own_number) {
    const int found = analysis.FindLine(place->number);
    if (found < 0) return std::nullopt;
    return DefinitionTarget{found, -1};
  }
  const int index = analysis.RecordAt(offset);
  if (index < 0) return std::nullopt;
  const DocumentRecord& record = analysis.records[static_cast<std::size_t>(index)];
  const int field = FieldAt(record, offset);
  if (UseOf(record.record, field) == FieldUse::kActions) {
    // Anywhere on an "fl N" item, its code included.
    const auto place = ItemAt(text, record.fields[static_cast<std::size_t>(field - 1)], offset);
    const auto flashed = place ? FlashedLine(place->text) : std::nullopt;
    const int found = flashed ? analysis.FindLine(*flashed) : -1;
    // Within an actions field the search ends here, as such a field holds no link.
    if (found < 0) return std::nullopt;
    return DefinitionTarget{found, -1};
  }
  if (UseOf(record.record, field) != FieldUse::kLink) return std::nullopt;
  const auto link = TryStrToInt(record.record.link);
  if (!link || *link >= 0 || analysis.script_file.empty()) return std::nullopt;
  return DefinitionTarget{-1, static_cast<int>(-static_cast<std::int64_t>(*link))};
}

std::optional<CompletionAnswer> CompletionAt(const DocumentAnalysis& analysis, const DocumentText& text,
                                             std::size_t offset) {
  const int index = analysis.RecordAt(offset);
  if (index < 0) return std::nullopt;
  const DocumentRecord& record = analysis.records[static_cast<std::size_t>(index)];
  const int field = FieldAt(record, offset);
  const FieldUse use = UseOf(record.record, field);
  const std::string& bytes = text.bytes();
  if (use == FieldUse::kLink) {
    // The range starts at the link's first character, or at the cursor if that comes earlier, so
    // its begin never passes its end.
    const TextSpan link = Trimmed(bytes, record.fields[5]);
    return CompletionAnswer{{std::min(link.begin, offset), offset}, LineChoices(analysis)};
  }
  if (use != FieldUse::kConditions && use != FieldUse::kActions) return std::nullopt;
  const std::size_t start = ItemStart(bytes, record.fields[static_cast<std::size_t>(field - 1)], offset);
  const std::string typed = bytes.substr(start, offset - start);
  // The blank is part of the test: with just "fl" typed, the code is still being chosen and the
  // codes are offered.
  if (use == FieldUse::kActions && typed.starts_with("fl ")) {
    // Starts at the blank after "fl" and moves past further ones, but not past the cursor. With
    // "fl  2" typed from offset 0, the range is 4 to 5 and replaces just the "2".
    std::size_t number = start + 2;
    while (number < offset && bytes[number] == ' ') ++number;
    return CompletionAnswer{{number, offset}, LineChoices(analysis)};
  }
  // A code is typed first; past its blank come numbers, which have no list.
  if (typed.find_first_of(" \t") != std::string::npos) return std::nullopt;
  // Covers what was typed of the code. An empty range at the start of a new item inserts the
  // choice.
  CompletionAnswer answer{{start, offset}, {}};
  if (use == FieldUse::kConditions) {
    for (const CodeForm& form : kConditionForms) answer.choices.push_back(CodeChoice(FieldKind::kCondition, form));
  } else {
    for (const CodeForm& form : kActionForms) answer.choices.push_back(CodeChoice(FieldKind::kAction, form));
  }
  return answer;
}

std::vector<FoldedLines> FoldingRanges(const DocumentAnalysis& analysis, const DocumentText& text) {
  std::vector<FoldedLines> folds;
  // Relies on DocumentSymbols having stretched an NPC line's span over its options, so the fold
  // reaches to the last of them.
  for (const DialogueSymbol& symbol : DocumentSymbols(analysis)) {
    if (!symbol.npc_line || symbol.children.empty()) continue;
    const int first = text.PositionOf(symbol.span.begin).line;
    const int last = text.PositionOf(symbol.span.end).line;
    // A line and its options that share one line of text have nothing to fold.
    if (last > first) folds.push_back({first, last});
  }
  return folds;
}

// Builds the outline in document order: options become children of the nearest NPC line above
// them, and options before the first NPC line stay at the top level.
std::vector<DialogueSymbol> DocumentSymbols(const DocumentAnalysis& analysis) {
  std::vector<DialogueSymbol> symbols;
  bool in_run = false;  // whether options now belong to the last NPC line
  for (const DocumentRecord& record : analysis.records) {
    if (record.record.is_npc_line()) {
      symbols.push_back(SymbolOf(record));
      // Stays true from here on. It guards symbols.back() below, which needs an NPC line as the
      // last top-level symbol.
      in_run = true;
    } else if (in_run) {
      DialogueSymbol& line = symbols.back();
      // The parent's span grows with each option, so that it encloses its children; folding uses
      // this end too.
      line.span.end = record.span.end;
      line.children.push_back(SymbolOf(record));
    } else {
      symbols.push_back(SymbolOf(record));
    }
  }
  return symbols;
}

}  // namespace quorrin
