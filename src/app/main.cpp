// The desktop program: the application object, the session in the folder
// the program starts in, the windows and the message loop. "The program
// ends" stops the loop; main then returns and the program ends in order.

#include <QApplication>
#include <QDir>

#include "app/program.h"
#include "app/qt_ui.h"
#include "audio/sdl_speech_player.h"
#include "platform/clock.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Quorrin");
  QApplication::setApplicationDisplayName("Quorrin");
  // Installed before start-up, so a signal during it is not lost.
  quorrin::ShutdownSignals stop_signals;
  quorrin::QtUi ui;
  quorrin::SystemClock clock;
  quorrin::SessionSetup setup;
  setup.program_folder = QDir::currentPath().toStdString();
  setup.player = std::make_unique<quorrin::SdlSpeechPlayer>();
  setup.keep_recent_dialogues = true;
  quorrin::Session session(ui, clock, std::move(setup));
  quorrin::Program program(session, ui);
  if (program.ended()) return 1;
  // quorrin FILE.dlg: the dialogue is loaded as "Load DLG + SCR" loads it,
  // as soon as the main window is up.
  std::function<void()> open_named;
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) {
    open_named = [&session, file = std::filesystem::absolute(arguments.at(1).toStdString())] {
      session.OpenDialogue(file);
    };
  }
  return program.RunUntilClosed(stop_signals, std::move(open_named));
}
