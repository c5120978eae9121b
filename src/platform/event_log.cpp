/*
 * Writes the log header, then appends entries to the file that Start remembered.
 */
#include "platform/event_log.h"

#include "platform/files.h"

namespace quorrin {

void EventLog::Start(const std::filesystem::path& file, std::string_view library_name) {
  std::string header(library_name);
  header += " event log - Started on ";
  header += Now();
  header += kCrLf;
  header += std::string(59, '-');
  header += kCrLf;
  header += kCrLf;
  WriteFile(file, header);
  // Set last, so a failed WriteFile leaves an unstarted log unstarted.
  path_ = file;
}

void EventLog::Append(std::string_view text) const {
  if (!started()) return;
  AppendToFile(path_, text);
}

}  // namespace quorrin
