// The desktop program: the application object, the session in its program
// folder, the windows and the message loop. "The program ends" stops the
// loop; main then returns and the program ends in order.

#include <QApplication>
#include <QDir>
#include <filesystem>
#include <iostream>

#include "app/command_line.h"
#include "app/program.h"
#include "app/qt_ui.h"
#include "audio/sdl_speech_player.h"
#include "engine/dialogue_files.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace {

// The program folder the command line chose, created when it is missing;
// empty (after saying why) when it cannot be.
std::filesystem::path ChosenProgramFolder(const quorrin::DesktopCommandLine& line) {
  using Folder = quorrin::DesktopCommandLine::Folder;
  if (line.folder == Folder::kCurrent) return QDir::currentPath().toStdString();
  std::filesystem::path folder = line.folder == Folder::kDefault
                                     ? quorrin::DefaultProgramFolder()
                                     : std::filesystem::absolute(line.program_folder);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::cerr << "quorrin: cannot create the program folder \"" << folder.string()
              << "\": " << error.message() << '\n';
    return {};
  }
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  // --version and --help answer before the application object, which wants
  // a display.
  const quorrin::DesktopCommandLine early = quorrin::ParseDesktopCommandLine({argv + 1, argv + argc});
  if (early.help || early.version) {
    std::cout << (early.help ? quorrin::DesktopHelpText() : quorrin::DesktopVersionText());
    return 0;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName("Quorrin");
  QApplication::setApplicationDisplayName("Quorrin");
  // What Qt left of the arguments: its own options are gone.
  std::vector<std::string> args;
  for (const QString& argument : QApplication::arguments().mid(1)) args.push_back(argument.toStdString());
  const quorrin::DesktopCommandLine line = quorrin::ParseDesktopCommandLine(args);
  if (!line.error.empty()) {
    std::cerr << "quorrin: " << line.error << "\nRun quorrin --help for the options.\n";
    return 2;
  }
  std::filesystem::path program_folder = ChosenProgramFolder(line);
  if (program_folder.empty()) return 1;
  // Installed before start-up, so a signal during it is not lost.
  quorrin::ShutdownSignals stop_signals;
  quorrin::QtUi ui;
  quorrin::SessionSetup setup;
  setup.program_folder = program_folder;
  setup.player = std::make_unique<quorrin::SdlSpeechPlayer>();
  setup.keep_recent_dialogues = true;
  // quorrin FILE.dlg: the dialogue is loaded as "Load DLG + SCR" loads it,
  // as soon as the main window is up.
  std::function<void(quorrin::Session&)> open_named;
  if (line.dialogue) {
    open_named = [file = std::filesystem::absolute(*line.dialogue)](quorrin::Session& session) {
      session.LoadDialogue(quorrin::DialogueFiles::Beside(file));
    };
  }
  return quorrin::RunDesktopProgram(stop_signals, ui, std::move(setup), std::move(open_named));
}
