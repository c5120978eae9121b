/*
 * Reads the desktop program's arguments in one pass and supplies its version and help texts.
 * Parsing goes on after a mistake and reports it through the error field, so the caller decides
 * whether to print, stop or start. The two texts are built on request and depend on nothing the
 * parser stores.
 */
#include "app/command_line.h"

#include <string_view>

namespace quorrin {

namespace {

constexpr std::string_view kProgramFolderOption = "--program-folder";

}  // namespace

DesktopCommandLine ParseDesktopCommandLine(const std::vector<std::string>& args) {
  DesktopCommandLine line;
  const auto mistake = [&line](std::string text) {
    if (line.error.empty()) line.error = std::move(text);
  };
  bool folder_given = false;
  const auto choose_folder = [&](DesktopCommandLine::Folder folder, std::string name) {
    if (folder_given)
      mistake("--program-folder and --default-program-folder may be given once, and not both");
    // A second choice still overwrites the first, so error has to be looked at before folder and
    // program_folder are used.
    folder_given = true;
    line.folder = folder;
    line.program_folder = std::move(name);
  };
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is too short to be an option and is taken as the dialogue, as is "-a.dlg" after
    // "--".
    if (!options_end && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        options_end = true;
      } else if (arg == "--version") {
        line.version = true;
      } else if (arg == "--help" || arg == "-h") {
        line.help = true;
      } else if (arg == "--default-program-folder") {
        choose_folder(DesktopCommandLine::Folder::kDefault, {});
      } else if (arg == kProgramFolderOption) {
        if (i + 1 == args.size() || args[i + 1].empty()) {
          mistake("--program-folder needs a folder");
        } else {
          // The next argument is the folder whatever it starts with; ++i keeps the loop from
          // reading it again.
          choose_folder(DesktopCommandLine::Folder::kNamed, args[++i]);
        }
      } else if (arg.starts_with(std::string(kProgramFolderOption) + "=")) {
        // The 1 skips the equals sign: "--program-folder=logs" gives "logs".
        std::string name = arg.substr(kProgramFolderOption.size() + 1);
        if (name.empty()) {
          mistake("--program-folder needs a folder");
        } else {
          choose_folder(DesktopCommandLine::Folder::kNamed, std::move(name));
        }
      } else {
        mistake("unknown option " + arg);
      }
      continue;
    }
    if (line.dialogue) {
      mistake("only one dialogue file may be given");
    } else {
      line.dialogue = arg;
    }
  }
  return line;
}

std::string DesktopVersionText() { return std::string("quorrin ") + QUORRIN_VERSION + "\n"; }

std::string DesktopHelpText() {
  // Written by hand: an option added to the parser appears here when a line is added too.
  return "Usage: quorrin [OPTION...] [FILE.dlg]\n"
         "Play and check Morvane NPC dialogues in a window. FILE.dlg is loaded with its\n"
         "game script as soon as the main window is up.\n"
         "\n"
         "  --program-folder DIR      keep logs, transcript, quorrin.ini, defaultvars.tmp\n"
         "                            and characters in DIR (default: the current folder)\n"
         "  --default-program-folder  keep them where quorrin-cli does:\n"
         "                            $XDG_STATE_HOME/quorrin (~/.local/state/quorrin)\n"
         "  --version                 print the version and end\n"
         "  --help                    print this help and end\n"
         "\n"
         "Qt's own options (for example -platform) are understood as well.\n";
}

}  // namespace quorrin
