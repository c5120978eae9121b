#pragma once
// The byte layouts of DAT archives and their directory caches (.inf), read
// from any stream so that tests can feed bytes without files.
//
// All integers are 32-bit little-endian, signed. Positions count from the
// start of the file; S is the file size.
//
//   DAT archive                              .inf cache
//   +--------------------------+ 0           +--------------------------+ 0
//   | data of the packed files |             | count N                  |
//   | (anywhere, at the        |             | N entries                |
//   |  offsets the entries     |             +--------------------------+ S
//   |  give)                   |
//   +--------------------------+ S - D
//   | count N                  |
//   | N entries                |       one entry:
//   +--------------------------+ S - 24      +---------------+----------------------+
//   | five footer words        |             | name_length L  | 4                    |
//   +--------------------------+ S - 4       | name          | L bytes, NUL-ended   |
//   | D                        |             | extra         | 4                    |
//   +--------------------------+ S           | storage       | 4  (1 stored, 2 zlib)|
//                                            | size          | 4  (unpacked)        |
//                                            | packed_size    | 4                    |
//                                            | offset        | 4                    |
//                                            +---------------+----------------------+
//
// Nothing is trusted before it is checked against the size of the file: D
// must put the directory inside the file and before the footer, the count
// must fit the bytes that follow it (an entry takes at least 24 bytes) and
// the table (kDatMaxEntries), and every name length must fit both the bytes
// left and the name buffer (kDatMaxNameLength). A failed check throws
// IoError (damaged file) or LimitError (a table or buffer would overflow),
// naming the file, the entry and the byte offset.

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "archive/dat_directory.h"
#include "platform/ui.h"

namespace quorrin {

// The bytes at the end of an archive that are not the directory.
inline constexpr std::int64_t kDatFooterBytes = 24;
// The smallest directory entry: an empty name and five words.
inline constexpr std::int64_t kDatMinEntryBytes = 24;

// Told how far a directory read has come: entries read so far and the total.
// Called with 0 before the first entry, every 1,024 entries and once at the end.
using DatProgress = std::function<void(int read, int total)>;

struct DatDirectory {
  DatFooter footer{};
  std::int64_t file_size = 0;
  std::vector<DatEntry> entries;
};

// Reads the directory of an archive of `file_size` bytes from `in`.
// `display_name` names the archive in errors. When `ui` is given, its pending
// events run once per entry.
DatDirectory DatReadDirectory(std::istream& in, std::int64_t file_size, std::string_view display_name,
                              Ui* ui = nullptr, const DatProgress& progress = {});

// Reads the entries of a directory cache of `file_size` bytes from `in`.
std::vector<DatEntry> DatReadCacheEntries(std::istream& in, std::int64_t file_size,
                                          std::string_view display_name);

// The bytes of a directory (count, then the entries) as both layouts store
// it. Each name is written with one terminating NUL and its length recomputed.
std::string DatEncodeDirectory(const std::vector<DatEntry>& entries);

// Appends one 32-bit little-endian word.
void DatAppendWord(std::string& bytes, std::int32_t word);

}  // namespace quorrin
