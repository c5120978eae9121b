#include "app/program.h"

#include <QApplication>

#include "platform/errors.h"

namespace quorrin {

Program::Program(Session& session, Ui& ui) : session_(session), ui_(ui), editor_(session) {
  Runner run = [this](const std::function<void()>& command) { Run(command); };
  Run([&session] { session.Start(); });
  main_ = std::make_unique<Tmainwindow>(session, run);
  editor_window_ = std::make_unique<TCharcreatewnd>(editor_);
  script_debugger_ = std::make_unique<Tscriptdebugger>(session);
  vars_ = std::make_unique<Tvars>(session);
  skills_window_ = std::make_unique<Tskillswin>(editor_.skills());
  error_log_ = std::make_unique<TErrorlogWND>(session, run);
  tracer_ = std::make_unique<Tcommandtracer>(session);
  about_ = std::make_unique<Tabtbox>(session);
  script_refs_ = std::make_unique<Tscriptrefwindow>(session);
  start_lines_ = std::make_unique<Tstartlinesel>(main_.get());
  main_->set_tool_windows({vars_.get(), script_debugger_.get(), tracer_.get()});
  main_->set_edit_character([this] { editor_.EditCharacter(); });
  if (auto* qt_ui = dynamic_cast<QtUi*>(&ui_)) {
    qt_ui->set_parent(main_.get());
    qt_ui->set_start_line_window(start_lines_.get());
  }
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
}

}  // namespace quorrin
