#pragma once
// MainWindow: the main window. It shows the NPC line and the player's
// options of the walk, and forwards its menus and buttons to the session.

#include <QMainWindow>

#include "analysis/walk_history.h"
#include "app/tool_windows.h"
#include "engine/session.h"

class QCheckBox;
class QLabel;
class QListView;
class QPlainTextEdit;
class QPushButton;

namespace quorrin {

// The windows the main window's menus and buttons show.
struct ToolWindows {
  QWidget* variables = nullptr;
  QWidget* script_execution = nullptr;
  QWidget* command_tracer = nullptr;
  QWidget* dialogue_graph = nullptr;
  QWidget* keyboard = nullptr;
};

// What the status bar says when "Begin Dialog Test" finds nothing loaded, and
// when a walk has come to its end.
inline constexpr const char* kNothingLoaded =
    "No dialogue is loaded: File > Load DLG + SCR (Ctrl+O) loads one.";
inline constexpr const char* kDialogueEnded = "The dialogue has ended: Begin Dialog Test plays it again";

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow(Session& session, WalkHistory& history, Runner run, QWidget* parent = nullptr);
  void set_tool_windows(ToolWindows windows) { windows_ = windows; }
  // What "Edit Character" does: shows the character editor.
  void set_edit_character(std::function<void()> edit) { edit_character_command_ = std::move(edit); }
  // What Window > "Arrange" and Help > "User Guide" do.
  void set_arrange_windows(std::function<void()> arrange) { arrange_windows_ = std::move(arrange); }
  void set_open_user_guide(std::function<void()> open) { open_user_guide_ = std::move(open); }
  // The status bar's lasting part: the dialogue, its script or "no script",
  // the archive it came from and the test character's name.
  void RefreshLoadedState();
  QLabel* loaded_state() const { return loaded_state_; }
  // The whole of what it says (the label leaves out the middle when short of room).
  QString loaded_state_text() const;
  // Runs first when the window closes, before the close step saves the settings.
  void set_before_close(std::function<void()> step) { before_close_ = std::move(step); }

  QCheckBox* line_numbers() const { return line_numbers_; }
  QCheckBox* show_blocked() const { return show_blocked_; }
  QPushButton* begin_test() const { return begin_test_; }
  QPushButton* back() const { return back_; }
  // File > "Reload on Save", on by default; File > "Recent Dialogues".
  QAction* reload_on_save() const { return reload_on_save_; }
  QMenu* recent_dialogues() const { return recent_menu_; }
  // Script > "Skill Tests as Notes", kept in quorrin.ini.
  QAction* skill_tests_as_notes() const { return skill_notes_; }
  QPushButton* edit_character() const { return edit_character_; }
  QPushButton* reset_variables() const { return reset_variables_; }
  QPlainTextEdit* npc_line() const { return npc_line_; }
  QListView* options() const { return options_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenu();
  QAction* AddCommand(QMenu* menu, const char* caption, const char* name, std::function<void()> command);
  void UpdateCommands();
  void UpdateRecentDialogues();
  // Chooses the option listed at `position`, as a double click does.
  void ChooseAt(int position);

  Session& session_;
  WalkHistory& history_;
  Runner run_;
  ToolWindows windows_;
  std::function<void()> edit_character_command_;
  std::function<void()> before_close_;
  std::function<void()> arrange_windows_;
  std::function<void()> open_user_guide_;
  QLabel* loaded_state_ = nullptr;
  QCheckBox* line_numbers_;
  QCheckBox* show_blocked_;
  Qt::KeyboardModifiers click_modifiers_;  // of the last double click on the options
  class PlayerChoicesModel* choices_ = nullptr;
  QPushButton* edit_character_;
  QPushButton* reset_variables_;
  QPushButton* begin_test_;
  QPushButton* back_;
  QAction* reload_on_save_ = nullptr;
  QMenu* recent_menu_ = nullptr;
  QPlainTextEdit* npc_line_;
  QListView* options_;
  QAction* dialog_stats_ = nullptr;
  QAction* test_from_here_ = nullptr;
  QAction* skill_notes_ = nullptr;
  QMenu* dat_menu_ = nullptr;
  bool closed_ = false;
  Subscriptions subscriptions_;
};

}  // namespace quorrin
