#pragma once
// What window tests do with the desktop program's widgets on Qt's offscreen
// platform. Header-only, for test programs that link Qt Test.

#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>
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

// A user's double click on a row of a list.
inline void DoubleClickRow(QListView* list, int row) {
  const QRect rect = list->visualRect(list->model()->index(row, 0));
  // Well apart from any earlier click, so the two presses make one double click.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Saves a picture of a window for the README when QUORRIN_SCREENSHOTS names a folder.
inline void Screenshot(QWidget* window, const char* name) {
  const char* folder = std::getenv("QUORRIN_SCREENSHOTS");
  if (folder != nullptr) window->grab().save(QString(folder) + "/" + name);
}

}  // namespace quorrin::testing
