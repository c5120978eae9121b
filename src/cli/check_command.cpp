// quorrin-cli check FILE.dlg...
//
// Loads each dialogue with the program's messages.scp, as the desktop program
// does, and prints every report with the file and the physical line, then the
// summary. Exit status: 0 when every file is clean, 1 when any report was
// made, 2 when a file cannot be read. This is what a mod's CI runs over a
// folder of dialogues.

#include <CLI/CLI.hpp>

#include "cli/context.h"
#include "engine/dlg_library.h"
#include "platform/data_files.h"
#include "platform/errors.h"

namespace quorrin {

void AddCheckCommands(CLI::App& app, CliContext& context) {
  auto* check = app.add_subcommand("check", "Check dialogue files for format and link errors");
  auto files = std::make_shared<std::vector<std::string>>();
  check->add_option("FILE", *files, "Dialogue files (.dlg)")->required();
  check->callback([&context, files] {
    const auto program_folder = context.ProgramFolder();
    DlgLib dlg(context.env);
    dlg.DlgLibInit(FindDataFile(program_folder, "messages.scp").string());
    dlg.DlgLogStart(program_folder);
    int reports = 0;
    dlg.set_report_listener([&](const DlgReport& report) {
      ++reports;
      context.out << TerminalText(report.dialogue_path) << ':' << report.line << ": "
                  << TerminalText(report.text) << '\n';
    });
    bool unreadable = false;
    for (const auto& file : *files) {
      std::error_code error;
      if (!std::filesystem::is_regular_file(context.env.Resolve(file), error)) {
        context.err << "quorrin-cli: cannot read " << file << '\n';
        unreadable = true;
        continue;
      }
      int before = reports;
      if (!dlg.DlgLoadFile(file)) {
        unreadable = true;
        continue;
      }
      if (reports == before) context.out << TerminalText(file) << ": No errors.\n";
    }
    context.status = unreadable ? 2 : reports > 0 ? 1 : 0;
  });
}

}  // namespace quorrin
