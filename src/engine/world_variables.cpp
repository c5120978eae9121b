/*
 * Keeps an ordered list of name and value texts, and every search walks it from the top, so the
 * first row of a name wins. Edits change the list first and then notify listeners, who therefore
 * see the new rows. Saving writes the rows as text lines that restoring splits again. The
 * description panel is separate state: it is rebuilt from row names, values and name files only
 * when asked, not on each edit.
 */
#include "engine/world_variables.h"

#include <cstdint>

#include "engine/dialogue_rules.h"
#include "platform/event_log.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/mes_file.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

WorldVariables::WorldVariables(Env& env) : env_(env) {}

void WorldVariables::SetDefaultRows() {
  rows_.clear();
  for (const DefaultRows& rows : kDefaultRows) {
    for (int n = 0; n < rows.count; ++n) rows_.push_back({RowName(rows.family, n), "0"});
  }
  changed.Notify(Change::kReset, 0);
}

void WorldVariables::SaveDefaults(const std::filesystem::path& folder) const {
  std::string text;
  for (const auto& row : rows_) {
    text += row.name + "=" + row.value;
    text += kCrLf;
  }
  WriteFileAtomically(folder / "defaultvars.tmp", text);
}

void WorldVariables::RestoreDefaults(const std::filesystem::path& program_folder) {
  // Read before the rows are cleared, so a failed read leaves the current rows in place.
  std::string text = ReadWholeFile(program_folder / "defaultvars.tmp");
  rows_.clear();
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // A last line without a line break runs to the end of the text, and pos then ends the loop.
    pos = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // The first '=' splits the line, so "Counter 1=5=6" gives the name "Counter 1" and the value
    // "5=6".
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      rows_.push_back({line, ""});
    } else {
      rows_.push_back({line.substr(0, equals), line.substr(equals + 1)});
    }
  }
  changed.Notify(Change::kReset, 0);
}

bool WorldVariables::Has(std::string_view name) const {
  for (const auto& row : rows_) {
    if (row.name == name) return true;
  }
  return false;
}

std::string MissingRowText(std::string_view name) { return "Get Value: " + std::string(name) + " NOT FOUND!"; }

std::optional<std::string> WorldVariables::Find(std::string_view name) const {
  // Only this lookup strips minus signs: "Local flag -3" finds "Local flag 3", while Has and
  // SetIfPresent compare the name as given.
  const std::string wanted = ReplaceAll("-", "", name);
  for (const auto& row : rows_) {
    if (row.name == wanted) return row.value;
  }
  return std::nullopt;
}

std::string WorldVariables::GetOrWarn(std::string_view name) const {
  // A row holding an empty value counts as found and shows no box.
  if (auto value = Find(name)) return *value;
  env_.ui().ShowMessage(MessageKind::kPlain, MissingRowText(name));
  return {};
}

void WorldVariables::SetIfPresent(std::string_view name, std::string_view value) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].name == name) {
      rows_[i].value = std::string(value);
      changed.Notify(Change::kValueChanged, i);
      return;
    }
  }
}

bool WorldVariables::SetValueAt(std::size_t row, std::string_view typed) {
  if (row >= rows_.size()) return false;
  WorldVariable& variable = rows_[row];
  const TypedNumber number = ReadTypedNumber(typed, variable.name, variable.value);
  if (!number.value) {
    env_.ui().ShowMessage(MessageKind::kWarning, number.refusal);
    return false;
  }
  // The text is rebuilt from the parsed number, so the row holds its decimal form and not the
  // characters typed.
  variable.value = IntToStr(*number.value);
  changed.Notify(Change::kValueChanged, row);
  return true;
}

// Shifts every existing row down by one, so a row index taken earlier no longer points at the same
// row.
void WorldVariables::InsertAtTop(std::string name) {
  rows_.insert(rows_.begin(), WorldVariable{std::move(name), "0"});
  changed.Notify(Change::kInsertedAtTop, 0);
}

void WorldVariables::AddRowsNamedIn(std::string_view field) {
  // Each new row goes above the one before: new names A, B end up as B, A. A name repeated in the
  // field is added once, because AddRow looks again each time.
  for (std::string& name : RowsNamedIn(field)) AddRow(name);
}

void WorldVariables::AddRow(const std::string& name) {
  if (!Has(name)) InsertAtTop(name);
}

void WorldVariables::RestoreRows(std::vector<WorldVariable> rows, std::vector<std::string> descriptions) {
  rows_ = std::move(rows);
  // Listeners run before the description lines are replaced, so during this call the panel still
  // holds the old ones.
  changed.Notify(Change::kReset, 0);
  descriptions_.SetLines(std::move(descriptions));
}

void WorldVariables::ResetValues() {
  for (auto& row : rows_) row.value = "0";
  changed.Notify(Change::kReset, 0);
}

// Dereferences the family's file path, so callers must check files.Has(family) first, as Describe
// does.
std::string WorldVariables::NameEntry(const NameFiles& files, VariableFamily family, std::string_view n) const {
  const std::optional<int> entry = NameEntryOf(*NameFileOf(family), StrToInt(n));
  // A number past the file's range has no entry.
  if (!entry) return {};
  return ReadMesFileEntry(*entry, PathText(*files.Of(family)), env_);
}

void WorldVariables::Describe(const NameFiles& files) {
  static constexpr const char* kQuestStates[] = {
      "", " - Mentioned", " - Accepted", " - Accomplished", " - Completed", " - Done by rival", " - Botched"};
  using enum VariableFamily;
  descriptions_.Clear();
  // The names are found by what a row's name holds, so one row may be
  // described more than once.
  const auto holds = [](const WorldVariable& row, VariableFamily family) {
    return Contains(row.name, FamilyWord(family));
  };
  for (const auto& row : rows_) {
    if (files.Has(kGlobalVariable) && holds(row, kGlobalVariable)) {
      // The number is the third word here, "12" in "Global Variable 12", but the second for rumors
      // and quests.
      const std::string n = ExtractWord(3, row.name, kBlank);
      descriptions_.Append("GV_" + n + ": " + NameEntry(files, kGlobalVariable, n));
    }
    if (files.Has(kGlobalFlag) && holds(row, kGlobalFlag)) {
      const std::string n = ExtractWord(3, row.name, kBlank);
      const std::string text = NameEntry(files, kGlobalFlag, n);
      // A flag without a text gets no line, whereas a global variable is listed even when its text
      // is empty.
      if (!text.empty()) descriptions_.Append("GF_" + n + ": " + text);
    }
    if (files.Has(kRumor) && holds(row, kRumor) && row.value == "1") {
      const std::string n = ExtractWord(2, row.name, kBlank);
      descriptions_.Append("Rumor_" + n + ": " + NameEntry(files, kRumor, n));
    }
    if (files.Has(kQuest) && holds(row, kQuest)) {
      const std::string n = ExtractWord(2, row.name, kBlank);
      std::string line = RowName(kQuest, n) + ": " + NameEntry(files, kQuest, n);
      if (row.value != "0") {
        std::int32_t state = StrToInt(row.value);
        // The range check keeps the index inside the table: "3" adds " - Accomplished", while "7"
        // adds nothing.
        if (state >= 1 && state <= 6) line += kQuestStates[state];
      }
      descriptions_.Append(line);
    }
  }
}

}  // namespace quorrin
