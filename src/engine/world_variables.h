#pragma once
// The world variables of a dialogue test: ordered rows of a name and a value,
// both texts ("Local flag 3" = "1", "Global Variable 12" = "40"). The rows are
// what the "Dialog Variables" grid shows and edits: a value the user types goes
// straight into the store. Names compare exactly, case included; numbers are
// decimal texts, converted when compared or computed.
//
// Default rows: Local 0-9, Local flag 0-31, Counter 0-3, all "0", in that
// order. Rows a dialogue adds are inserted at the top.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dialogue_files.h"
#include "engine/dialogue_rules.h"
#include "platform/env.h"
#include "platform/models.h"

namespace quorrin {

struct WorldVariable {
  std::string name;
  std::string value;
};

// The box for a row the store does not have, `name` as it was asked for.
std::string MissingRowText(std::string_view name);

class WorldVariables {
 public:
  enum class Change { kReset, kInsertedAtTop, kValueChanged };

  explicit WorldVariables(Env& env);

  const std::vector<WorldVariable>& rows() const { return rows_; }

  // The 46 default rows, replacing all rows.
  void SetDefaultRows();
  // Writes the rows to defaultvars.tmp in `folder`, one "name=value" line each.
  void SaveDefaults(const std::filesystem::path& folder) const;

  bool Has(std::string_view name) const;
  // The value of the first row named `name` with its minus signs removed;
  // nothing when there is no such row.
  std::optional<std::string> Find(std::string_view name) const;
  // The same, but a missing row shows MissingRowText and gives empty text.
  std::string GetOrWarn(std::string_view name) const;
  // Sets the value of the row named exactly `name`; nothing when there is none.
  void SetIfPresent(std::string_view name, std::string_view value);
  // Makes sure the variables a condition or action field names have rows
  // (RowsNamedIn). New rows come at the top, with the value 0.
  void AddRowsNamedIn(std::string_view field);
  // Makes sure the row exists.
  void AddRow(const std::string& name);
  // Sets every value to "0"; keeps every row.
  void ResetValues();
  // Replaces all rows by those of defaultvars.tmp in `program_folder`.
  // Throws IoError when the file cannot be read.
  void RestoreDefaults(const std::filesystem::path& program_folder);
  // Rebuilds the description panel from the name files a load found. A row
  // whose name file is not there gets no description line; no file is
  // looked for and nothing is shown. Throws ConversionError when a quest
  // row's value is not a whole number.
  void Describe(const NameFiles& files);

  // A value typed into the grid for row `row` (0 = top). Every row holds a
  // whole number: one is stored as decimal text; any other text is refused
  // with a box that names the row, and the row keeps its value. Returns
  // whether the value was taken.
  bool SetValueAt(std::size_t row, std::string_view typed);
  // Puts back rows taken earlier with rows() and the description lines
  // shown then (a snapshot of the test state).
  void RestoreRows(std::vector<WorldVariable> rows, std::vector<std::string> descriptions);

  // The "Variable descriptions:" panel.
  TextLinesModel& descriptions() { return descriptions_; }
  const TextLinesModel& descriptions() const { return descriptions_; }

  // Called with the change and the row it concerns (0 for kReset).
  Notifier<Change, std::size_t> changed;

 private:
  void InsertAtTop(std::string name);
  // The name file's entry for number `n` of the family.
  std::string NameEntry(const NameFiles& files, VariableFamily family, std::string_view n) const;

  Env& env_;
  std::vector<WorldVariable> rows_;
  TextLinesModel descriptions_;
};

}  // namespace quorrin
