#pragma once
// A small reader and writer of Windows-style ini files ("[Section]",
// "Key=Value"). Section and key names match without regard to case, as on
// Windows; values are kept as written. Saving goes through a temporary file.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorrin {

class IniFile {
 public:
  // A missing file gives an empty IniFile. Throws IoError when the file
  // exists but cannot be read.
  static IniFile Load(const std::filesystem::path& file);
  static IniFile Parse(std::string_view text);

  std::string Read(std::string_view section, std::string_view key, std::string_view fallback) const;
  bool Has(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;
  void Write(std::string_view section, std::string_view key, std::string_view value);

  std::string Text() const;  // CR LF line ends
  // Throws IoError; the file on disk is either the old or the new one.
  void Save(const std::filesystem::path& file) const;

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Entry* Find(std::string_view section, std::string_view key) const;

  std::vector<Section> sections_;
};

}  // namespace quorrin
