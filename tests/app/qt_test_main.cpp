// Window tests run on Qt's offscreen platform, on one screen of 1280 x 800
// (a common laptop's), so window placement is checked where it matters; Qt
// needs its application object before the first widget.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

int main(int argc, char** argv) {
  QTemporaryFile screens(QDir::tempPath() + "/quorrin-test-screens-XXXXXX.json");
  if (!screens.open()) return 2;
  screens.write(R"({"screens": [{"name": "Laptop", "x": 0, "y": 0, "width": 1280, "height": 800,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  screens.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.fileName()).toLocal8Bit());
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
