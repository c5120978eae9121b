#pragma once
// The record of the copies the program has extracted from archives and not
// deleted yet. It lives in a small file in the program folder, so that a
// copy left behind by a run that was killed is still known as the program's
// own: the next extraction may replace it and the next start deletes it. A
// file the user made is never in the record, so it is never replaced and
// never deleted.
//
// A copy counts as unchanged while its file has the size and the last write
// time recorded when its writing completed; a file changed since then is no
// longer treated as a copy. A copy is recorded before its writing starts
// (marked as being written), so even a run killed halfway leaves no unknown
// file.
//
// Every change reads the file again, changes it and writes it back
// atomically while holding a lock (the file's name with ".lock" added, which
// stays), so two programs sharing a program folder keep each other's lines.
// Without a file (Attach never called) the record lives in memory only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorrin {

struct ExtractedCopy {
  std::filesystem::path path;  // absolute and normalised
  std::string archive;         // the archive it came from, as a full path
  std::string entry;           // the entry's name, lower-cased
  long process_id = 0;         // the run that made it
  bool complete = false;       // false while it is being written
  std::int64_t size = 0;       // when complete: its size in bytes
  std::int64_t modified = 0;   // when complete: its last write time, in the file clock's ticks
  // When the run that made it started (ProcessStartTime), so that another
  // program that later gets the same process number does not count as that
  // run; 0 when unknown (a record written before this was kept).
  std::int64_t process_start = 0;

  bool operator==(const ExtractedCopy&) const = default;
};

class CopyRecord {
 public:
  // Keeps the record in `file` from now on and reads what it lists. A file
  // that is missing is an empty record; lines that cannot be read are
  // dropped.
  void Attach(std::filesystem::path file);
  const std::filesystem::path& file() const { return file_; }

  std::optional<ExtractedCopy> Find(const std::filesystem::path& path);
  std::vector<ExtractedCopy> Copies();
  // Adds the copy, or replaces the one with the same path. Throws IoError
  // when the record cannot be written.
  void Put(const ExtractedCopy& copy);
  void Remove(const std::filesystem::path& path);

  // The file of `copy` as it is now, completed: its size and write time.
  // nullopt when there is no such file.
  static std::optional<ExtractedCopy> Completed(ExtractedCopy copy);
  // Whether the file at copy.path is still the copy that was recorded.
  static bool Unchanged(const ExtractedCopy& copy);

  // The record's text and the reading of it.
  static std::string Serialize(const std::vector<ExtractedCopy>& copies);
  static std::vector<ExtractedCopy> Parse(const std::string& text);

 private:
  void Reload();
  void Save();

  std::filesystem::path LockFile() const;

  std::filesystem::path file_;
  std::vector<ExtractedCopy> copies_;
};

}  // namespace quorrin
