#pragma once
// The in-memory directory of one DAT archive and the lookups on it.
//
// A DatArchive owns its DatEntry entries, in directory order. The table
// holds at most kDatMaxEntries entries and a name at most kDatMaxNameLength
// bytes; the readers refuse anything larger with a LimitError. count() is
// always the number of entries really held.
//
// Names are paths inside the archive with backslashes ("semes\condition.mes"),
// kept in the case the archive stores them. Lookups compare ASCII-lower-cased
// names for equality, without trimming and without touching the separators,
// and always answer the first match in directory order. They go through an
// index that the header builds on the first lookup after its entries changed,
// so a directory of 80,000 entries answers in well under a microsecond.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorrin {

// The size of the directory table: positions 0 to 80,000.
inline constexpr int kDatMaxEntries = 80001;
// The size of the name buffer: a stored name length (terminating NUL
// included) may not exceed it.
inline constexpr int kDatMaxNameLength = 256;

// The storage values of an entry.
inline constexpr std::int32_t kDatStored = 1;
inline constexpr std::int32_t kDatZlib = 2;

// One directory entry, fields in the order of the archive's layout.
struct DatEntry {
  std::int32_t name_length = 0;  // as stored, terminating NUL included
  std::string name;              // up to the first NUL
  bool extracted = false;        // a copy made by ExtractEntry that is not cleaned up yet
  std::int32_t extra = 0;        // kept, not interpreted
  std::int32_t storage = 0;      // kDatStored or kDatZlib; anything else cannot be extracted
  std::int32_t size = 0;         // unpacked size
  std::int32_t packed_size = 0;  // length of the zlib stream (storage 2)
  std::int32_t offset = 0;       // position of the data in the archive

  // The number of bytes the entry's data occupies in the archive.
  std::int64_t StoredLength() const { return storage == kDatZlib ? packed_size : size; }
};

using DatFooter = std::array<std::int32_t, 5>;

// One archive's directory.
class DatArchive {
 public:
  // Full path of the archive that every extraction opens.
  std::string path;
  // The five words read before the end of the archive; nothing interprets them.
  DatFooter footer{};

  int count() const { return static_cast<int>(entries_.size()); }
  const std::vector<DatEntry>& entries() const { return entries_; }
  // The entry at `position` (0 to count() - 1); throws std::out_of_range otherwise.
  const DatEntry& entry(int position) const { return entries_.at(static_cast<std::size_t>(position)); }
  void SetExtracted(int position, bool extracted) {
    entries_.at(static_cast<std::size_t>(position)).extracted = extracted;
  }

  // Replaces every entry. Throws LimitError, leaving the header as it was,
  // when `entries` would overrun the table.
  void Assign(std::vector<DatEntry> entries);
  void Clear();

  // The position of the first entry whose lower-cased name is `lower_name`.
  std::optional<int> FindLowerCased(const std::string& lower_name) const;
  // Whether some entry's lower-cased folder part is `lower_folder`.
  bool HasLowerCasedFolder(const std::string& lower_folder) const;

 private:
  void BuildIndex() const;

  std::vector<DatEntry> entries_;
  // Built lazily: listing a directory never pays for it.
  mutable bool indexed_ = false;
  mutable std::unordered_map<std::string, int> by_name_;
  mutable std::unordered_set<std::string> folders_;
};

// The folder part of an archive name: everything before its last backslash,
// empty for a name without one.
std::string_view DatFolderPart(std::string_view name);

// Whether an entry named `name` exists and, if so, its position (the first
// match in directory order). Case is ignored.
std::optional<int> DatFindEntry(const DatArchive& header, std::string_view name);
// True when some entry's filename equals `name` without regard to case.
bool DatHasEntry(const DatArchive& header, std::string_view name);
// True when some entry lies directly in `folder` (compared with the entry's
// folder part, case ignored): "sound\speech\00123" matches
// "SOUND\Speech\00123\v1_m.mp3" but not an entry in a subfolder of it.
bool DatHasFolder(const DatArchive& header, std::string_view folder);

}  // namespace quorrin
