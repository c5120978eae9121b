// The desktop program: the application object, the main window and the
// message loop. "The program ends" arrives as ProgramEnds, after its message
// was shown, and ends the program in order.

#include <QApplication>

#include "app/main_window.h"
#include "app/qt_ui.h"
#include "platform/errors.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Quorrin");
  QApplication::setApplicationDisplayName("Quorrin");
  quorrin::QtUi ui;
  try {
    quorrin::Tmainwindow window;
    ui.set_parent(&window);
    window.show();
    return QApplication::exec();
  } catch (const quorrin::ProgramEnds&) {
    return 1;
  }
}
