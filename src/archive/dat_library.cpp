/*
 * Loads an archive's directory into a caller's header, writes single entries out as files and
 * later deletes those files. One of the two directory readers fills the header first; extraction
 * looks the entry up there and sets its extracted flag, and the header-based clean-ups start from
 * that flag. Copies are tracked twice under the same normalised full path: record_ carries them
 * over to later runs, while made_here_ holds the finished copies of this object. The clean-up of
 * leftovers walks record_ and needs no header. Before a file is deleted or replaced as a copy,
 * CopyRecord::Unchanged has to accept it.
 */
#include "archive/dat_library.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <vector>

#include "archive/dat_file_io.h"
#include "archive/zlib_codec.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace quorrin {

namespace {

// When this process started; asked once.
std::int64_t ThisProcessStart() {
  // The start time tells this process from a later one that is given the same number, so it is
  // stored with each extracted copy. It cannot change during the run, hence the static.
  static const std::int64_t start = ProcessStartTime(CurrentProcessId());
  return start;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The key under which a copy is remembered.
std::filesystem::path CopyKey(const std::filesystem::path& file) {
  // Works on the text of the path alone, so it also serves files that do not exist yet.
  // "C:\w\..\w\a.wav" and "C:\w\a.wav" give the same key; a lookup with a path that skipped this
  // step could miss its copy.
  std::error_code ignored;
  return std::filesystem::absolute(file, ignored).lexically_normal();
}

bool FileExists(const std::filesystem::path& file) {
  std::error_code ignored;
  // symlink_status looks at a link itself, not at what it points to. A link whose target is
  // missing therefore still counts as a file in the way.
  return std::filesystem::exists(std::filesystem::symlink_status(file, ignored));
}

// The name of a cache file: the archive's name with its extension replaced.
std::string CacheFileName(std::string_view archive_file) {
  std::string name(archive_file);
  auto last_separator = name.find_last_of("\\/");
  auto dot = name.rfind('.');
  // A dot counts as the start of an extension only after the last separator. "speech.dat" becomes
  // "speech.inf", but in "data.v1\speech" the dot at 4 lies before the separator at 7, so nothing
  // is cut and the result is "data.v1\speech.inf".
  if (dot != std::string::npos && (last_separator == std::string::npos || dot > last_separator)) {
    name.erase(dot);
  }
  return name + ".inf";
}

// Copies `length` bytes from the input's current position. A read that
// comes back short means the archive ended early; that is an error, not a
// shorter file.
void CopyBlocks(DatInput& input, DatOutput& output, std::int64_t length, std::string_view entry_name) {
  if (DatCopyBytes(input, output, length) != length) {
    throw IoError("Cannot extract " + Quoted(entry_name) + ": " + Quoted(PathText(input.path())) +
                  " ends before the entry's data does");
  }
}

}  // namespace

// Keeping just the last component means that folders and ".." earlier in the name cannot steer the
// copy out of the working folder: "..\scr\x.scr" is written as "x.scr".
std::string DatSafeFileName(std::string_view entry_name) {
  auto refuse = [entry_name](const char* why) {
    throw IoError("The archive entry " + Quoted(entry_name) + " cannot be extracted: " + why);
  };
  // Catches "C:x.wav" as well as "C:\x.wav". The drive has to be tested on the full name, because
  // taking the last component of "C:\x.wav" would hide it.
  bool has_drive =
      entry_name.size() >= 2 && entry_name[1] == ':' &&
      ((entry_name[0] >= 'A' && entry_name[0] <= 'Z') || (entry_name[0] >= 'a' && entry_name[0] <= 'z'));
  if (has_drive) refuse("its name begins with a drive");
  if (!entry_name.empty() && (entry_name[0] == '\\' || entry_name[0] == '/'))
    refuse("its name begins at a root folder");
  std::string plain = PlainFileName(entry_name);
  if (plain.empty() || plain == "." || plain == "..") refuse("its name does not end in a file name");
  // On Windows a colon inside a file name addresses a named stream of another file, so "a.txt:b"
  // would not create a file of that name.
  if (plain.find(':') != std::string::npos) refuse("its file name holds a colon");
  return plain;
}

DatLibrary::DatLibrary(Env& env) : env_(env), log_(env.clock()) {}

void DatLibrary::StartLog(const std::filesystem::path& folder) {
  // Joining paths with "/" drops the left side when the right one is absolute, so an absolute
  // folder is used unchanged.
  log_.Start(env_.working_folder() / folder / "datlib.log", "MorDATLib");
}

void DatLibrary::Log(std::string_view text) const {
  std::string entry = log_.Now();
  entry += " - ";
  entry += text;
  entry += kCrLf;
  log_.Append(entry);
}

void DatLibrary::ReadDirectory(DatArchive& header, std::string_view path, const DatProgress& progress) {
  Log("DAT_LOAD: Opening database \"" + std::string(path) + "\".. " + std::string(kCrLf));
  std::filesystem::path file = env_.Resolve(path);
  std::int64_t size = DatInput(file).size();  // a clear error for a missing file or a folder
  std::ifstream in(file, std::ios::binary);
  if (!in) throw IoError("Cannot open " + Quoted(PathText(file)));

  // The count is logged once it has passed its checks, before the entries are read.
  bool logged = false;
  // The reader reports progress with 0 before the first entry, so the count is logged even for an
  // empty directory. The flag keeps the later progress calls from logging it again.
  auto log_and_forward = [this, size, &progress, &logged](int read, int total) {
    if (!logged) {
      logged = true;
      Log("DAT_LOAD: Got " + std::to_string(total) + " files." + std::string(kCrLf) +
          "Size: " + std::to_string(size) + " bytes.");
    }
    if (progress) progress(read, total);
  };
  DatDirectory directory = DatReadDirectory(in, size, path, &env_.ui(), log_and_forward);
  // The header is touched only after the whole directory has been read. A throw from
  // DatReadDirectory leaves the caller's old entries, path and footer in place.
  header.Assign(std::move(directory.entries));
  header.path = PathText(file);
  header.footer = directory.footer;
}

void DatLibrary::ReadDirectoryCache(DatArchive& header, std::string_view archive_folder,
                                    std::string_view archive_file) {
  std::string cache_name = CacheFileName(archive_file);
  std::filesystem::path cache = env_.Resolve(cache_name);
  std::int64_t size = DatInput(cache).size();
  std::ifstream in(cache, std::ios::binary);
  if (!in) throw IoError("Cannot open " + Quoted(PathText(cache)));
  std::vector<DatEntry> entries = DatReadCacheEntries(in, size, cache_name);

  std::string archive(archive_folder);
  // The joining separator follows the folder's own style: "a/b" gets "/", while "a\b", a mixed
  // path or one without separators gets "\". A folder that already ends in either one gets none.
  bool slashes = archive.find('/') != std::string::npos && archive.find('\\') == std::string::npos;
  if (archive.empty() || (archive.back() != '\\' && archive.back() != '/')) archive += slashes ? '/' : '\\';
  archive += PlainFileName(archive_file);

  // The sizes are summed in 64 bits because a few large 32-bit sizes would overflow an int. Sum
  // and count are both taken before the entries are moved into the header.
  std::int64_t total = 0;
  for (const auto& entry : entries) total += entry.size;
  int count = static_cast<int>(entries.size());
  header.Assign(std::move(entries));
  header.path = archive;
  Log("Cache_Load: " + cache_name + " " + header.path + std::string(kCrLf) + std::to_string(count) +
      " files cached." + std::string(kCrLf) + std::to_string(total) + " bytes uncompressed.");
}

std::string DatLibrary::ArchiveKey(const DatArchive& header) const {
  return PathText(CopyKey(env_.Resolve(header.path)));
}

// Both sides are compared in the form ExtractEntry stored them: the archive as a normalised full
// path, the entry's name in lower case. A change to how either is built there must be made here
// too.
bool DatLibrary::MadeFrom(const ExtractedCopy& copy, const DatArchive& header, const DatEntry& entry) const {
  return copy.archive == ArchiveKey(header) && copy.entry == AsciiLower(entry.name);
}

// Runs in a fixed order: find and check the entry, check what occupies the target, check the data
// range, record the copy, write it, then complete the record and set the flag. The refusals before
// the recording step leave the target and its record entry as they were.
std::optional<std::filesystem::path> DatLibrary::ExtractEntry(DatArchive& header, std::string_view name) {
  std::optional<int> position = DatFindEntry(header, name);
  if (!position) return std::nullopt;
  const DatEntry& entry = header.entry(*position);
  std::string plain = DatSafeFileName(entry.name);
  if (entry.storage != kDatStored && entry.storage != kDatZlib) {
    throw IoError("The archive entry " + Quoted(entry.name) + " cannot be extracted: its storage value " +
                  std::to_string(entry.storage) + " is neither 1 (stored) nor 2 (zlib)");
  }

  std::filesystem::path target = CopyKey(env_.working_folder() / plain);
  std::optional<ExtractedCopy> earlier = record_.Find(target);
  // A recorded copy may be replaced whichever entry it came from; what counts is that nobody has
  // changed it since. A recorded but changed file is treated like a stranger's.
  const bool ours = earlier && CopyRecord::Unchanged(*earlier);
  if (!ours && FileExists(target)) {
    throw CopyInTheWayError(
        "Cannot extract " + Quoted(entry.name) + ": " + Quoted(PathText(target)) +
            " exists already and is not an unchanged copy made by this program; it was left as it is",
        target);
  }
  auto mode = ours ? DatOutput::Mode::kReplace : DatOutput::Mode::kCreateNew;

  DatInput archive(env_.Resolve(header.path));
  std::int64_t length = entry.StoredLength();
  // The end is computed in 64 bits, so a large offset plus a large length cannot wrap round and
  // pass. In an archive of 1,000 bytes, offset 900 with length 100 ends exactly at 1,000 and is
  // accepted; length 101 is refused.
  if (entry.offset < 0 || length < 0 || entry.offset + length > archive.size()) {
    throw IoError("Cannot extract " + Quoted(entry.name) + ": its data (" + std::to_string(length) +
                  " bytes at offset " + std::to_string(entry.offset) + ") lies outside " +
                  Quoted(PathText(archive.path())) + " of " + std::to_string(archive.size()) + " bytes");
  }
  archive.Seek(entry.offset);

  // Recorded before a byte is written: a run killed halfway leaves only
  // files the next run knows as its own.
  ExtractedCopy copy{target, ArchiveKey(header), AsciiLower(entry.name), CurrentProcessId()};
  copy.process_start = ThisProcessStart();
  std::filesystem::path packed = target;
  // Appended to the full name, not swapped for the extension: "voice.wav" goes through
  // "voice.wav.zlib".
  packed += ".zlib";
  if (entry.storage == kDatZlib && FileExists(packed)) {
    std::optional<ExtractedCopy> left = record_.Find(packed);
    if (!left || !CopyRecord::Unchanged(*left)) {
      throw CopyInTheWayError("Cannot extract " + Quoted(entry.name) + ": " + Quoted(PathText(packed)) +
                                  " exists already and is not a file this program made; it was left as it is",
                              packed);
    }
    std::error_code ignored;
    std::filesystem::remove(packed, ignored);  // a run killed while inflating left it
  }
  record_.Put(copy);
  // A zlib entry has two files on disk for a while, so the intermediate gets its own line in the
  // record. Without it, a killed run's intermediate would block the next extraction as an unknown
  // file.
  if (entry.storage == kDatZlib) {
    ExtractedCopy packed_copy = copy;
    packed_copy.path = packed;
    record_.Put(packed_copy);
  }
  try {
    if (entry.storage == kDatStored) {
      DatOutput output(target, mode);
      CopyBlocks(archive, output, length, entry.name);
      output.Commit();
    } else {
      {
        // The inner block ends the writer's life before the same file is opened for reading below.
        DatOutput intermediate(packed, DatOutput::Mode::kCreateNew);
        CopyBlocks(archive, intermediate, length, entry.name);
        intermediate.Commit();
      }
      try {
        DatInput packed_input(packed);
        DatOutput output(target, mode);
        // The stated size is the limit for the output: with a size of 500, the stream is refused
        // once it passes 500 bytes. A negative size counts as 0.
        InflateStream(packed_input, output, std::max<std::int64_t>(entry.size, 0));
        output.Commit();
      } catch (...) {
        // Unwinding has already destroyed the reader and the writer here, so the intermediate is
        // no longer held open by them; Windows may refuse to delete an open file. The rethrow lets
        // the outer handler take both files out of the record.
        std::error_code ignored;
        std::filesystem::remove(packed, ignored);
        throw;
      }
      std::error_code ignored;
      std::filesystem::remove(packed, ignored);
      record_.Remove(packed);
    }
  } catch (...) {
    // Nothing is left of the copy (an earlier copy it was replacing is gone too).
    made_here_.erase(target);
    record_.Remove(target);
    if (entry.storage == kDatZlib) record_.Remove(packed);
    throw;
  }
  // The entry recorded earlier was made before the file had its contents. It is completed now that
  // writing is over, and the result goes to both record_ and made_here_ so that later Unchanged
  // checks compare against the same data. If it cannot be completed, the first form is kept.
  const ExtractedCopy written = CopyRecord::Completed(copy).value_or(copy);
  record_.Put(written);
  header.SetExtracted(*position, true);
  made_here_[target] = written;
  return target;
}

void DatLibrary::InflateFile(std::string_view source, std::string_view target) {
  std::filesystem::path source_file = env_.Resolve(source);
  {
    DatInput input(source_file);  // opened first: a missing source must not empty the target
    DatOutput output(env_.Resolve(target), DatOutput::Mode::kReplace);
    InflateStream(input, output);
    output.Commit();
  }
  // Input and output have gone out of scope by now, so the source can be deleted. A source that
  // has vanished meanwhile is no error; if deletion fails, the exception leaves the finished
  // target in place.
  std::error_code error;
  std::filesystem::remove(source_file, error);
  if (error) throw IoError("Cannot delete " + Quoted(PathText(source_file)) + ": " + error.message());
}

int DatLibrary::CleanCopies(DatArchive& header, const std::string& folder_text,
                            const std::vector<CopyToClean>& copies) {
  std::string report = "Cleaning temp files in " + folder_text + " extracted from " + header.path + "... " +
                       std::string(kCrLf);
  int removed = 0;
  for (const CopyToClean& item : copies) {
    const DatEntry& entry = header.entry(item.position);
    const auto made = made_here_.find(item.file);
    // Two entries can share a plain name: after "a\x.wav" and then "b\x.wav" are extracted, both
    // are flagged but made_here_ holds the second for x.wav. This test makes the first report
    // Not_Extracted_Here instead of deleting the other's copy.
    const bool from_this_entry = made != made_here_.end() && MadeFrom(made->second, header, entry);
    const bool exists = FileExists(item.file);
    if (exists && from_this_entry && CopyRecord::Unchanged(made->second)) {
      std::error_code error;
      // When nothing was deleted, the loop moves on before the copy is forgotten. It stays in
      // record_, where a later run's clean-up can find it.
      if (!std::filesystem::remove(item.file, error)) continue;
      report += entry.name + std::string(kCrLf);
      ++removed;
    } else {
      // Gone already, someone else's file of the same name, or a copy
      // changed since: nothing is deleted.
      report += (exists ? "Not_Extracted_Here: " : "File_Not_Found: ") + PlainFileName(entry.name) +
                std::string(kCrLf);
    }
    // Forgotten whether the copy was deleted, was already gone or had been changed. A changed file
    // thus belongs to the user from here on.
    if (from_this_entry) {
      record_.Remove(item.file);
      made_here_.erase(made);
    }
  }
  report += removed == 0 ? std::string("No files cleaned.")
                         : "Clean up complete: " + std::to_string(removed) + " temp files removed.";
  Log(report);
  return removed;
}

int DatLibrary::DeleteExtractedCopies(DatArchive& header, std::string_view folder) {
  std::filesystem::path directory = env_.Resolve(folder);
  std::vector<CopyToClean> copies;
  for (int i = 0; i < header.count(); ++i) {
    const DatEntry& entry = header.entry(i);
    if (!entry.extracted) continue;
    // Built the same way as the target in ExtractEntry, since CleanCopies looks the path up in
    // made_here_ by exact key.
    copies.push_back({i, CopyKey(directory / PlainFileName(entry.name))});
    header.SetExtracted(i, false);
  }
  return CleanCopies(header, std::string(folder), copies);
}

int DatLibrary::DeleteExtractedCopies(DatArchive& header) {
  // The copies of each extracted entry, by the folder they were written to.
  std::map<std::filesystem::path, std::vector<CopyToClean>> by_folder;
  for (int i = 0; i < header.count(); ++i) {
    const DatEntry& entry = header.entry(i);
    if (!entry.extracted) continue;
    bool found = false;
    // One entry can have several copies if the working folder changed between extractions: one
    // made in A and one in B give two groups and two reports. The copies are gathered first
    // because CleanCopies erases from made_here_, which would disturb this loop.
    for (const auto& [file, copy] : made_here_) {
      if (!MadeFrom(copy, header, entry)) continue;
      by_folder[file.parent_path()].push_back({i, file});
      found = true;
    }
    if (!found) {
      // Deleted or replaced since: reported where a copy would be now.
      by_folder[CopyKey(env_.working_folder())].push_back(
          {i, CopyKey(env_.working_folder() / PlainFileName(entry.name))});
    }
    header.SetExtracted(i, false);
  }
  // With no entry flagged, an empty list is still passed on, so that the log shows a "No files
  // cleaned." report.
  if (by_folder.empty()) return CleanCopies(header, PathText(env_.working_folder()) + "\\", {});
  int removed = 0;
  for (const auto& [folder, copies] : by_folder)
    removed += CleanCopies(header, PathText(folder) + "\\", copies);
  return removed;
}

void DatLibrary::UseCopyRecord(const std::filesystem::path& file) { record_.Attach(CopyKey(file)); }

int DatLibrary::DeleteLeftoverCopies() {
  const long me = CurrentProcessId();
  std::string report = "Cleaning temp files left behind by an earlier run... " + std::string(kCrLf);
  int removed = 0;
  bool any = false;
  for (const ExtractedCopy& copy : record_.Copies()) {
    // A run still going keeps its copies; this process's number on a line
    // is an earlier run's that happened to get the same number, and so is
    // a running process's whose start differs from the one recorded.
    if (copy.process_id != me && ProcessIsRunning(copy.process_id, copy.process_start)) continue;
    // Copies made in this run carry this process's number and so pass the test above. They are
    // still in use and must be skipped here.
    if (made_here_.contains(copy.path)) continue;
    // Set only for a copy that is really dealt with. If the rest all belong to running processes
    // or to this run, nothing is logged.
    any = true;
    if (!FileExists(copy.path)) {
      report += "File_Not_Found: " + PathText(copy.path) + std::string(kCrLf);
    } else if (CopyRecord::Unchanged(copy)) {
      std::error_code error;
      if (std::filesystem::remove(copy.path, error)) {
        report += PathText(copy.path) + std::string(kCrLf);
        ++removed;
      } else {
        report += "Not_Deleted: " + PathText(copy.path) + " (" + error.message() + ")" + std::string(kCrLf);
        continue;  // stays in the record for the next start
      }
    } else {
      report += "Changed_Since_Extracted: " + PathText(copy.path) + " (kept)" + std::string(kCrLf);
    }
    // Reached for copies that are missing, deleted or changed. Dropping a changed one means that
    // later starts neither report it again nor touch it.
    record_.Remove(copy.path);
  }
  if (!any) return 0;
  report += removed == 0 ? std::string("No files cleaned.")
                         : "Clean up complete: " + std::to_string(removed) + " temp files removed.";
  Log(report);
  return removed;
}

}  // namespace quorrin
