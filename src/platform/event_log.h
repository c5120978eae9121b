#pragma once
// The event log writer that the dialogue, script and archive logs share.
//
// Start() creates or empties the file and writes the header: the library's
// name, " event log - Started on ", the date and time; a line of 59 hyphens;
// an empty line. Each Append() opens the file, appends the text as given and
// closes it again, so the log is complete on disk whatever happens next.
// Entries compose their own layout from Now(); line ends are CR LF.
// A log that was never started keeps nothing.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace quorrin {

inline constexpr std::string_view kCrLf = "\r\n";

class EventLog {
 public:
  explicit EventLog(const Clock& clock) : clock_(&clock) {}

  // Throws IoError when the file cannot be created.
  void Start(const std::filesystem::path& file, std::string_view library_name);
  // Throws IoError when the file cannot be written.
  void Append(std::string_view text) const;

  std::string Now() const { return FormatDateTime(clock_->Now()); }
  const std::filesystem::path& path() const { return path_; }
  bool started() const { return !path_.empty(); }

 private:
  const Clock* clock_;
  std::filesystem::path path_;
};

}  // namespace quorrin
