#include "engine/dialogue_rules.h"

#include <algorithm>
#include <array>

#include "platform/paths.h"
#include "text/format.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

std::vector<ActionItem> ActionItems(std::string_view field) {
  std::vector<ActionItem> items;
  const int count = std::min(WordCount(field, kComma), kMaxFieldItems);
  for (int k = 1; k <= count; ++k) {
    std::string x = ExtractWord(k, field, kComma);
    // The codes are spaced out in this order; `fl` is not among them. The
    // editor grammar (editors/vscode/syntaxes) colours the same codes.
    for (const char* code : {"gf", "gv", "lc", "lf", "qu", "ru", "re"})
      x = ReplaceAll(code, std::string(code) + " ", x);
    if (!x.empty() && x.front() == ' ') x.erase(0, 1);
    if (!x.empty() && x.back() == ' ') x.pop_back();
    items.push_back({ExtractWord(1, x, kBlank), ExtractWord(2, x, kBlank), ExtractWord(3, x, kBlank)});
  }
  return items;
}

namespace {

// ORDER: the codes are spaced out in this order, one pass each. The editor
// grammar (editors/vscode/syntaxes) colours these codes and `ch` and `rp`.
constexpr std::array<std::string_view, 17> kConditionCodes = {
    "gf", "gv", "lf", "lc", "ru", "$$", "qb", "ra", "qa", "qu", "pa", "ta", "ma", "re", "me", "sk", "ps"};

// The game's words for the operand kinds, used where value.mes is missing so
// that variable names still match the world variable rows.
constexpr std::array<std::string_view, 7> kDefaultValueWords = {
    "Counter", "Global Variable", "Local", "Number", "Global Flag", "PC Variable", "PC Flag"};

}  // namespace

std::vector<std::string> ConditionItems(std::string_view field, int* count) {
  const int items = WordCount(field, kComma);
  if (count != nullptr) *count = items;
  std::vector<std::string> result;
  for (int k = 1; k <= std::min(items, kMaxFieldItems); ++k) {
    std::string x = ExtractWord(k, field, kComma);
    if (!x.empty() && x.front() == ' ') x.erase(0, 1);
    if (!x.empty() && x.back() == ' ') x.pop_back();
    if (x.find_first_not_of(' ') == std::string::npos) {
      result.emplace_back();
      continue;
    }
    for (std::string_view code : kConditionCodes) x = ReplaceAll(code, std::string(code) + " ", x);
    if (!x.empty() && x.front() == ' ') x.erase(0, 1);
    if (Contains(x, "  ")) x = ReplaceAll("  ", " ", x);
    result.push_back(std::move(x));
  }
  return result;
}

ModeValue ReadModeValue(const std::string& word) {
  return {Contains(word, "-"), StrToInt(ReplaceAll("-", "", word))};
}

std::string ScriptOperandName(const OpcodeVocabulary& vocabulary, const ScriptStatement& statement, int k) {
  const int kind = statement.operand_kinds.at(static_cast<std::size_t>(k));
  std::string word(vocabulary.ValueWord(kind));
  if (word.empty() && kind < static_cast<int>(kDefaultValueWords.size())) {
    word = kDefaultValueWords[static_cast<std::size_t>(kind)];
  }
  return word + " " + IntToStr(statement.operand_values.at(static_cast<std::size_t>(k)));
}

bool ReadGenericParameters(std::string_view text, std::vector<GenericParameter>& parameters) {
  parameters.clear();
  std::string t = ReplaceAll("  ", " ", ReplaceAll("G:", "G: ", std::string(text)));
  if (ExtractWord(1, t, kBlank) != "G:" || WordCount(t, kComma) < 2) return false;
  t = ReplaceAll("G: ", "", t);
  const int count = WordCount(t, kComma);
  for (int k = 2; k <= count; ++k) {
    GenericParameter parameter;
    parameter.text = ExtractWord(k, t, kComma);
    parameter.code = ExtractWord(1, parameter.text, kBlank);
    parameter.flash = ExtractWord(2, parameter.text, kBlank) == "fl";
    parameter.target = ExtractWord(parameter.flash ? 3 : 2, parameter.text, kBlank);
    parameters.push_back(std::move(parameter));
  }
  return true;
}

std::string ScriptFileNameOf(std::string_view dialogue_file_name) {
  return std::filesystem::path(dialogue_file_name).replace_extension(".scr").string();
}

std::filesystem::path ScriptFileOf(const std::filesystem::path& dialogue_file) {
  return ResolvePath(dialogue_file.parent_path(),
                     kScriptFolderBesideDialogue + ScriptFileNameOf(dialogue_file.filename().string()));
}

std::optional<std::string> SpeechFolderOfScript(std::int32_t id) {
  if (id <= 1000) return std::nullopt;
  return Format("sound\\speech\\%0.5d", {id});
}

std::string WithPlayerName(std::string text, const std::string& name) {
  return ReplaceAll("@pcname@", name, ReplaceAll("@PCNAME@", name, text));
}

}  // namespace quorrin
