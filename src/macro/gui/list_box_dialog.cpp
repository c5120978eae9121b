/*
 * Shows a fixed-size modal list and reports which row was picked. ChooseFromListBox builds the
 * dialog, runs it and then asks for Choice, which combines the dialog's result code with the
 * list's selection. The OK button and a double click both end in accept, Cancel in reject.
 */
#include "macro/gui/list_box_dialog.h"

#include <QFrame>
#include <QListWidget>
#include <QPushButton>

#include "platform/encoding.h"

namespace quorrin {

namespace {

QString Shown(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

}  // namespace

// Each widget gets the dialog as its parent, so Qt deletes them with it and no destructor is
// needed.
ListBoxDialog::ListBoxDialog(QWidget* parent, const std::string& caption,
                             const std::vector<std::string>& items)
    : QDialog(parent),
      bevel_(new QFrame(this)),
      list_box_(new QListWidget(this)),
      ok_button_(new QPushButton("OK", this)),
      cancel_button_(new QPushButton("Cancel", this)) {
  setObjectName("Form15");
  // A blank caption rather than none keeps the title bar's height.
  setWindowTitle(caption.empty() ? QString(" ") : Shown(caption));
  setFixedSize(369, 265);

  bevel_->setObjectName("Bevel1");
  bevel_->setFrameShape(QFrame::Box);
  bevel_->setFrameShadow(QFrame::Sunken);
  // The frame is created before the list and so lies beneath it; the list sits 8 pixels inside its
  // left edge and, as 8 + 353 = 361 of 369, its right edge.
  bevel_->setGeometry(0, 0, 369, 217);

  list_box_->setObjectName("ListBox1");
  list_box_->setGeometry(8, 8, 353, 201);
  list_box_->setSelectionMode(QAbstractItemView::SingleSelection);
  for (const auto& item : items) list_box_->addItem(Shown(item));
  if (list_box_->count() > 0) list_box_->setCurrentRow(0);

  ok_button_->setObjectName("Button1");
  ok_button_->setGeometry(96, 224, 97, 33);
  ok_button_->setDefault(true);
  cancel_button_->setObjectName("Button2");
  cancel_button_->setGeometry(200, 224, 97, 33);

  connect(ok_button_, &QPushButton::clicked, this, &ListBoxDialog::OnOkClicked);
  connect(cancel_button_, &QPushButton::clicked, this, &ListBoxDialog::OnCancelClicked);
  connect(list_box_, &QListWidget::itemDoubleClicked, this, &ListBoxDialog::OnRowDoubleClicked);
}

ListChoice ListBoxDialog::Choice() const {
  if (result() != QDialog::Accepted) return ListChoice{};
  QListWidgetItem* current = list_box_->currentItem();
  // The current item can be unselected, so both are checked; otherwise the index is -1 while ok
  // stays true.
  int index = current != nullptr && current->isSelected() ? list_box_->row(current) : -1;
  return ListChoice{true, index};
}

void ListBoxDialog::OnOkClicked() { accept(); }

void ListBoxDialog::OnCancelClicked() { reject(); }

void ListBoxDialog::OnRowDoubleClicked(QListWidgetItem* item) {
  // The first click of a double click selects the row under it.
  list_box_->setCurrentItem(item);
  item->setSelected(true);
  accept();
}

ListChoice ChooseFromListBox(QWidget* parent, const std::string& caption,
                             const std::vector<std::string>& items) {
  ListBoxDialog dialog(parent, caption, items);
  // Blocks until the dialog closes; Choice must be read before the local dialog is destroyed.
  dialog.exec();
  return dialog.Choice();
}

}  // namespace quorrin
