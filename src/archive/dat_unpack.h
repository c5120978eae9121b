#pragma once
// Unpacking a whole archive into a folder: every entry (or those a wildcard
// picks) under its folder path, backslashes becoming folders.
//
// Where a name may lead is strict: no drive, no root, no "." or ".."
// component, no empty component, no colon (a drive or, on Windows, a data
// stream), no component Windows reserves (below), and no folder on the way
// that is a symbolic link (it could lead out of the target folder). A refused entry is reported and the rest goes
// on. A file already there is kept unless `overwrite`; a symbolic link is
// never written through. Each file is written under a temporary name and
// renamed into place once complete, so a failure leaves nothing half-made.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/dat_directory.h"

namespace quorrin {

// Why Windows would not store a file or folder named `component` as it is
// named, or empty when it would: a device name (CON, PRN, AUX, NUL, COM1 to
// COM9, LPT1 to LPT9, in any letter case, with or without an extension:
// "nul.txt", "aux.dlg"), or a name that ends in a dot or a blank, which
// Windows cuts off ("a.dlg." lands on "a.dlg"). Archives travel to Windows
// users, so these are refused on every system.
std::string DatReservedNameReason(std::string_view component);

// The relative path an entry is unpacked to. Throws IoError "The archive
// entry "NAME" cannot be unpacked: reason" when the name breaks a rule.
std::filesystem::path DatUnpackPath(std::string_view entry_name);

// Whether `name` matches `pattern` without regard to ASCII letter case: `*`
// stands for any run of characters (backslashes too), `?` for one.
bool DatWildcardMatch(std::string_view pattern, std::string_view name);

struct DatUnpackOptions {
  std::string only;  // a wildcard on entry names; empty: every entry
  bool overwrite = false;
  int jobs = 0;  // entries unpacked at once; 0: one per core
  // Asked before each entry: true leaves the entries not begun unwritten
  // (those being written are finished), and the result says it stopped.
  std::function<bool()> stop_requested;
};

struct DatUnpackProgress {
  int entries_done = 0;
  int entries_total = 0;
  std::int64_t bytes_done = 0;  // inflated bytes written
  std::int64_t bytes_total = 0;
};

struct DatUnpackResult {
  int written = 0;
  std::int64_t bytes = 0;
  std::vector<std::string> refused;  // one message per entry not written
  int not_begun = 0;                 // entries left alone because it was asked to stop
};

// Unpacks the entries of `header` (read from the archive file `archive`)
// into `folder`, which is created when missing, on `jobs` threads. The
// refusals come in directory order. `progress` is called on the calling
// thread, a few times a second. Throws IoError only when the archive or the folder cannot be
// used at all.
DatUnpackResult DatUnpack(const DatArchive& header, const std::filesystem::path& archive,
                          const std::filesystem::path& folder, const DatUnpackOptions& options,
                          const std::function<void(const DatUnpackProgress&)>& progress = {});

}  // namespace quorrin
