/*
 * Carries the core's requests to the user as Qt dialogs over parent_ and hands the answers back.
 * Captions, prompts, titles and message text go through ToQt on the way in, and typed input goes
 * back through FromQt. The dialogs are modal, so a call returns once the user has answered.
 * Dismissing the input box, the file dialog or the start line window gives nullopt.
 */
#include "app/qt_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

#include "app/qt_text.h"
#include "app/tool_windows.h"
#include "macro/gui/list_box_dialog.h"
#include "platform/editor.h"

namespace quorrin {

void QtUi::ShowMessage(MessageKind kind, const std::string& text) {
  QString title = QApplication::applicationDisplayName();
  QString shown = ToQt(text);
  switch (kind) {
    case MessageKind::kPlain:
      QMessageBox::information(parent_, title, shown);
      break;
    case MessageKind::kWarning:
      QMessageBox::warning(parent_, title, shown);
      break;
    case MessageKind::kError:
      QMessageBox::critical(parent_, title, shown);
      break;
  }
}

std::optional<std::string> QtUi::InputBox(const std::string& caption, const std::string& prompt) {
  bool ok = false;
  QString text = QInputDialog::getText(parent_, ToQt(caption), ToQt(prompt), QLineEdit::Normal, {}, &ok);
  // OK on an empty field still returns a string; only a dismissed box returns nullopt.
  if (!ok) return std::nullopt;
  return FromQt(text);
}

ListChoice QtUi::ChooseFromList(const std::string& caption, const std::vector<std::string>& items) {
  return ChooseFromListBox(parent_, caption, items);
}

std::optional<std::string> QtUi::ChooseFile(const FileRequest& request) {
  // "Description (*.ext)|*.ext" becomes Qt's "Description (*.ext)".
  QString filter = ToQt(request.filter).section('|', 0, 0);
  QFileDialog dialog(parent_, ToQt(request.title), ToQt(request.initial_folder), filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Large enough to show the names, sizes and dates in full.
  dialog.setViewMode(QFileDialog::Detail);
  dialog.resize(900, 560);
  if (!request.places.empty()) {
    // setSidebarUrls replaces the whole sidebar, so the added places follow a copy of the entries
    // already there.
    QList<QUrl> side = dialog.sidebarUrls();
    for (const std::string& place : request.places) side << QUrl::fromLocalFile(ToQt(place));
    dialog.setSidebarUrls(side);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

std::optional<int> QtUi::ChooseStartLine(const std::vector<StartLineRow>& rows) {
  if (start_lines_ != nullptr) return start_lines_->Choose(rows);
  // With no window set, a temporary one serves for this call and is destroyed on return.
  StartLineDialog window(parent_);
  return window.Choose(rows);
}

void QtUi::ProcessEvents() {
  // Yield to the window system at most every 50 ms: often enough to stay
  // responsive, rarely enough not to slow long loops down.
  if (!since_events_.isValid() || since_events_.elapsed() >= 50) {
    // Event handlers run inside this call and may re-enter the program. The clock restarts after
    // them, so their time does not count towards the next 50 ms.
    QApplication::processEvents();
    since_events_.restart();
  }
}

void QtUi::OpenInEditor(const std::string& file, const std::string& working_folder) {
  if (!LaunchEditor(file, working_folder)) ShowMessage(MessageKind::kWarning, EditorFailureMessage(file));
}

}  // namespace quorrin
