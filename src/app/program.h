#pragma once
// The desktop program's windows over one session, created in the program's
// order, and the way every window runs a command: an error that leaves a
// command is shown in the standard error box; "the program ends" ends the
// message loop at once.

#include <memory>

#include "app/main_window.h"
#include "app/qt_ui.h"
#include "app/tool_windows.h"
#include "character/character_editor.h"
#include "character/gui/character_windows.h"
#include "engine/session.h"
#include "platform/shutdown_signals.h"

namespace quorrin {

class Program {
 public:
  // Starts the session (libraries, the main window's creation step, the
  // variables window's defaults, the character editor's first OK) and
  // creates the windows. `ui` is the Ui the session was made with; a QtUi
  // gets the start line window.
  Program(Session& session, Ui& ui);
  ~Program();

  Tmainwindow& main_window() { return *main_; }
  Tvars& variables() { return *vars_; }
  Tcommandtracer& command_tracer() { return *tracer_; }
  Tscriptdebugger& script_debugger() { return *script_debugger_; }
  TErrorlogWND& error_log() { return *error_log_; }
  Tstartlinesel& start_line_selection() { return *start_lines_; }
  Tabtbox& about_box() { return *about_; }
  Tscriptrefwindow& script_references() { return *script_refs_; }
  CharacterEditor& character_editor() { return editor_; }
  TCharcreatewnd& character_window() { return *editor_window_; }
  Tskillswin& skills_window() { return *skills_window_; }

  // Whether a command ended the program.
  bool ended() const { return ended_; }

  // Runs a command as the windows do.
  void Run(const std::function<void()>& command);

  // Shows the main window and runs the message loop until the program is
  // closed or ended. A stop signal (Ctrl-C, kill, a closed terminal) ends
  // every loop, dialogs included, runs the main window's close step and
  // then ends the process as that signal does. Answers the loop's status.
  int RunUntilClosed(const ShutdownSignals& stop_signals);

 private:
  Session& session_;
  Ui& ui_;
  bool ended_ = false;
  CharacterEditor editor_;
  std::unique_ptr<Tmainwindow> main_;
  std::unique_ptr<TCharcreatewnd> editor_window_;
  std::unique_ptr<Tscriptdebugger> script_debugger_;
  std::unique_ptr<Tvars> vars_;
  std::unique_ptr<Tskillswin> skills_window_;
  std::unique_ptr<TErrorlogWND> error_log_;
  std::unique_ptr<Tcommandtracer> tracer_;
  std::unique_ptr<Tabtbox> about_;
  std::unique_ptr<Tscriptrefwindow> script_refs_;
  std::unique_ptr<Tstartlinesel> start_lines_;
};

}  // namespace quorrin
