#pragma once
// Writing DAT archives and .inf directory caches, for tools and tests.
//
// The program itself only reads archives; `quorrin-cli dat pack` and
// `dat cache` and the tests build them here. The layouts are drawn in
// dat_format.h. Entry data is written first, in the order added, then the
// directory, the five footer words and the distance back to the directory.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/dat_directory.h"
#include "archive/dat_file_io.h"
#include "archive/zlib_codec.h"

namespace quorrin {

class DatWriter {
 public:
  // Starts the archive under a temporary name beside `archive`; Finish()
  // renames it into place. Without Finish() nothing is left behind.
  explicit DatWriter(std::filesystem::path archive);
  ~DatWriter();
  DatWriter(const DatWriter&) = delete;
  DatWriter& operator=(const DatWriter&) = delete;

  // Adds an entry holding `bytes`: stored (storage 1), or compressed into one
  // zlib stream (storage 2). Names use backslashes as folder separators.
  // Throws LimitError for a name longer than the name buffer allows, a full
  // table, or an archive past 2 GiB.
  void Add(std::string_view name, std::string_view bytes, bool compress);
  // The same for the contents of a file, streamed; a zlib level from 0 to 9
  // (higher ones are 9), or -1 for zlib's default.
  void AddFile(std::string_view name, const std::filesystem::path& file, bool compress, int level = -1);
  // Adds a zlib entry whose stream was made already: `packed` inflates to
  // `size` bytes.
  void AddCompressed(std::string_view name, std::int32_t size, std::string_view packed);
  // Adds an entry exactly as given, its data written verbatim at the next
  // offset (filled in) and its name, storage, sizes and extra word unchecked:
  // the way tests build damaged archives.
  void AddRaw(DatEntry entry, std::string_view data);

  const std::vector<DatEntry>& entries() const { return entries_; }

  // Writes the directory and the footer and puts the archive in place.
  void Finish(const DatFooter& footer = {});

 private:
  void CheckRoom(std::string_view name) const;
  std::int32_t NextOffset() const;
  void Compress(std::string_view name, std::int32_t size, int level,
                const std::function<std::size_t(char*, std::size_t)>& read);

  std::filesystem::path archive_;
  std::filesystem::path temporary_;
  std::unique_ptr<DatOutput> output_;
  std::vector<DatEntry> entries_;
};

struct DatPackOptions {
  bool compress = true;  // zlib entries; false: stored
  int level = kDefaultDeflateLevel;
  int jobs = 0;  // threads compressing at once; 0: one per core
};

// Packs every regular file below `folder` (in name order, names relative to
// the folder with backslashes) into `archive`. Files are compressed on
// `jobs` threads, each on its own, and written in name order: the same
// folder and options always give the same archive, whatever the number of
// jobs. Answers the number of entries.
int DatPackFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
                  const DatPackOptions& options);
inline int DatPackFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
                         bool compress) {
  return DatPackFolder(folder, archive, DatPackOptions{compress});
}

// Writes the directory of `header` as a .inf cache file (atomically).
void DatWriteCache(const DatArchive& header, const std::filesystem::path& cache_file);

}  // namespace quorrin
