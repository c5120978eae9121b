/*
 * Looks up the display name of a world variable row. NameOf splits the row into family and number,
 * finds the name file and entry for them, and reads that entry; RowWithName appends the result.
 */
#include "analysis/subject_names.h"

#include <exception>

#include "platform/files.h"
#include "text/mes_file.h"
#include "text/numbers.h"

namespace quorrin {

// env_ is built from files_, ui_ and clock_, so it must stay declared after them.
SubjectNames::SubjectNames(DialogueFiles files)
    : files_(std::move(files)), env_(ui_, clock_, files_.dialogue.parent_path()) {}

std::string SubjectNames::NameOf(std::string_view row) const {
  const std::optional<FamilyRow> of = FamilyRowOf(row);
  if (!of) return {};
  const NameFile* file = NameFileOf(of->family);
  const std::optional<std::int32_t> number = TryStrToInt(of->number);
  if (file == nullptr || !number || *number < 0) return {};
  const std::optional<int> entry = NameEntryOf(*file, *number);
  const std::filesystem::path path = files_.NameFilePath(*file);
  std::error_code error;
  if (!entry || !std::filesystem::is_regular_file(path, error)) return {};
  try {
    std::string name = ReadMesFileEntry(*entry, PathText(path), env_);
    // Messages from the reading collect in ui_, so they are discarded on success and failure
    // alike.
    ui_.messages.clear();
    return name;
  } catch (const std::exception&) {
    ui_.messages.clear();
    return {};
  }
}

std::string SubjectNames::RowWithName(std::string_view row) const {
  const std::string name = NameOf(row);
  return name.empty() ? std::string(row) : std::string(row) + " (" + name + ")";
}

}  // namespace quorrin
