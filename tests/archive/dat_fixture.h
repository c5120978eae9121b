#pragma once
// What the archive tests share: a temporary working folder, a scripted Ui, a
// fixed clock, a started datlib.log, and small builders of archives.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/dat_library.h"
#include "archive/dat_writer.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin::testing {

inline constexpr LocalTime kLogTime{2026, 12, 16, 9, 5, 3};
inline const std::string kStamp = "2026-12-16 09:05:03 - ";

struct DatContent {
  std::string name;
  std::string bytes;
  bool compress = false;
};

class DatFixture : public ::testing::Test {
 protected:
  DatFixture() : clock_(kLogTime), env_(ui_, clock_, folder_.path()), lib_(env_) {
    lib_.StartLog(folder_.path());
  }

  // Writes an archive into the working folder and answers its full path.
  std::string Pack(const std::string& file, const std::vector<DatContent>& contents) {
    DatWriter writer(folder_.path() / file);
    for (const auto& content : contents) writer.Add(content.name, content.bytes, content.compress);
    writer.Finish();
    return PathText(folder_.path() / file);
  }

  std::string Log() const { return folder_.Read("datlib.log"); }
  // The log without its three header lines.
  std::string LogEntries() const {
    std::string log = Log();
    return log.substr(log.find("\r\n\r\n") + 4);
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(folder_.path() / name); }
  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Every file and folder below the test's folder, as relative paths with
  // forward slashes, sorted.
  std::vector<std::string> AllFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
      names.push_back(entry.path().lexically_relative(folder_.path()).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder_;
  ScriptedUi ui_;
  FixedClock clock_;
  Env env_;
  DatLibrary lib_;
};

// The entries' names in directory order.
inline std::vector<std::string> EntryNames(const DatArchive& header) {
  std::vector<std::string> names;
  for (const auto& entry : header.entries()) names.push_back(entry.name);
  return names;
}

// `bytes` as one zlib stream at zlib's default level.
inline std::string Deflated(const std::string& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
           static_cast<uLong>(bytes.size()));
  packed.resize(size);
  return packed;
}

// Text made of words, so that it compresses the way game files do.
inline std::string SampleText(std::size_t size, unsigned seed = 7) {
  static const char* const kWords[] = {"the ",  "guard ", "asks ",    "for ",    "gold ", "and ",   "a ",
                                       "name ", "\r\n",   "Morvane ", "tavern ", "7 ",    "quest ", "of "};
  std::string text;
  text.reserve(size + 16);
  unsigned state = seed;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    text += kWords[(state >> 16) % (sizeof kWords / sizeof kWords[0])];
  }
  text.resize(size);
  return text;
}

}  // namespace quorrin::testing
