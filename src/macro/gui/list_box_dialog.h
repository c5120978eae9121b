#pragma once
// The list-box dialog of scripts (ShowListBox): the captions in a list, OK
// and Cancel. The first row is selected when the dialog opens, so OK at once
// takes the row the eye reads first. A double click on a row counts as OK on
// that row. OK with no row selected (an empty list) answers ok with index
// -1, which ShowListBox refuses.
//
// The desktop program's Ui shows it through ChooseFromListBox; texts cross
// in as cp1252 bytes.

#include <QDialog>
#include <string>
#include <vector>

#include "platform/ui.h"

class QFrame;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace quorrin {

class ListBoxDialog : public QDialog {
  Q_OBJECT

 public:
  ListBoxDialog(QWidget* parent, const std::string& caption, const std::vector<std::string>& items);

  // The answer once the dialog is closed: OK (a button or a double click)
  // with the selected row, or not OK.
  ListChoice Choice() const;

  QListWidget* list() const { return list_box_; }
  QPushButton* ok_button() const { return ok_button_; }
  QPushButton* cancel_button() const { return cancel_button_; }

 private slots:
  void OnOkClicked();
  void OnCancelClicked();
  void OnRowDoubleClicked(QListWidgetItem* item);

 private:
  QFrame* bevel_;
  QListWidget* list_box_;
  QPushButton* ok_button_;
  QPushButton* cancel_button_;
};

// Shows the dialog modally and returns its answer.
ListChoice ChooseFromListBox(QWidget* parent, const std::string& caption,
                             const std::vector<std::string>& items);

}  // namespace quorrin
