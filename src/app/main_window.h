#pragma once
// Tmainwindow: the main window of the desktop program.

#include <QMainWindow>

namespace quorrin {

class Tmainwindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit Tmainwindow(QWidget* parent = nullptr);

 private:
  void BuildMenu();
};

}  // namespace quorrin
