#pragma once
// The tool windows of the desktop program. Each binds to a model of the
// core and forwards its buttons to the session; none holds state of its own.

#include <QDialog>
#include <QWidget>
#include <functional>

#include "engine/session.h"

class QLabel;
class QListView;
class QPlainTextEdit;
class QTableView;
class QTreeWidget;

namespace quorrin {

// Runs a command of the session the way every window does: Program::Run shows
// what it throws as an error box and ends the program on ProgramEnds.
using Runner = std::function<void(const std::function<void()>&)>;

// Shows a window, without taking the focus from a window the user works in.
void ShowToolWindow(QWidget* window);

// The about box's lines under the program's text: the version, the program
// and game folders and the registry file.
QString AboutDetails(const Session& session);

// "Dialog Variables": the world variables' grid and their descriptions.
class VariablesWindow : public QWidget {
 public:
  VariablesWindow(Session& session, QWidget* parent = nullptr);
  QTableView* grid() const { return grid_; }
  QPlainTextEdit* descriptions() const { return descriptions_; }

 private:
  void ShowDescriptions();
  Session& session_;
  Subscriptions subscriptions_;
  QTableView* grid_;
  QPlainTextEdit* descriptions_;
};

// A window of one list of text lines: the command tracer and the script
// execution window.
class TextLinesWindow : public QWidget {
 public:
  TextLinesWindow(const QString& caption, TextLinesModel& lines, bool multi_select,
                  QWidget* parent = nullptr);
  QListView* list() const { return list_; }

 protected:
  Subscriptions subscriptions_;

 private:
  QListView* list_;
};

class CommandTracerWindow : public TextLinesWindow {
 public:
  CommandTracerWindow(Session& session, QWidget* parent = nullptr);
};

class ScriptExecutionWindow : public TextLinesWindow {
 public:
  ScriptExecutionWindow(Session& session, QWidget* parent = nullptr);
};

// "DLG Error Log": the event log after a load with problems.
class DialogueErrorLogWindow : public QWidget {
 public:
  DialogueErrorLogWindow(Session& session, Runner run, QWidget* parent = nullptr);
  QPlainTextEdit* memo() const { return memo_; }

 private:
  QPlainTextEdit* memo_;
  Subscriptions subscriptions_;
};

// "Select start line for dialog": the NPC lines of the loaded dialogue.
class StartLineDialog : public QDialog {
 public:
  explicit StartLineDialog(QWidget* parent = nullptr);
  // Shows the rows modally; the chosen row's index, or nothing.
  std::optional<int> Choose(const std::vector<StartLineRow>& rows);
  QTreeWidget* list() const { return list_; }

 private:
  QTreeWidget* list_;
};

// "About Quorrin".
class AboutWindow : public QWidget {
 public:
  AboutWindow(Session& session, QWidget* parent = nullptr);
  QLabel* label() const { return label_; }
  // Under the program's own text: the version and the folders and files in use.
  QLabel* details() const { return details_; }

 private:
  QLabel* label_;
  QLabel* details_;
  Subscriptions subscriptions_;
};

// "References to other scripts".
class ScriptReferencesWindow : public QWidget {
 public:
  ScriptReferencesWindow(Session& session, QWidget* parent = nullptr);
  QListView* list() const { return list_; }

 private:
  QListView* list_;
  Subscriptions subscriptions_;
};

}  // namespace quorrin
