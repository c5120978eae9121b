#include "lsp/dialogue_answers.h"

#include <cstdint>
#include <exception>
#include <filesystem>

#include "analysis/item_meaning.h"
#include "engine/dialogue_rules.h"
#include "text/mes_file.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

constexpr std::size_t kSymbolTextLength = 40;

// Where the offset is in a record: the field (1 to 7) whose text or closing
// brace it is on, or 0.
int FieldAt(const DocumentRecord& record, std::size_t offset) {
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    if (record.fields[i].Contains(offset)) return static_cast<int>(i) + 1;
  }
  return 0;
}

struct ItemPlace {
  TextSpan span;
  std::string text;  // as the reader would have it: no line ends, no tabs
};

// The comma-separated item of a field that holds the offset.
std::optional<ItemPlace> ItemAt(const DocumentText& text, TextSpan field, std::size_t offset) {
  const std::string& bytes = text.bytes();
  if (field.end > bytes.size()) return std::nullopt;
  std::size_t start = field.begin;
  for (std::size_t pos = field.begin; pos <= field.end; ++pos) {
    if (pos < field.end && bytes[pos] != ',') continue;
    if (offset >= start && offset <= pos) {
      TextSpan span{start, pos};
      while (span.begin < span.end && (bytes[span.begin] == ' ' || bytes[span.begin] == '\t')) ++span.begin;
      while (span.end > span.begin && (bytes[span.end - 1] == ' ' || bytes[span.end - 1] == '\t')) --span.end;
      std::string item;
      for (std::size_t i = span.begin; i < span.end; ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n' && bytes[i] != '\t') item += bytes[i];
      }
      if (item.empty()) return std::nullopt;
      return ItemPlace{span, std::move(item)};
    }
    start = pos + 1;
  }
  return std::nullopt;
}

// What a kind of record field holds.
enum class FieldUse { kNone, kConditions, kLink, kActions };

FieldUse UseOf(const DialogueRecord& record, int field) {
  if (field == 7) return FieldUse::kActions;
  if (record.is_option() && field == 5) return FieldUse::kConditions;
  if (record.is_option() && field == 6) return FieldUse::kLink;
  return FieldUse::kNone;
}

// "Line 12: Welcome, stranger." for the record numbered `number`.
std::string LineWords(const DocumentAnalysis& analysis, LineNumber number) {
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
    return link + ": back into the NPC's game script at script line " +
           IntToStr(-static_cast<std::int64_t>(*number));
  }
  return LineWords(analysis, *number);
}

// The line an "fl N" action item presents, when the item is one.
std::optional<LineNumber> FlashedLine(const std::string& item) {
  const std::vector<ActionItem> items = ActionItems(item);
  if (items.empty() || items.front().code != "fl") return std::nullopt;
  return TryStrToInt(items.front().first);
}

// "Global Flag 12 equals 1" with the flag's name after its number.
std::string WithSubjectName(const FieldItem& item, const SubjectNames& names) {
  const std::string code = ExtractWord(1, item.item, kBlank);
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
  if (after < item.meaning.size() && item.meaning[after] >= '0' && item.meaning[after] <= '9')
    return item.meaning;
  const std::string name = names.Describe(code, number);
  if (name.empty()) return item.meaning;
  std::string meaning = item.meaning;
  meaning.insert(after, " (" + name + ")");
  return meaning;
}

std::string SymbolName(const DialogueRecord& record) {
  std::string name = IntToStr(record.number);
  std::string text = record.text == " " ? std::string() : record.text;
  if (text.size() > kSymbolTextLength) text = text.substr(0, kSymbolTextLength) + "...";
  if (!text.empty()) name += ": " + text;
  return name;
}

DialogueSymbol SymbolOf(const DocumentRecord& record) {
  return {SymbolName(record.record), record.record.is_npc_line(), record.span, record.Field(1), {}};
}

}  // namespace

std::string SubjectNames::Entry(const std::string& name_file, std::int64_t entry) const {
  if (entry < 0 || entry > INT32_MAX) return {};
  std::error_code error;
  if (!std::filesystem::is_regular_file(env_.Resolve(name_file), error)) return {};
  try {
    return ReadMesFileEntry(static_cast<int>(entry), name_file, env_);
  } catch (const std::exception&) {
    return {};
  }
}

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

std::optional<HoverAnswer> HoverAt(const DocumentAnalysis& analysis, const DocumentText& text,
                                   std::size_t offset, const SubjectNames& names) {
  const int index = analysis.RecordAt(offset);
  if (index < 0) return std::nullopt;
  const DocumentRecord& record = analysis.records[static_cast<std::size_t>(index)];
  const int field = FieldAt(record, offset);
  const FieldUse use = UseOf(record.record, field);
  if (use == FieldUse::kNone) return std::nullopt;
  if (use == FieldUse::kLink) return HoverAnswer{record.Field(6), LinkWords(analysis, record.record.link)};

  const auto place = ItemAt(text, record.fields[static_cast<std::size_t>(field - 1)], offset);
  if (!place) return std::nullopt;
  const FieldKind kind = use == FieldUse::kConditions ? FieldKind::kCondition : FieldKind::kAction;
  const std::vector<FieldItem> items = FieldItemMeanings(kind, place->text);
  if (items.empty()) return std::nullopt;
  std::string answer = items.front().item + ": " + WithSubjectName(items.front(), names);
  if (kind == FieldKind::kAction) {
    if (const auto flashed = FlashedLine(place->text)) answer += "\n" + LineWords(analysis, *flashed);
  }
  return HoverAnswer{place->span, std::move(answer)};
}

std::optional<int> DefinitionAt(const DocumentAnalysis& analysis, const DocumentText& text,
                                std::size_t offset) {
  const int index = analysis.RecordAt(offset);
  if (index < 0) return std::nullopt;
  const DocumentRecord& record = analysis.records[static_cast<std::size_t>(index)];
  const int field = FieldAt(record, offset);
  std::optional<LineNumber> target;
  switch (UseOf(record.record, field)) {
    case FieldUse::kLink:
      target = TryStrToInt(record.record.link);
      break;
    case FieldUse::kActions:
      if (const auto place = ItemAt(text, record.fields[static_cast<std::size_t>(field - 1)], offset))
        target = FlashedLine(place->text);
      break;
    default:
      break;
  }
  if (!target || *target <= 0) return std::nullopt;
  const int found = analysis.FindLine(*target);
  if (found < 0) return std::nullopt;
  return found;
}

std::vector<DialogueSymbol> DocumentSymbols(const DocumentAnalysis& analysis) {
  std::vector<DialogueSymbol> symbols;
  bool in_run = false;  // whether options now belong to the last NPC line
  for (const DocumentRecord& record : analysis.records) {
    if (record.record.is_npc_line()) {
      symbols.push_back(SymbolOf(record));
      in_run = true;
    } else if (in_run) {
      DialogueSymbol& line = symbols.back();
      line.span.end = record.span.end;
      line.children.push_back(SymbolOf(record));
    } else {
      symbols.push_back(SymbolOf(record));
    }
  }
  return symbols;
}

}  // namespace quorrin
