#pragma once
// What window tests do with the desktop program's widgets on Qt's offscreen
// platform. Header-only, for test programs that link Qt Test.

#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <cstdlib>

namespace quorrin::testing {

// The texts of a model's first column, top to bottom.
inline QStringList Rows(const QAbstractItemModel* model, int column = 0) {
  QStringList rows;
  for (int row = 0; row < model->rowCount(); ++row) rows << model->index(row, column).data().toString();
  return rows;
}

// A user's double click on a row of a list: press, release, double click,
// release, sent straight to the list. No clock takes part, so the two
// presses are one double click however slow the machine, and never joined
// with an earlier click.
inline void DoubleClickRow(QListView* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
  QWidget* viewport = list->viewport();
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, modifiers);
    QApplication::sendEvent(viewport, &event);
  }
}

// A menu or command text as the user reads it: without the "&" that marks
// its mnemonic ("&&" stands for an "&" shown).
inline QString Shown(QString text) {
  text.replace("&&", QChar(0x1));
  text.remove('&');
  return text.replace(QChar(0x1), "&");
}

// Saves a picture of a window for the README when QUORRIN_SCREENSHOTS names a folder.
inline void Screenshot(QWidget* window, const char* name) {
  const char* folder = std::getenv("QUORRIN_SCREENSHOTS");
  if (folder != nullptr) window->grab().save(QString(folder) + "/" + name);
}

}  // namespace quorrin::testing
