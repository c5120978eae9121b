#include "macro/gui/list_box_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace quorrin {
namespace {

const std::vector<std::string> kItems = {"Ann", "Bo", "Caf\xE9"};

TEST(ListBoxDialogTest, showsTheCaptionsUnderTheScriptsCaption) {
  TForm15 dialog(nullptr, "Choose one", kItems);
  EXPECT_EQ(dialog.windowTitle(), "Choose one");
  ASSERT_EQ(dialog.ListBox1()->count(), 3);
  EXPECT_EQ(dialog.ListBox1()->item(2)->text(), QString::fromUtf8("Caf\xC3\xA9"));
  EXPECT_EQ(dialog.Button1()->text(), "OK");
  EXPECT_EQ(dialog.Button2()->text(), "Cancel");
  EXPECT_EQ(TForm15(nullptr, "", {}).windowTitle(), " ");
}

TEST(ListBoxDialogTest, okAnswersTheSelectedRowTheFirstUntilAnotherIsClicked) {
  TForm15 chosen(nullptr, "c", kItems);
  chosen.show();
  chosen.ListBox1()->setCurrentRow(1);
  QTest::mouseClick(chosen.Button1(), Qt::LeftButton);
  EXPECT_TRUE(chosen.Choice().ok);
  EXPECT_EQ(chosen.Choice().index, 1);

  TForm15 untouched(nullptr, "c", kItems);
  untouched.show();
  EXPECT_TRUE(untouched.ListBox1()->item(0)->isSelected());
  QTest::mouseClick(untouched.Button1(), Qt::LeftButton);
  EXPECT_TRUE(untouched.Choice().ok);
  EXPECT_EQ(untouched.Choice().index, 0);

  // An empty list has no row to answer.
  TForm15 empty(nullptr, "c", {});
  empty.show();
  QTest::mouseClick(empty.Button1(), Qt::LeftButton);
  EXPECT_TRUE(empty.Choice().ok);
  EXPECT_EQ(empty.Choice().index, -1);
}

TEST(ListBoxDialogTest, aDoubleClickCountsAsOkOnTheClickedRow) {
  TForm15 dialog(nullptr, "c", kItems);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QListWidget* list = dialog.ListBox1();
  QRect row = list->visualItemRect(list->item(2));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(dialog.Choice().ok);
  EXPECT_EQ(dialog.Choice().index, 2);
}

TEST(ListBoxDialogTest, cancelAnswersNotOk) {
  TForm15 dialog(nullptr, "c", kItems);
  dialog.show();
  dialog.ListBox1()->setCurrentRow(0);
  QTest::mouseClick(dialog.Button2(), Qt::LeftButton);
  EXPECT_FALSE(dialog.Choice().ok);
}

}  // namespace
}  // namespace quorrin

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
