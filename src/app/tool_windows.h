#pragma once
// The tool windows of the desktop program. Each binds to a model of the
// core and forwards its buttons to the session; none holds state of its own.

#include <QDialog>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

#include "analysis/walk_history.h"
#include "character/character_editor.h"
#include "engine/session.h"

class QAbstractItemModel;
class QCheckBox;
class QLabel;
class QLineEdit;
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

class CharacterRowsModel;
class TracerLinesModel;
class VariablesFilterModel;

// Draws the rows of the variables grid: the test character's rows in
// italics, the rows the last step changed in bold on the palette's
// highlight, with its highlighted text. Palette roles only, so light and
// dark palettes both read.
class VariablesGridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// "Dialog Variables": the world variables' grid and their descriptions.
// Above the grid, the filter box (object name "VariablesFilter") and the
// "Changed only" box ("ChangedOnly"); the grid ("VariablesGrid") begins
// with the test character's "NPC reaction" and "Money", read only, which
// stay whatever the filter, and marks the rows the walk's last step
// changed.
class VariablesWindow : public QWidget {
 public:
  VariablesWindow(Session& session, WalkHistory& history, CharacterEditor& editor, QWidget* parent = nullptr);
  QTableView* grid() const { return grid_; }
  QPlainTextEdit* descriptions() const { return descriptions_; }
  QLineEdit* filter() const { return filter_; }
  QCheckBox* changed_only() const { return changed_only_; }

 private:
  void ShowDescriptions();
  Session& session_;
  Subscriptions subscriptions_;
  QLineEdit* filter_;
  QCheckBox* changed_only_;
  QTableView* grid_;
  QPlainTextEdit* descriptions_;
  VariablesFilterModel* filtered_;
  CharacterRowsModel* character_rows_;
};

// A window of one list of text lines: the command tracer and the script
// execution window.
class TextLinesWindow : public QWidget {
 public:
  TextLinesWindow(const QString& caption, TextLinesModel& lines, bool multi_select,
                  QWidget* parent = nullptr);
  QListView* list() const { return list_; }

 protected:
  // Over a model of the subclass's own, which the window takes. The
  // window's layout is a QVBoxLayout holding the list.
  TextLinesWindow(const QString& caption, QAbstractItemModel* model, bool multi_select, QWidget* parent);
  Subscriptions subscriptions_;

 private:
  QListView* list_;
};

// "Dialog command output window": the tracer's lines, each condition and
// action line followed by its items in words (TracerLinesModel), and the
// box "Hide Param lines" (object name "HideParamLines"), off at first.
class CommandTracerWindow : public TextLinesWindow {
 public:
  CommandTracerWindow(Session& session, QWidget* parent = nullptr);
  QCheckBox* hide_params() const { return hide_params_; }

 private:
  QCheckBox* hide_params_;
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
