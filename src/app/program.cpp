#include "app/program.h"

#include <QAction>
#include <QApplication>
#include <QShortcut>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/clock.h"
#include "platform/errors.h"

namespace quorrin {

Program::Program(Session& session, Ui& ui) : session_(session), ui_(ui), editor_(session), history_(session) {
  Runner run = [this](const std::function<void()>& command) { Run(command); };
  Run([&session] { session.Start(); });
  main_ = std::make_unique<MainWindow>(session, history_, run);
  watcher_ = std::make_unique<DialogueWatcher>(
      [&session] { return session.LoadedFiles(); },
      [this] { Run([this] { history_.ReloadAndReplay(); }); });
  subscriptions_.Add(session.dialogue_loaded, [this] { watcher_->Refresh(); });
  QObject::connect(main_->reload_on_save(), &QAction::toggled, watcher_.get(),
                   [this](bool on) { watcher_->set_enabled(on); });
  editor_window_ = std::make_unique<CharacterEditorWindow>(editor_);
  script_execution_window_ = std::make_unique<ScriptExecutionWindow>(session);
  vars_ = std::make_unique<VariablesWindow>(session, history_, editor_);
  skills_window_ = std::make_unique<SkillsWindow>(editor_.skills());
  error_log_ = std::make_unique<DialogueErrorLogWindow>(session, run);
  tracer_ = std::make_unique<CommandTracerWindow>(session);
  about_ = std::make_unique<AboutWindow>(session);
  script_refs_ = std::make_unique<ScriptReferencesWindow>(session);
  start_lines_ = std::make_unique<StartLineDialog>(main_.get());
  graph_ = std::make_unique<DialogueGraphWindow>(
      session, [this](LineNumber line) { Run([this, line] { history_.BeginTestAt(line); }); });
  keyboard_ = std::make_unique<KeyboardWindow>();
  guide_ = std::make_unique<UserGuideWindow>(UserGuideFile());
  main_->set_tool_windows(
      {vars_.get(), script_execution_window_.get(), tracer_.get(), graph_.get(), keyboard_.get()});
  main_->set_open_user_guide([this] { guide_->Open(); });
  main_->set_edit_character([this] { editor_.EditCharacter(); });
  places_ = std::make_unique<WindowPlaces>(
      session, main_.get(),
      std::vector<TiledWindow>{{vars_.get(), TileSlot::kRight},
                               {tracer_.get(), TileSlot::kBelowLeft},
                               {script_execution_window_.get(), TileSlot::kBelowRight},
                               {graph_.get(), TileSlot::kRightBelow},
                               {editor_window_.get(), TileSlot::kSideColumn},
                               {skills_window_.get(), TileSlot::kSideColumn},
                               {error_log_.get(), TileSlot::kSideColumn},
                               {script_refs_.get(), TileSlot::kSideColumn},
                               {keyboard_.get(), TileSlot::kSideColumn},
                               {guide_.get(), TileSlot::kRightBelow}});
  places_->Restore();
  // Escape closes a tool window, as its close button does.
  for (QWidget* window : std::vector<QWidget*>{script_execution_window_.get(), vars_.get(), skills_window_.get(),
                                               error_log_.get(), tracer_.get(), script_refs_.get(), graph_.get()}) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
  }
  main_->set_arrange_windows([this] { places_->Arrange(); });
  main_->set_before_close([this] { places_->Keep(); });
  // The status bar names the character the test plays with.
  subscriptions_.Add(editor_.changed, [this] { main_->RefreshLoadedState(); });
  if (auto* qt_ui = dynamic_cast<QtUi*>(&ui_)) {
    qt_ui->set_parent(main_.get());
    qt_ui->set_start_line_window(start_lines_.get());
  }
  // After the first OK, with every window there: the character used last is
  // in effect, and the status bar says how its loading went.
  Run([this] { editor_.LoadLastCharacter(); });
}

Program::~Program() = default;

void Program::Run(const std::function<void()>& command) {
  if (ended_) return;
  try {
    command();
  } catch (const ProgramEnds&) {
    // Its message was shown; nothing else of the program runs.
    ended_ = true;
    QApplication::exit(1);
  } catch (const std::exception& error) {
    ui_.ShowMessage(MessageKind::kError, error.what());
  }
  // What a command loaded (or failed to) shows in the status bar.
  if (main_) main_->RefreshLoadedState();
}

StopSignalWatch::StopSignalWatch(const ShutdownSignals& stop_signals) {
  if (stop_signals.wake_descriptor() < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(stop_signals.wake_descriptor(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [&stop_signals] {
    stop_signals.Drain();
    // Every loop ends, a modal dialog's too: its command finishes as if the
    // dialog had been cancelled.
    QApplication::exit(0);
  });
}

StopSignalWatch::~StopSignalWatch() = default;

int Program::RunUntilClosed(std::function<void()> first) {
  // A signal that came before the loop runs (during start-up) is handled
  // as soon as it does.
  if (ShutdownSignals::Received() != 0)
    QMetaObject::invokeMethod(
        qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection);
  main_->show();
  if (first) {
    QTimer::singleShot(0, qApp, [this, first = std::move(first)] { Run(first); });
  }
  const int status = QApplication::exec();
  if (ShutdownSignals::Received() != 0) {
    // The close step (settings, copies) runs once, as when the window closes.
    main_->close();
    ShutdownSignals::EndIfReceived();
  }
  return status;
}

int RunDesktopProgram(const ShutdownSignals& stop_signals, QtUi& ui, SessionSetup setup,
                      std::function<void(Session&)> first) {
  StopSignalWatch watch(stop_signals);
  {
    SystemClock clock;
    Session session(ui, clock, std::move(setup));
    Program program(session, ui);
    if (!program.ended()) {
      std::function<void()> first_command;
      if (first) first_command = [&session, first = std::move(first)] { first(session); };
      return program.RunUntilClosed(std::move(first_command));
    }
  }
  // Start-up gave up, perhaps because a signal cancelled its boxes: the
  // session has tidied up; the process ends as that signal does.
  ShutdownSignals::EndIfReceived();
  return 1;
}

}  // namespace quorrin
