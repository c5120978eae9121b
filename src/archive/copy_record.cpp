/*
 * Keeps a list of extracted files as tab-separated text, one record per line. Put and Remove take
 * the lock, reload the list, edit it in memory and save it whole, so an edit applies to what is on
 * disk and not to an older reading. Find and Copies reload without the lock. Completed and
 * Unchanged look only at the file a record points to and touch neither the list nor its file.
 */
#include "archive/copy_record.h"

#include <algorithm>
#include <charconv>

#include "platform/errors.h"
#include "platform/file_lock.h"
#include "platform/files.h"

namespace quorrin {

namespace {

// The leading '#' makes Parse skip this line. A record starts with a process number, so it is
// never mistaken for a heading.
constexpr std::string_view kHeading =
    "# Files Quorrin extracted from archives and has not deleted yet. Quorrin keeps this list itself.";
// ParseLine accepts exactly these two words, so changing one would drop the records already on
// disk that use it.
constexpr std::string_view kWriting = "writing";
constexpr std::string_view kDone = "done";

// Fields are separated by tabs and records by line ends; either may occur in
// a path on some systems, so both are escaped along with the backslash.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        // Without the doubling, the path C:\temp would be read back with a tab in it, because
        // Unescaped turns \t into one.
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps on to the character after the backslash; a backslash that ends the text has none and
    // makes the field invalid.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        // An unknown escape rejects the field, and ParseLine then drops the whole line rather than
        // keep a path that may be wrong.
        return std::nullopt;
    }
  }
  return out;
}

template <typename Number>
std::optional<Number> Parsed(std::string_view text) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so "12x" parses as 12 with `end`
  // short of the text; comparing `end` refuses it. Empty text and numbers out of range come back
  // as errors.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Empty fields are kept, so n tabs give n + 1 fields: "a", tab, tab, "b" gives three. The views
// point into `line` and are valid only as long as its text.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::optional<ExtractedCopy> ParseLine(std::string_view line) {
  // process, process start, state, size, modified, archive, entry, path;
  // lines written before the process start was kept lack it.
  std::vector<std::string_view> fields = Fields(line);
  if (fields.size() != 7 && fields.size() != 8) return std::nullopt;
  ExtractedCopy copy;
  if (fields.size() == 8) {
    auto start = Parsed<std::int64_t>(fields[1]);
    if (!start) return std::nullopt;
    copy.process_start = *start;
    // With the process start taken out, both layouts have the same positions below: 0 process, 1
    // state, 2 size, 3 modified, 4 to 6 the escaped texts.
    fields.erase(fields.begin() + 1);
  }
  auto process = Parsed<long>(fields[0]);
  auto size = Parsed<std::int64_t>(fields[2]);
  auto modified = Parsed<std::int64_t>(fields[3]);
  auto archive = Unescaped(fields[4]);
  auto entry = Unescaped(fields[5]);
  auto path = Unescaped(fields[6]);
  // The archive and entry may be empty, but a record without a path names no file and is dropped.
  if (!process || !size || !modified || !archive || !entry || !path || path->empty()) return std::nullopt;
  if (fields[1] != kWriting && fields[1] != kDone) return std::nullopt;
  copy.process_id = *process;
  copy.complete = fields[1] == kDone;
  copy.size = *size;
  copy.modified = *modified;
  copy.archive = *archive;
  copy.entry = *entry;
  // A path built from a u8string is read as UTF-8 on every system, which matches the u8string() in
  // Serialize; a plain string would be taken in the system's own encoding.
  copy.path = std::filesystem::path(std::u8string(path->begin(), path->end()));
  return copy;
}

}  // namespace

std::string CopyRecord::Serialize(const std::vector<ExtractedCopy>& copies) {
  std::string text(kHeading);
  text += '\n';
  for (const ExtractedCopy& copy : copies) {
    const std::u8string path = copy.path.u8string();
    // The process start is written even when it is 0, so a seven-field line that was read becomes
    // an eight-field one at the next save.
    text += std::to_string(copy.process_id) + '\t' + std::to_string(copy.process_start) + '\t' +
            std::string(copy.complete ? kDone : kWriting) + '\t' +
            std::to_string(copy.size) + '\t' + std::to_string(copy.modified) + '\t' + Escaped(copy.archive) +
            '\t' + Escaped(copy.entry) + '\t' + Escaped(std::string(path.begin(), path.end())) + '\n';
  }
  return text;
}

std::vector<ExtractedCopy> CopyRecord::Parse(const std::string& text) {
  std::vector<ExtractedCopy> copies;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a line end is still read; `start` then moves past the text and ends the
    // loop.
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    // Accepts a file saved with CRLF line ends. A carriage return that belongs to a path is stored
    // escaped, so this never cuts one off.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() != '#') {
      if (auto copy = ParseLine(line)) copies.push_back(std::move(*copy));
    }
    start = end + 1;
  }
  return copies;
}

std::filesystem::path CopyRecord::LockFile() const {
  std::filesystem::path lock = file_;
  lock += ".lock";
  return lock;
}

void CopyRecord::Attach(std::filesystem::path file) {
  file_ = std::move(file);
  Reload();
}

void CopyRecord::Reload() {
  // Without a file, copies_ is the record itself and must not be cleared.
  if (file_.empty()) return;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file_, error)) {
    copies_.clear();
    return;
  }
  try {
    copies_ = Parse(ReadWholeFile(file_));
  } catch (const IoError&) {
    // Unreadable now: go on with what was read last.
  }
}

void CopyRecord::Save() {
  if (file_.empty()) return;
  // An empty list is stored as no file at all, which Reload reads back as empty.
  if (copies_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
    return;
  }
  WriteFileAtomically(file_, Serialize(copies_));
}

std::optional<ExtractedCopy> CopyRecord::Find(const std::filesystem::path& path) {
  // Reading needs no lock: the file is only ever replaced whole.
  Reload();
  // Paths are compared as written, without asking the file system, so `path` has to be in the same
  // absolute, normalised form as the recorded one.
  auto found =
      std::find_if(copies_.begin(), copies_.end(), [&](const auto& copy) { return copy.path == path; });
  if (found == copies_.end()) return std::nullopt;
  return *found;
}

std::vector<ExtractedCopy> CopyRecord::Copies() {
  Reload();
  return copies_;
}

void CopyRecord::Put(const ExtractedCopy& copy) {
  // Declared at function level so that it is held across the reload, the edit and the save. Were
  // it taken only for the save, a record another program added after the reload would be
  // overwritten.
  std::optional<FileLock> lock;
  if (!file_.empty()) lock.emplace(LockFile());
  Reload();
  auto found =
      std::find_if(copies_.begin(), copies_.end(), [&](const auto& kept) { return kept.path == copy.path; });
  if (found == copies_.end()) {
    copies_.push_back(copy);
  } else {
    *found = copy;
  }
  Save();
}

void CopyRecord::Remove(const std::filesystem::path& path) {
  std::optional<FileLock> lock;
  if (!file_.empty()) lock.emplace(LockFile());
  Reload();
  auto kept =
      std::remove_if(copies_.begin(), copies_.end(), [&](const auto& copy) { return copy.path == path; });
  // Nothing matched, so the file is left as it is.
  if (kept == copies_.end()) return;
  copies_.erase(kept, copies_.end());
  Save();
}

std::optional<ExtractedCopy> CopyRecord::Completed(ExtractedCopy copy) {
  std::error_code error;
  // symlink_status does not follow links, so a symbolic link put in the copy's place gives
  // nullopt, as a folder or a missing file does.
  const auto status = std::filesystem::symlink_status(copy.path, error);
  if (error || !std::filesystem::is_regular_file(status)) return std::nullopt;
  const auto size = std::filesystem::file_size(copy.path, error);
  if (error) return std::nullopt;
  const auto modified = std::filesystem::last_write_time(copy.path, error);
  if (error) return std::nullopt;
  copy.complete = true;
  copy.size = static_cast<std::int64_t>(size);
  copy.modified = static_cast<std::int64_t>(modified.time_since_epoch().count());
  return copy;
}

bool CopyRecord::Unchanged(const ExtractedCopy& copy) {
  // Completed works on its own copy of the record, so the recorded size and time are still there
  // to compare with.
  std::optional<ExtractedCopy> now = Completed(copy);
  if (!now) return false;
  // A copy whose writing never completed is the program's own whatever it holds.
  if (!copy.complete) return true;
  // Both must match: with 100 bytes and time 5000 recorded, a file of 100 bytes and time 5001
  // counts as changed.
  return now->size == copy.size && now->modified == copy.modified;
}

}  // namespace quorrin
