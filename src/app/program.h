#pragma once
// The desktop program's windows over one session, created in the program's
// order, and the way every window runs a command: an error that leaves a
// command is shown in the standard error box; "the program ends" ends the
// message loop at once.

#include <memory>

#include <QSocketNotifier>

#include "analysis/walk_history.h"
#include "app/dialogue_graph_window.h"
#include "app/dialogue_watcher.h"
#include "app/help_windows.h"
#include "app/main_window.h"
#include "app/qt_ui.h"
#include "app/tool_windows.h"
#include "app/window_places.h"
#include "character/character_editor.h"
#include "character/gui/character_windows.h"
#include "engine/session.h"
#include "platform/shutdown_signals.h"

namespace quorrin {

// While one lives, a stop signal ends every running message loop: a box, a
// file dialog, a list box or the start-line window returns as if cancelled,
// and loops started after it return at once, until the main loop runs
// (RunUntilClosed), which then closes the program. Made before the session,
// so that the boxes of its start-up are covered too.
class StopSignalWatch {
 public:
  explicit StopSignalWatch(const ShutdownSignals& stop_signals);
  ~StopSignalWatch();
  StopSignalWatch(const StopSignalWatch&) = delete;
  StopSignalWatch& operator=(const StopSignalWatch&) = delete;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

class Program {
 public:
  // Starts the session (libraries, the main window's creation step, the
  // variables window's defaults, the character editor's first OK), creates
  // the windows and loads the character file used last (kept in
  // quorrin.ini). `ui` is the Ui the session was made with; a QtUi gets the
  // start line window.
  Program(Session& session, Ui& ui);
  ~Program();

  MainWindow& main_window() { return *main_; }
  WalkHistory& walk_history() { return history_; }
  DialogueGraphWindow& dialogue_graph() { return *graph_; }
  DialogueWatcher& dialogue_watcher() { return *watcher_; }
  VariablesWindow& variables() { return *vars_; }
  CommandTracerWindow& command_tracer() { return *tracer_; }
  ScriptExecutionWindow& script_execution_window() { return *script_execution_window_; }
  DialogueErrorLogWindow& error_log() { return *error_log_; }
  StartLineDialog& start_line_selection() { return *start_lines_; }
  AboutWindow& about_box() { return *about_; }
  ScriptReferencesWindow& script_references() { return *script_refs_; }
  CharacterEditor& character_editor() { return editor_; }
  CharacterEditorWindow& character_window() { return *editor_window_; }
  SkillsWindow& skills_window() { return *skills_window_; }
  KeyboardWindow& keyboard_window() { return *keyboard_; }
  UserGuideWindow& user_guide() { return *guide_; }
  WindowPlaces& window_places() { return *places_; }

  // Whether a command ended the program.
  bool ended() const { return ended_; }

  // Runs a command as the windows do.
  void Run(const std::function<void()>& command);

  // Shows the main window and runs the message loop until the program is
  // closed or ended. After a stop signal (Ctrl-C, kill, a closed terminal;
  // see StopSignalWatch) it runs the main window's close step and then ends
  // the process as that signal does. Answers the loop's status. `first`
  // runs as a command once the main window is on screen (a dialogue named
  // on the command line), so the window manager places the main window
  // before the windows a load opens.
  int RunUntilClosed(std::function<void()> first = {});

 private:
  Session& session_;
  Ui& ui_;
  bool ended_ = false;
  CharacterEditor editor_;
  WalkHistory history_;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<DialogueWatcher> watcher_;
  std::unique_ptr<CharacterEditorWindow> editor_window_;
  std::unique_ptr<ScriptExecutionWindow> script_execution_window_;
  std::unique_ptr<VariablesWindow> vars_;
  std::unique_ptr<SkillsWindow> skills_window_;
  std::unique_ptr<DialogueErrorLogWindow> error_log_;
  std::unique_ptr<CommandTracerWindow> tracer_;
  std::unique_ptr<AboutWindow> about_;
  std::unique_ptr<ScriptReferencesWindow> script_refs_;
  std::unique_ptr<StartLineDialog> start_lines_;
  std::unique_ptr<DialogueGraphWindow> graph_;
  std::unique_ptr<KeyboardWindow> keyboard_;
  std::unique_ptr<UserGuideWindow> guide_;
  std::unique_ptr<WindowPlaces> places_;
  Subscriptions subscriptions_;
};

// The desktop program from its start-up to its end, as main() runs it: the
// session starts (its boxes under the stop-signal watch), the windows come
// up, `first` runs once the main window shows, and the loop runs until the
// program is closed, ended or stopped by a signal. Answers the exit status.
int RunDesktopProgram(const ShutdownSignals& stop_signals, QtUi& ui, SessionSetup setup,
                      std::function<void(Session&)> first = {});

}  // namespace quorrin
