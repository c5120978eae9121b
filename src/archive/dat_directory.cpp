/*
 * Holds the entries of one archive and answers lookups by name or folder without regard to ASCII
 * case. The first lookup after Assign builds a hash index of lower-cased names and folder parts,
 * which later lookups reuse. The free functions lower-case their argument before asking the
 * archive; the member lookups expect that to be done already.
 */
#include "archive/dat_directory.h"

#include "platform/errors.h"
#include "platform/paths.h"

namespace quorrin {

void DatArchive::Assign(std::vector<DatEntry> entries) {
  if (entries.size() > static_cast<std::size_t>(kDatMaxEntries)) {
    throw LimitError("A DAT directory holds at most " + std::to_string(kDatMaxEntries) + " entries, not " +
                     std::to_string(entries.size()));
  }
  entries_ = std::move(entries);
  // The index holds positions in the replaced entries, so it has to go with them.
  indexed_ = false;
  by_name_.clear();
  folders_.clear();
}

void DatArchive::Clear() { Assign({}); }

void DatArchive::BuildIndex() const {
  by_name_.clear();
  folders_.clear();
  by_name_.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::string lower = AsciiLower(entries_[i].name);
    // Comes before the move below, because the folder part is a view into `lower`.
    folders_.emplace(DatFolderPart(lower));
    // emplace keeps the first position of a name that occurs twice.
    by_name_.emplace(std::move(lower), static_cast<int>(i));
  }
  indexed_ = true;
}

std::optional<int> DatArchive::FindLowerCased(const std::string& lower_name) const {
  if (!indexed_) BuildIndex();
  auto found = by_name_.find(lower_name);
  if (found == by_name_.end()) return std::nullopt;
  return found->second;
}

bool DatArchive::HasLowerCasedFolder(const std::string& lower_folder) const {
  if (!indexed_) BuildIndex();
  return folders_.contains(lower_folder);
}

std::string_view DatFolderPart(std::string_view name) {
  // "a\b\c.mes" gives "a\b", and "c.mes" gives the empty folder.
  auto cut = name.rfind('\\');
  return cut == std::string_view::npos ? std::string_view() : name.substr(0, cut);
}

std::optional<int> DatFindEntry(const DatArchive& header, std::string_view name) {
  return header.FindLowerCased(AsciiLower(name));
}

bool DatHasEntry(const DatArchive& header, std::string_view name) {
  return DatFindEntry(header, name).has_value();
}

bool DatHasFolder(const DatArchive& header, std::string_view folder) {
  return header.HasLowerCasedFolder(AsciiLower(folder));
}

}  // namespace quorrin
