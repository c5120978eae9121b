#pragma once
// The archive library: reads DAT directories (from the archive or from its
// .inf cache), copies single entries out into the working folder, and deletes
// those copies again. It keeps the event log datlib.log.
//
// One DatLibrary lives for the whole run; the headers it fills belong to their
// callers (the session keeps speech_archive() and dat_archive()). Names of files
// and folders are written as the program writes them ("..\scr\x.scr") and
// resolve against the Env's working folder; the process's own current folder
// is never used or changed.
//
// Copies: an entry is written into the working folder under the last
// component of its name. A file of that name already there is replaced only
// when it is an unchanged copy the program made (in this run or an earlier
// one, from any archive: see CopyRecord), so the speech playback can extract
// one sample again and again; anything else is refused with a
// CopyInTheWayError and the file stays as it was. The clean-ups delete only
// unchanged copies the program made. A failed extraction leaves neither the
// target nor the ".zlib" intermediate behind.
//
// Every failure is an exception: IoError for files that are missing, damaged
// or unsafe, LimitError for directories that would overrun the entry table or
// the name buffer. A header that fails to load keeps what it held before.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "archive/copy_record.h"
#include "archive/dat_directory.h"
#include "archive/dat_format.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/event_log.h"

namespace quorrin {

// The record of extracted copies, in the program folder.
inline constexpr const char* kCopyRecordFileName = "extracted_copies.lst";

// An extraction whose target name is taken by a file the program did not
// make (the user's own). The file is left as it is.
class CopyInTheWayError : public IoError {
 public:
  CopyInTheWayError(const std::string& message, std::filesystem::path file)
      : IoError(message), file_(std::move(file)) {}
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

class DatLibrary {
 public:
  explicit DatLibrary(Env& env);

  // Creates `folder`/datlib.log afresh with its "MorDATLib" header and
  // remembers it; a relative folder is taken from the working folder.
  void StartLog(const std::filesystem::path& folder);
  // Appends one entry: date and time, " - ", `text`, a line end. Nothing
  // happens before StartLog.
  void Log(std::string_view text) const;
  const EventLog& log() const { return log_; }

  // Reads the directory of the archive `path` into `header`, letting the
  // Ui's pending events run once per entry. `progress`, when given, follows
  // the read (see DatProgress).
  void ReadDirectory(DatArchive& header, std::string_view path, const DatProgress& progress = {});

  // Fills `header` from the cache file of `archive_file` (its name with the
  // extension ".inf"; a name without a folder means the working folder).
  // The header's archive becomes `archive_folder` + "\" + the archive's
  // plain name; its footer words are left as they were.
  void ReadDirectoryCache(DatArchive& header, std::string_view archive_folder, std::string_view archive_file);

  // Copies the entry `name` into the working folder under its plain file
  // name, inflating a zlib entry through the intermediate plain name +
  // ".zlib". Answers the file written, or nullopt (and writes nothing) when
  // the directory has no such entry. A zlib entry that inflates to more
  // bytes than its `size` states is refused with an IoError once it passes
  // that size, and nothing is left behind.
  std::optional<std::filesystem::path> ExtractEntry(DatArchive& header, std::string_view name);

  // Inflates the zlib stream in `source` into `target` (replacing it), then
  // deletes `source`. On failure `target` is removed and `source` kept.
  void InflateFile(std::string_view source, std::string_view target);

  // Deletes from `folder` the copies this DatLibrary made from the header's
  // archive, clears every entry's extracted flag and logs a report. Answers
  // the number of files deleted.
  int DeleteExtractedCopies(DatArchive& header, std::string_view folder);
  // The same for every folder this DatLibrary extracted the header's entries
  // to, whatever the working folder is now: one report per folder (one for
  // the working folder when nothing was extracted).
  int DeleteExtractedCopies(DatArchive& header);

  // Keeps the record of extracted copies in `file` (normally the program
  // folder's kCopyRecordFileName) from now on.
  void UseCopyRecord(const std::filesystem::path& file);
  // Deletes the copies that earlier runs recorded and left behind (they
  // were ended before their clean-up), as long as they are unchanged, and
  // logs what it did when there was any. Answers the number deleted.
  int DeleteLeftoverCopies();

 private:
  struct CopyToClean {
    int position;  // the entry's position in the header, or -1
    std::filesystem::path file;
  };
  int CleanCopies(DatArchive& header, const std::string& folder_text, const std::vector<CopyToClean>& copies);
  // Whether `copy` was made from that entry of that header's archive.
  bool MadeFrom(const ExtractedCopy& copy, const DatArchive& header, const DatEntry& entry) const;
  std::string ArchiveKey(const DatArchive& header) const;

  Env& env_;
  EventLog log_;
  CopyRecord record_;
  // The copies this DatLibrary wrote and has not deleted, as recorded when their
  // writing completed: the clean-ups need no look into the record file.
  std::map<std::filesystem::path, ExtractedCopy> made_here_;
};

// The file name an entry is extracted under: the last component after either
// separator. Throws IoError for a name with a drive or a root, and for one
// whose last component is empty, ".", ".." or holds a colon.
std::string DatSafeFileName(std::string_view entry_name);

}  // namespace quorrin
