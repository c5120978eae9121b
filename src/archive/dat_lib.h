#pragma once
// The archive library: reads DAT directories (from the archive or from its
// .inf cache), copies single entries out into the working folder, and deletes
// those copies again. It keeps the event log datlib.log.
//
// One DatLib lives for the whole run; the headers it fills belong to their
// callers (the session keeps SpeechArchive and DatArchive). Names of files
// and folders are written as the program writes them ("..\scr\x.scr") and
// resolve against the Env's working folder; the process's own current folder
// is never used or changed.
//
// Copies: an entry is written into the working folder under the last
// component of its name. A file of that name already there is never
// replaced unless this DatLib made it from the same entry of the same archive
// (so the speech playback can extract one sample again and again); anything
// else is refused with an IoError and the file stays as it was. The clean-up
// deletes only copies this DatLib made. A failed extraction leaves neither the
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

#include "archive/dat_directory.h"
#include "archive/dat_format.h"
#include "platform/env.h"
#include "platform/event_log.h"

namespace quorrin {

// Raw copies move data in blocks of this size (inflation uses larger ones).
inline constexpr std::size_t kDatBlockBytes = 8192;

class DatLib {
 public:
  explicit DatLib(Env& env);

  // Creates `folder`/datlib.log afresh with its "MorDATLib" header and
  // remembers it; a relative folder is taken from the working folder.
  void DatLogStart(const std::filesystem::path& folder);
  // Appends one entry: date and time, " - ", `text`, a line end. Nothing
  // happens before DatLogStart.
  void DatLogWrite(std::string_view text) const;
  const EventLog& log() const { return log_; }

  // Reads the directory of the archive `path` into `header`, letting the
  // Ui's pending events run once per entry. `progress`, when given, follows
  // the read (see DatProgress).
  void DatOpenArchive(datfileheader& header, std::string_view path, const DatProgress& progress = {});

  // Fills `header` from the cache file of `archive_file` (its name with the
  // extension ".inf"; a name without a folder means the working folder).
  // The header's archive becomes `archive_folder` + "\" + the archive's
  // plain name; its footer words are left as they were.
  void DatLoadCache(datfileheader& header, std::string_view archive_folder, std::string_view archive_file);

  // Copies the entry `name` into the working folder under its plain file
  // name, inflating a zlib entry through the intermediate plain name +
  // ".zlib". Answers the file written, or nullopt (and writes nothing) when
  // the directory has no such entry. A zlib entry that inflates to more
  // bytes than its `size` states is refused with an IoError once it passes
  // that size, and nothing is left behind.
  std::optional<std::filesystem::path> DatExtractFile(datfileheader& header, std::string_view name);

  // Inflates the zlib stream in `source` into `target` (replacing it), then
  // deletes `source`. On failure `target` is removed and `source` kept.
  void DatInflateFile(std::string_view source, std::string_view target);

  // Deletes from `folder` the copies this DatLib made from the header's
  // archive, clears every entry's extracted flag and logs a report. Answers
  // the number of files deleted.
  int DatCleanTempFiles(datfileheader& header, std::string_view folder);

 private:
  // Who made a copy: the archive's full path and the entry's lower-cased name.
  std::string CopyOwner(const datfileheader& header, const datfilerec& entry) const;

  Env& env_;
  EventLog log_;
  // The copies this DatLib wrote and has not deleted, by full path.
  std::map<std::filesystem::path, std::string> copies_;
};

// The file name an entry is extracted under: the last component after either
// separator. Throws IoError for a name with a drive or a root, and for one
// whose last component is empty, ".", ".." or holds a colon.
std::string DatSafeFileName(std::string_view entry_name);

}  // namespace quorrin
