#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "app/main_window.h"

namespace quorrin {
namespace {

TEST(MainWindowTest, isCaptionedQuorrinWithTheFileMenu) {
  Tmainwindow window;
  EXPECT_EQ(window.windowTitle(), "Quorrin");
  QStringList menus;
  for (QAction* action : window.menuBar()->actions()) menus << action->text();
  EXPECT_TRUE(menus.contains("File"));

  auto* quit = window.findChild<QAction*>("Quit1");
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->text(), "Quit");
  window.show();
  quit->trigger();
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace quorrin

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
