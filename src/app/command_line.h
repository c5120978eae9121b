#pragma once
// The desktop program's command line: quorrin [OPTION...] [FILE.dlg]. Read
// twice: once before the application object exists, so --version and --help
// answer without a display, and once on what Qt leaves of the arguments.

#include <optional>
#include <string>
#include <vector>

namespace quorrin {

struct DesktopCommandLine {
  enum class Folder {
    kCurrent,  // the folder the program is started in (./run and the tests)
    kNamed,    // --program-folder DIR
    kDefault,  // --default-program-folder: where quorrin-cli keeps its files
  };

  bool version = false;
  bool help = false;
  Folder folder = Folder::kCurrent;
  std::string program_folder;  // with kNamed
  std::optional<std::string> dialogue;
  std::string error;  // the first mistake; empty when there is none
};

// `args` without the program's name. Every argument is looked at, so
// --version and --help are seen even beside a mistake.
DesktopCommandLine ParseDesktopCommandLine(const std::vector<std::string>& args);

// "quorrin VERSION" and the usage text, each ending in a line break.
std::string DesktopVersionText();
std::string DesktopHelpText();

}  // namespace quorrin
