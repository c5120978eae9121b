#include "gamescripts/vocabulary.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "text/mes_file.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

// The answers ReadMesFileEntry gives for the entry numbers first..last of one
// message file, gathered in a single pass. ReadMesFileEntry scans from the top
// each time and stops at the first entry line with its number, or fails at
// the first entry line whose number is not an integer. So entry n is known
// when it appears before that bad line; otherwise its lookup fails.
class EntryRange {
 public:
  EntryRange(std::string_view path, int first, int last, const Env& env)
      : first_(first), texts_(static_cast<std::size_t>(last - first + 1)) {
    std::filesystem::path file = env.Resolve(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
      // The reader's own box and error for a missing file.
      ReadMesFileEntry(first, path, env);
    }
    Scan(ReadWholeFile(file));
  }

  // What ReadMesFileEntry(n) answers. Throws its ConversionError when entry n
  // does not appear before the bad entry number.
  std::string Read(int n) const {
    const auto& text = texts_[static_cast<std::size_t>(n - first_)];
    if (text) return *text;
    if (bad_number_) StrToInt(*bad_number_);
    return {};
  }

 private:
  void Scan(const std::string& bytes) {
    std::string line;
    for (char c : bytes) {
      if (c == '\r') continue;  // dropped, so CR LF ends a line at its LF
      if (c != '\n') {
        line += c;
        continue;
      }
      if (!TakeLine(line)) return;
      line.clear();
    }
    TakeLine(line);
  }

  // False once a line's number is not an integer: nothing after it counts.
  bool TakeLine(std::string line) {
    if (auto comment = line.find("//"); comment != std::string::npos) {
      line.resize(comment);
      // Up to six blanks after a closing brace go, in these three passes.
      for (std::string_view blanks : {"}   ", "}  ", "} "}) line = ReplaceAll(blanks, "}", line);
    }
    if (WordCount(line, kBraces) != 2) return true;
    std::string number = ExtractWord(1, line, kBraces);
    auto n = TryStrToInt(number);
    if (!n) {
      bad_number_ = std::move(number);
      return false;
    }
    std::int64_t slot = std::int64_t{*n} - first_;
    if (slot >= 0 && slot < static_cast<std::int64_t>(texts_.size()) &&
        !texts_[static_cast<std::size_t>(slot)]) {
      texts_[static_cast<std::size_t>(slot)] = ExtractWord(2, line, kBraces);
    }
    return true;
  }

  int first_;
  std::vector<std::optional<std::string>> texts_;
  std::optional<std::string> bad_number_;
};

template <std::size_t kSlots>
void LoadTable(const std::string& path, int first, int last, std::array<std::string, kSlots>& table,
               const Env& env) {
  if (last < first) return;
  EntryRange entries(path, first, last, env);
  for (int n = first; n <= last; ++n) table[static_cast<std::size_t>(n)] = entries.Read(n);
}

// Calls `take` with each word of `text`, blank and colon delimiting, until
// it returns false.
template <typename Take>
void ForEachWord(std::string_view text, Take take) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && kBlankColon.Has(text[pos])) ++pos;
    std::size_t start = pos;
    while (pos < text.size() && !kBlankColon.Has(text[pos])) ++pos;
    if (pos > start && !take(text.substr(start, pos - start))) return;
  }
}

bool IsPlaceholder(std::string_view word) { return word == kNumPlaceholder || word == kObjPlaceholder; }

template <std::size_t kSlots>
std::string_view Slot(const std::array<std::string, kSlots>& table, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= kSlots) return {};
  return table[static_cast<std::size_t>(index)];
}

}  // namespace

std::string OpcodeVocabulary::Template(int opcode, std::string_view statement_kind) const {
  if (statement_kind == "action") return std::string(Slot(action_templates, opcode));
  if (statement_kind == "condition") return std::string(Slot(condition_templates, opcode));
  return {};
}

std::string_view OpcodeVocabulary::ValueWord(int kind) const { return Slot(value_words, kind); }

std::string_view OpcodeVocabulary::FocusWord(int index) const { return Slot(focus_words, index); }

void LoadOpcodeVocabulary(std::string_view folder, const Env& env, OpcodeVocabulary& vocabulary) {
  vocabulary = OpcodeVocabulary{};
  std::string base(folder);
  std::error_code error;
  if (!std::filesystem::is_directory(env.Resolve(base + "\\semes"), error)) {
    env.ui().ShowMessage(MessageKind::kPlain, ShownPath(base + "\\semes") + " doesn't exist. Trying " +
                                                  ShownPath(base + "\\data\\semes"));
    base += "\\data";
  }
  const std::string semes = base + "\\semes\\";
  const std::string actions = semes + "action.mes";
  int action_count = std::min(CountMesFileEntries(actions, env), kActionTemplateSlots);
  LoadTable(actions, 0, action_count - 1, vocabulary.action_templates, env);
  LoadTable(semes + "condition.mes", kFirstConditionEntry, kLastConditionEntry,
            vocabulary.condition_templates, env);
  LoadTable(semes + "focus.mes", 0, kFocusWordSlots - 1, vocabulary.focus_words, env);
  LoadTable(semes + "value.mes", 0, kValueWordSlots - 1, vocabulary.value_words, env);
}

int PlaceholderCount(std::string_view template_text) {
  int count = 0;
  ForEachWord(template_text, [&count](std::string_view word) {
    if (IsPlaceholder(word)) ++count;
    return true;
  });
  return count;
}

std::string PlaceholderAt(int k, std::string_view template_text) {
  std::string found;
  int count = 0;
  ForEachWord(template_text, [&](std::string_view word) {
    if (!IsPlaceholder(word)) return true;
    if (count++ == k) {
      found = word;
      return false;
    }
    return true;
  });
  return found;
}

std::string GameFolderFromRegistry() {
  auto value = ReadRegistryString("\\Software\\Halvek\\Morvane", "installed_to");
  if (!value || value->empty()) return {};
  value->pop_back();
  return *value;
}

}  // namespace quorrin
