/*
 * Parses ini text into ordered sections and entries, answers lookups, takes changes in memory and
 * writes the result out. Order is kept, but comments, blank lines, lines without an equals sign
 * and entries before the first header are not stored, so loading and saving a file drops them.
 * Nothing reaches the disk until Save.
 */
#include "platform/ini_file.h"

#include "platform/event_log.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace quorrin {

namespace {

// Including the carriage return matters because Parse splits at LF only, leaving the CR of a CR LF
// on the line.
std::string_view Trim(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) { return AsciiLower(a) == AsciiLower(b); }

}  // namespace

IniFile IniFile::Load(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return IniFile{};
  return Parse(ReadWholeFile(file));
}

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  Section* current = nullptr;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    std::string_view line =
        Trim(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    pos = end == std::string_view::npos ? text.size() : end + 1;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    // A line passing both tests has at least two characters, so size() - 2 below cannot wrap
    // around; "[]" gives an empty name.
    if (line.front() == '[' && line.back() == ']') {
      ini.sections_.push_back({std::string(Trim(line.substr(1, line.size() - 2))), {}});
      // Adding a section may move the vector's elements, so the pointer is taken anew after each
      // push_back.
      current = &ini.sections_.back();
      continue;
    }
    // The first equals sign divides the line: "Path=a=b" gives key "Path" and value "a=b".
    auto equals = line.find('=');
    if (equals == std::string_view::npos || current == nullptr) continue;
    std::string key(Trim(line.substr(0, equals)));
    std::string value(Trim(line.substr(equals + 1)));
    bool replaced = false;
    // A repeated key keeps its first place and spelling but takes the later value: "Volume=1" then
    // "volume=5" leaves "Volume=5".
    for (auto& entry : current->entries) {
      if (SameName(entry.key, key)) {
        entry.value = value;
        replaced = true;
      }
    }
    if (!replaced) current->entries.push_back({key, value});
  }
  return ini;
}

const IniFile::Entry* IniFile::Find(std::string_view section, std::string_view key) const {
  for (const auto& s : sections_) {
    if (!SameName(s.name, section)) continue;
    for (const auto& entry : s.entries) {
      if (SameName(entry.key, key)) return &entry;
    }
  }
  return nullptr;
}

bool IniFile::Has(std::string_view section, std::string_view key) const {
  return Find(section, key) != nullptr;
}

bool IniFile::HasSection(std::string_view section) const {
  for (const auto& s : sections_) {
    if (SameName(s.name, section)) return true;
  }
  return false;
}

std::string IniFile::Read(std::string_view section, std::string_view key, std::string_view fallback) const {
  const Entry* entry = Find(section, key);
  // The fallback stands in only for a missing entry; a key written as "Key=" reads as an empty
  // string.
  return entry != nullptr ? entry->value : std::string(fallback);
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  Section* target = nullptr;
  for (auto& s : sections_) {
    if (SameName(s.name, section)) target = &s;
  }
  if (target == nullptr) {
    sections_.push_back({std::string(section), {}});
    target = &sections_.back();
  }
  for (auto& entry : target->entries) {
    if (SameName(entry.key, key)) {
      // The stored spelling of the key stays; only the value changes.
      entry.value = std::string(value);
      return;
    }
  }
  target->entries.push_back({std::string(key), std::string(value)});
}

std::string IniFile::Text() const {
  std::string text;
  for (const auto& s : sections_) {
    // Puts an empty line between sections, with none before the first.
    if (!text.empty()) text += kCrLf;
    text += "[" + s.name + "]";
    text += kCrLf;
    for (const auto& entry : s.entries) {
      text += entry.key + "=" + entry.value;
      text += kCrLf;
    }
  }
  return text;
}

void IniFile::Save(const std::filesystem::path& file) const { WriteFileAtomically(file, Text()); }

}  // namespace quorrin
