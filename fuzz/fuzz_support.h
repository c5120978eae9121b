#pragma once
// What the fuzz targets share.
//
// Every target works in a folder of its own below the system's temporary
// folder ($TMPDIR), emptied before each input and removed when the process
// ends normally; nothing a target does may reach a file outside it. The Ui
// answers every dialog the way a user who keeps clicking would, so list
// boxes and input boxes run their whole course. A target that finds a
// property broken calls Fail(), which aborts: libFuzzer then keeps the input
// as a crash file.
//
// Expected failures are exceptions derived from QuorrinError and ProgramEnds
// (a "Script Error:" or a missing dialogue ends the program, not a crash).
// Anything else that leaves a reader, std::out_of_range from a table
// included, is left uncaught and counts as a crash.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/ui.h"

namespace quorrin::fuzz {

class FuzzFolder {
 public:
  FuzzFolder();
  ~FuzzFolder();
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Removes everything inside the folder.
  void Empty() const;
  std::filesystem::path Write(std::string_view name, std::string_view bytes) const;
  // The names of the entries directly inside the folder, sorted.
  std::vector<std::string> Names() const;
  // Fails unless `file` lies directly inside the folder.
  void ExpectInside(const std::filesystem::path& file, std::string_view what) const;

 private:
  std::filesystem::path path_;
};

// Says OK to every message; answers input boxes and list boxes in turn with
// a fixed cycle of answers (texts, numbers, an empty text, Cancel; rows in
// range and out of it, Cancel). Reset() starts the cycles again, so that an
// input is answered the same way every time it runs.
class AnsweringUi : public Ui {
 public:
  void Reset();
  long messages() const { return messages_; }

  void ShowMessage(MessageKind kind, const std::string& text) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt) override;
  ListChoice ChooseFromList(const std::string& caption, const std::vector<std::string>& items) override;
  std::optional<std::string> ChooseFile(const FileRequest& request) override;
  std::optional<int> ChooseStartLine(const std::vector<StartLineRow>& rows) override;
  void OpenInEditor(const std::string& file, const std::string& working_folder) override;

 private:
  long messages_ = 0;
  std::size_t inputs_ = 0;
  std::size_t lists_ = 0;
};

// The folder, the Ui, a fixed clock and an Env whose working folder is the
// folder: one per process, made on first use.
struct World {
  FuzzFolder folder;
  AnsweringUi ui;
  FixedClock clock{LocalTime{2026, 12, 16, 10, 30, 0}};
  Env env{ui, clock, folder.path()};

  // Empties the folder, starts the Ui's answers again and puts the working
  // folder back: the start of every input.
  void Begin();
};
World& TheWorld();

[[noreturn]] void Fail(const std::string& what);

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace quorrin::fuzz
