/*
 * Drives a real dialog with simulated mouse clicks and checks the ok flag and the row that
 * Choice() reports. The dialogs are opened with show(), which returns at once, so the test itself
 * can click and then read the answer. main() supplies the QApplication that has to exist before a
 * widget is built.
 */
#include "macro/gui/list_box_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace quorrin {
namespace {

// The last caption ends in the single byte E9, which the dialog must show as the letter that UTF-8
// writes as the two bytes C3 A9.
const std::vector<std::string> kItems = {"Ann", "Bo", "Caf\xE9"};

TEST(ListBoxDialogTest, showsTheCaptionsUnderTheScriptsCaption) {
  ListBoxDialog dialog(nullptr, "Choose one", kItems);
  EXPECT_EQ(dialog.windowTitle(), "Choose one");
  ASSERT_EQ(dialog.list()->count(), 3);
  EXPECT_EQ(dialog.list()->item(2)->text(), QString::fromUtf8("Caf\xC3\xA9"));
  EXPECT_EQ(dialog.ok_button()->text(), "OK");
  EXPECT_EQ(dialog.cancel_button()->text(), "Cancel");
  EXPECT_EQ(ListBoxDialog(nullptr, "", {}).windowTitle(), " ");
}

TEST(ListBoxDialogTest, okAnswersTheSelectedRowTheFirstUntilAnotherIsClicked) {
  ListBoxDialog chosen(nullptr, "c", kItems);
  chosen.show();
  chosen.list()->setCurrentRow(1);
  QTest::mouseClick(chosen.ok_button(), Qt::LeftButton);
  EXPECT_TRUE(chosen.Choice().ok);
  EXPECT_EQ(chosen.Choice().index, 1);

  ListBoxDialog untouched(nullptr, "c", kItems);
  untouched.show();
  EXPECT_TRUE(untouched.list()->item(0)->isSelected());
  QTest::mouseClick(untouched.ok_button(), Qt::LeftButton);
  EXPECT_TRUE(untouched.Choice().ok);
  EXPECT_EQ(untouched.Choice().index, 0);

  // An empty list has no row to answer.
  ListBoxDialog empty(nullptr, "c", {});
  empty.show();
  QTest::mouseClick(empty.ok_button(), Qt::LeftButton);
  EXPECT_TRUE(empty.Choice().ok);
  EXPECT_EQ(empty.Choice().index, -1);
}

TEST(ListBoxDialogTest, aDoubleClickCountsAsOkOnTheClickedRow) {
  ListBoxDialog dialog(nullptr, "c", kItems);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QListWidget* list = dialog.list();
  // visualItemRect() answers in viewport coordinates, so the clicks go to the viewport and not to
  // the list itself.
  QRect row = list->visualItemRect(list->item(2));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(dialog.Choice().ok);
  EXPECT_EQ(dialog.Choice().index, 2);
}

TEST(ListBoxDialogTest, cancelAnswersNotOk) {
  ListBoxDialog dialog(nullptr, "c", kItems);
  dialog.show();
  dialog.list()->setCurrentRow(0);
  QTest::mouseClick(dialog.cancel_button(), Qt::LeftButton);
  EXPECT_FALSE(dialog.Choice().ok);
}

}  // namespace
}  // namespace quorrin

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so this has to come first;
  // offscreen needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
