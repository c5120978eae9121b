#include "engine/dialogue_rules.h"

#include <algorithm>

#include "platform/paths.h"
#include "text/format.h"
#include "text/words.h"

namespace quorrin {

std::vector<ActionItem> ActionItems(std::string_view field) {
  std::vector<ActionItem> items;
  const int count = std::min(WordCount(field, kComma), kMaxFieldItems);
  for (int k = 1; k <= count; ++k) {
    std::string x = ExtractWord(k, field, kComma);
    // The codes are spaced out in this order; `fl` is not among them.
    for (const char* code : {"gf", "gv", "lc", "lf", "qu", "ru", "re"})
      x = ReplaceAll(code, std::string(code) + " ", x);
    if (!x.empty() && x.front() == ' ') x.erase(0, 1);
    if (!x.empty() && x.back() == ' ') x.pop_back();
    items.push_back({ExtractWord(1, x, kBlank), ExtractWord(2, x, kBlank), ExtractWord(3, x, kBlank)});
  }
  return items;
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

}  // namespace quorrin
