// The desktop program as its main() runs it, with a Ui that tells on
// standard output what it shows, so that a test can stop the real program
// at a known moment:
//
//   desktop_walk_probe PROGRAM_FOLDER DIALOGUE
//       "Load DLG + SCR" answers with DIALOGUE and the walk begins at once;
//       "walking: N options" is printed once the first line is presented
//   desktop_walk_probe PROGRAM_FOLDER
//       the start-up alone; "box: TEXT" is printed as each box comes up
//
// Then the message loop runs until the program is closed or stopped by a
// signal.

#include <QApplication>
#include <iostream>

#include "app/program.h"
#include "app/qt_ui.h"
#include "audio/sdl_speech_player.h"
#include "platform/shutdown_signals.h"

namespace {

class ProbeUi : public quorrin::QtUi {
 public:
  explicit ProbeUi(std::optional<std::string> dialogue) : dialogue_(std::move(dialogue)) {}

  std::optional<std::string> ChooseFile(const quorrin::FileRequest& request) override {
    if (dialogue_) return dialogue_;
    return QtUi::ChooseFile(request);
  }
  void ShowMessage(quorrin::MessageKind kind, const std::string& text) override {
    std::cout << "box: " << text << std::endl;
    QtUi::ShowMessage(kind, text);
  }

 private:
  std::optional<std::string> dialogue_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: desktop_walk_probe PROGRAM_FOLDER [DIALOGUE]\n";
    return 2;
  }
  QApplication application(argc, argv);
  quorrin::ShutdownSignals stop_signals;
  std::optional<std::string> dialogue;
  if (argc == 3) dialogue = argv[2];
  ProbeUi ui(dialogue);
  quorrin::SessionSetup setup;
  setup.program_folder = argv[1];
  setup.player = std::make_unique<quorrin::SdlSpeechPlayer>();
  std::function<void(quorrin::Session&)> walk;
  if (dialogue) {
    walk = [](quorrin::Session& session) {
      session.ChooseAndLoadDialogue();
      session.engine().BeginTest();
      std::cout << "walking: " << session.engine().option_count() << " options" << std::endl;
    };
  }
  return quorrin::RunDesktopProgram(stop_signals, ui, std::move(setup), std::move(walk));
}
