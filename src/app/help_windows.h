#pragma once
// The Help menu's windows: the list of keys and the user guide.

#include <QWidget>
#include <filesystem>
#include <vector>

class QTableWidget;
class QTextBrowser;

namespace quorrin {

// One key of the program and what it does.
struct KeyHelp {
  const char* keys;  // as QKeySequence reads it where it is one key sequence
  const char* what;
};
// Every key the program answers, in the order the Keyboard list shows them.
const std::vector<KeyHelp>& ProgramKeys();

// Help > "Keyboard" (F1).
class KeyboardWindow : public QWidget {
 public:
  explicit KeyboardWindow(QWidget* parent = nullptr);
  QTableWidget* table() const { return table_; }

 private:
  QTableWidget* table_;
};

// Help > "User Guide": the guide installed with the program, opened at the
// desktop program's section.
class UserGuideWindow : public QWidget {
 public:
  explicit UserGuideWindow(std::filesystem::path guide, QWidget* parent = nullptr);
  QTextBrowser* text() const { return text_; }
  // Reads the guide again (it may have been installed since) and shows the
  // desktop program's section.
  void Open();

 private:
  std::filesystem::path guide_;
  QTextBrowser* text_;
};

// Where the installed user guide is.
std::filesystem::path UserGuideFile();

}  // namespace quorrin
