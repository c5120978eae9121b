#pragma once
// What every library object of the core works with: the Ui, the clock, the
// random generator and the working folder.
//
// The working folder stands in for the process's current folder: relative
// names resolve against it, loading a dialogue moves it. The process's own
// current folder is never changed. The session owns one Env; tests make their
// own with a ScriptedUi and a temporary folder.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/ui.h"

namespace quorrin {

class Env {
 public:
  Env(Ui& ui, const Clock& clock, std::filesystem::path working_folder)
      : ui_(&ui), clock_(&clock), working_folder_(std::move(working_folder)) {}

  Ui& ui() const { return *ui_; }
  const Clock& clock() const { return *clock_; }
  Random& random() { return random_; }

  const std::filesystem::path& working_folder() const { return working_folder_; }
  void set_working_folder(std::filesystem::path folder) { working_folder_ = std::move(folder); }

  // A name as the program writes it, resolved against the working folder.
  std::filesystem::path Resolve(std::string_view name) const;
  // The working folder as text, for messages.
  std::string WorkingFolderText() const;

 private:
  Ui* ui_;
  const Clock* clock_;
  Random random_;
  std::filesystem::path working_folder_;
};

}  // namespace quorrin
