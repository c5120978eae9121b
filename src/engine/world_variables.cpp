#include "engine/world_variables.h"

#include <cstdint>

#include "engine/dialogue_rules.h"
#include "platform/event_log.h"
#include "platform/files.h"
#include "text/mes_file.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

WorldVariables::WorldVariables(Env& env) : env_(env) {}

void WorldVariables::SetDefaultRows() {
  rows_.clear();
  for (int n = 0; n <= 9; ++n) rows_.push_back({"Local " + IntToStr(n), "0"});
  for (int n = 0; n <= 31; ++n) rows_.push_back({"Local flag " + IntToStr(n), "0"});
  for (int n = 0; n <= 3; ++n) rows_.push_back({"Counter " + IntToStr(n), "0"});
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
  std::string text = ReadWholeFile(program_folder / "defaultvars.tmp");
  rows_.clear();
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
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

std::string WorldVariables::GetOrWarn(std::string_view name) const {
  const std::string wanted = ReplaceAll("-", "", name);
  for (const auto& row : rows_) {
    if (row.name == wanted) return row.value;
  }
  env_.ui().ShowMessage(MessageKind::kPlain, "Get Value: " + std::string(name) + " NOT FOUND!");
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
  variable.value = IntToStr(*number.value);
  changed.Notify(Change::kValueChanged, row);
  return true;
}

void WorldVariables::InsertAtTop(std::string name) {
  rows_.insert(rows_.begin(), WorldVariable{std::move(name), "0"});
  changed.Notify(Change::kInsertedAtTop, 0);
}

void WorldVariables::AddRowsNamedIn(std::string_view field) {
  if (field.empty()) return;
  const int items = std::min(WordCount(field, kComma), kMaxFieldItems);
  for (int k = 1; k <= items; ++k) {
    std::string item = ExtractWord(k, field, kComma);
    // ORDER: the codes are spaced out in this order, each by one pass.
    for (const char* code : {"gf", "gv", "lf", "qa", "qb", "qu", "pa", "rp", "ru"}) {
      item = ReplaceAll(code, std::string(code) + " ", item);
    }
    const std::string code = ExtractWord(1, item, kBlank);
    std::string number = ExtractWord(2, item, kBlank);
    std::string name;
    if (code == "ru") {
      auto value = TryStrToInt(number);
      if (value && *value > 0) name = "Rumor " + number;
    } else if (code == "rp") {
      name = "Reputation " + number;
    } else if (code == "pa") {
      name = "Party Member " + ExtractWord(2, ReplaceAll("-", "", item), kBlank);
    } else if (code == "qu" || code == "qb" || code == "qa") {
      name = "Quest " + number;
    } else if (code == "gf") {
      name = "Global Flag " + number;
    } else if (code == "gv") {
      name = "Global Variable " + number;
    }
    if (!name.empty() && !Has(name)) InsertAtTop(std::move(name));
  }
}

void WorldVariables::RestoreRows(std::vector<WorldVariable> rows, std::vector<std::string> descriptions) {
  rows_ = std::move(rows);
  changed.Notify(Change::kReset, 0);
  descriptions_.SetLines(std::move(descriptions));
}

void WorldVariables::ResetValues() {
  for (auto& row : rows_) row.value = "0";
  changed.Notify(Change::kReset, 0);
}

void WorldVariables::Describe(const NameFiles& files) {
  static constexpr const char* kQuestStates[] = {
      "", " - Mentioned", " - Accepted", " - Accomplished", " - Completed", " - Done by rival", " - Botched"};
  descriptions_.Clear();
  for (const auto& row : rows_) {
    if (files.global_vars && Contains(row.name, "Global Variable")) {
      std::string n = ExtractWord(3, row.name, kBlank);
      descriptions_.Append("GV_" + n + ": " +
                           ReadMesFileEntry(StrToInt(n), files.semes_folder + "globalvars.mes", env_));
    }
    if (files.global_flags && Contains(row.name, "Global Flag")) {
      std::string n = ExtractWord(3, row.name, kBlank);
      std::string text = ReadMesFileEntry(StrToInt(n), files.semes_folder + "globalflags.mes", env_);
      if (!text.empty()) descriptions_.Append("GF_" + n + ": " + text);
    }
    if (files.rumors && Contains(row.name, "Rumor") && row.value == "1") {
      std::string n = ExtractWord(2, row.name, kBlank);
      // Each rumor has 20 entries in the file; a number past the file's range has none.
      const std::int64_t entry = static_cast<std::int64_t>(StrToInt(n)) * 20;
      std::string text;
      if (entry >= INT32_MIN && entry <= INT32_MAX) {
        text = ReadMesFileEntry(static_cast<int>(entry), files.mes_folder + "game_rd_npc_m2m.mes", env_);
      }
      descriptions_.Append("Rumor_" + n + ": " + text);
    }
    if (files.quests && Contains(row.name, "Quest")) {
      std::string n = ExtractWord(2, row.name, kBlank);
      std::string line =
          "Quest " + n + ": " + ReadMesFileEntry(StrToInt(n), files.mes_folder + "gamequestlog.mes", env_);
      if (row.value != "0") {
        std::int32_t state = StrToInt(row.value);
        if (state >= 1 && state <= 6) line += kQuestStates[state];
      }
      descriptions_.Append(line);
    }
  }
}

}  // namespace quorrin
