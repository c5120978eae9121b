#include "app/main_window.h"

#include <QApplication>
#include <QMenuBar>
#include <QStatusBar>

namespace quorrin {

Tmainwindow::Tmainwindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Quorrin");
  setFixedSize(624, 401 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
  BuildMenu();
}

void Tmainwindow::BuildMenu() {
  QMenu* file = menuBar()->addMenu("File");
  QAction* load = file->addAction("Load DLG + SCR");
  load->setObjectName("LoadDLGSCR1");
  load->setEnabled(false);
  QAction* open_dat = file->addAction("Open DAT File");
  open_dat->setObjectName("ReadDLGfromaDATFile1");
  open_dat->setEnabled(false);
  QAction* quit = file->addAction("Quit");
  quit->setObjectName("Quit1");
  connect(quit, &QAction::triggered, this, &QWidget::close);
}

}  // namespace quorrin
