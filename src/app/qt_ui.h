/*
 * Holds what the dialogs share between calls: their parent, an optional start line window and the
 * clock that paces ProcessEvents.
 */
#pragma once
// The Ui of the desktop program: real modal dialogs, owned by a parent window.

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include "platform/ui.h"

namespace quorrin {

class StartLineDialog;

class QtUi : public Ui {
 public:
  void set_parent(QWidget* parent) { parent_ = parent; }
  void set_start_line_window(StartLineDialog* window) { start_lines_ = window; }

  void ShowMessage(MessageKind kind, const std::string& text) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt) override;
  ListChoice ChooseFromList(const std::string& caption, const std::vector<std::string>& items) override;
  std::optional<std::string> ChooseFile(const FileRequest& request) override;
  std::optional<int> ChooseStartLine(const std::vector<StartLineRow>& rows) override;
  void ProcessEvents() override;
  void OpenInEditor(const std::string& file, const std::string& working_folder) override;

 private:
  // Becomes null when the widget is destroyed; dialogs then open without a parent.
  QPointer<QWidget> parent_;
  // Not owned and not cleared on destruction, so the window must outlive its use here or be set
  // back to null.
  StartLineDialog* start_lines_ = nullptr;
  QElapsedTimer since_events_;
};

}  // namespace quorrin
