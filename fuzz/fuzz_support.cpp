/*
 * Gives a fuzz run a private temporary folder, scripted answers to dialogs and a way to stop on a
 * broken property. A target takes the one World and calls Begin() before it writes its input,
 * because Begin() deletes what the folder holds. The answer counters restart there too, so an
 * input's result does not depend on the inputs before it. The folder checks end in Fail(), which
 * does not return.
 */
#include "fuzz_support.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"

namespace quorrin::fuzz {

FuzzFolder::FuzzFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorrin-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) Fail("cannot create a folder from " + pattern);
  // mkdtemp has put the real name into pattern. Symbolic links are resolved here because
  // ExpectInside compares paths as text.
  path_ = std::filesystem::canonical(pattern);
}

FuzzFolder::~FuzzFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void FuzzFolder::Empty() const {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
    std::filesystem::remove_all(entry.path(), error);
    if (error) Fail("cannot empty the work folder: " + error.message());
  }
}

std::filesystem::path FuzzFolder::Write(std::string_view name, std::string_view bytes) const {
  std::filesystem::path file = path_ / std::string(name);
  WriteFile(file, bytes);
  return file;
}

std::vector<std::string> FuzzFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, and callers compare the result with exact lists.
  std::sort(names.begin(), names.end());
  return names;
}

void FuzzFolder::ExpectInside(const std::filesystem::path& file, std::string_view what) const {
  // Folds ".." without reading the disk: "sub/../a" passes, "sub/a" fails. A path ending in a
  // slash has an empty filename and fails too.
  std::filesystem::path normal = std::filesystem::absolute(file).lexically_normal();
  if (normal.parent_path() != path_ || normal.filename().empty()) {
    Fail(std::string(what) + " was written outside the work folder: " + normal.string());
  }
}

void AnsweringUi::Reset() {
  messages_ = 0;
  inputs_ = 0;
  lists_ = 0;
}

void AnsweringUi::ShowMessage(MessageKind, const std::string&) { ++messages_; }

std::optional<std::string> AnsweringUi::InputBox(const std::string&, const std::string&) {
  static const char* const kAnswers[] = {"7", "Bryn", "", "-12", nullptr, "0x1F", "3.5", "NULL"};
  // The fifth call cancels and the ninth starts again at "7".
  const char* answer = kAnswers[inputs_++ % std::size(kAnswers)];
  if (answer == nullptr) return std::nullopt;
  return std::string(answer);
}

ListChoice AnsweringUi::ChooseFromList(const std::string&, const std::vector<std::string>& items) {
  const std::size_t turn = lists_++;
  switch (turn % 5) {
    case 3:
      return {false, -1};  // Cancel
    case 4:
      return {true, -1};  // OK with no row selected
    default: {
      // Rows in range; a third of the time one past the last.
      const int count = static_cast<int>(items.size());
      // With three items, turns 0, 1, 2 give rows 0, 1, 3 and turns 5, 6, 7 give 2, 0, 3. The
      // count test avoids a modulo by zero.
      const int row = turn % 5 == 2 ? count : (count == 0 ? 0 : static_cast<int>(turn % items.size()));
      return {true, row};
    }
  }
}

std::optional<std::string> AnsweringUi::ChooseFile(const FileRequest&) { return std::nullopt; }

std::optional<int> AnsweringUi::ChooseStartLine(const std::vector<StartLineRow>& rows) {
  if (rows.empty()) return std::nullopt;
  return 0;
}

void AnsweringUi::OpenInEditor(const std::string&, const std::string&) {}

void World::Begin() {
  folder.Empty();
  ui.Reset();
  env.set_working_folder(folder.path());
}

World& TheWorld() {
  static World world;
  return world;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "\nFUZZ PROPERTY BROKEN: %s\n", what.c_str());
  std::fflush(stderr);
  // abort runs no static destructors, so the work folder stays on disk after a failure.
  std::abort();
}

}  // namespace quorrin::fuzz
