// The desktop program as its main() runs it, except that the file dialog of
// "Load DLG + SCR" answers with the dialogue named on the command line and
// the walk begins at once:
//
//   desktop_walk_probe PROGRAM_FOLDER DIALOGUE
//
// It prints "walking" once the first line is presented, then runs the
// message loop until the program is closed or stopped by a signal. Tests use
// it to stop the real program in the middle of a walk.

#include <QApplication>
#include <iostream>

#include "app/program.h"
#include "app/qt_ui.h"
#include "audio/sdl_speech_player.h"
#include "platform/clock.h"
#include "platform/shutdown_signals.h"

namespace {

class DialogueUi : public quorrin::QtUi {
 public:
  explicit DialogueUi(std::string dialogue) : dialogue_(std::move(dialogue)) {}
  std::optional<std::string> ChooseFile(const quorrin::FileRequest&) override { return dialogue_; }

 private:
  std::string dialogue_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: desktop_walk_probe PROGRAM_FOLDER DIALOGUE\n";
    return 2;
  }
  QApplication application(argc, argv);
  quorrin::ShutdownSignals stop_signals;
  DialogueUi ui(argv[2]);
  quorrin::SystemClock clock;
  quorrin::SessionSetup setup;
  setup.program_folder = argv[1];
  setup.player = std::make_unique<quorrin::SdlSpeechPlayer>();
  quorrin::Session session(ui, clock, std::move(setup));
  quorrin::Program program(session, ui);
  if (program.ended()) return 1;
  program.Run([&session] {
    session.ChooseAndLoadDialogue();
    session.engine().BeginTest();
  });
  std::cout << "walking: " << session.engine().option_count() << " options" << std::endl;
  return program.RunUntilClosed(stop_signals);
}
