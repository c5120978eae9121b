// The desktop program's windows over a real session, on Qt's offscreen
// platform. The session's Ui is a ScriptedUi, so the file dialog and the
// message boxes are answered and recorded while every window is real.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <fstream>

#include "app/program.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "platform/scripted_ui.h"
#include "support/program_files.h"
#include "support/temp_folder.h"
#include "support/window_helpers.h"

// Readable failures for Qt's strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to sit in the
// namespace of Qt's own types, which the macros around it open when Qt was built with one. A list
// of File and Logs prints as File | Logs.
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << list.join(" | ").toStdString(); }
QT_END_NAMESPACE

namespace quorrin {
namespace {

std::string ReadText(const std::filesystem::path& file) { return testing::TempFolder::ReadFile(file); }

using testing::DoubleClickRow;
using testing::Rows;
using testing::Screenshot;

// Builds a fresh program folder, session and set of windows for each test. The session is a member
// and so is constructed before the constructor body writes the files; the Program is made at the
// end of that body.
class DesktopTest : public ::testing::Test {
 protected:
  DesktopTest() {
    testing::WriteProgramFiles(folder_);
    folder_.Write("game/dlg/01500Kay_the_Clerk.dlg",
                  "{1}{The ledger is open.}{The ledger is open.}{}{}{}{lc 2 7}\n"
                  "{101}{Let me see it.}{}{1}{gv 12 5}{2}{gf 3 1}\n"
                  "{102}{Goodbye.}{}{1}{}{0}{}\n"
                  "{2}{Counted twice, then.}{Counted twice, then.}{}{}{}{}\n"
                  "{103}{Thanks.}{}{1}{}{0}{}\n");
    std::filesystem::create_directories(folder_.path() / "game" / "scr");
    WriteGameScriptFile(folder_.path() / "game" / "scr" / "01500Kay_the_Clerk.scr",
                        CompileGameScriptSource("line then 4 n1\n"));
    // Made here and not in a member initializer, which would run before the files above are on
    // disk.
    program_ = std::make_unique<Program>(session_, ui_);
  }

  // Looks the action up by object name and gives null when there is none. The menu test checks for
  // that; the other tests use the result directly, so renaming an action would crash them rather
  // than fail an expectation.
  QAction* Action(const char* name) { return program_->main_window().findChild<QAction*>(name); }

  // The declaration order matters: the session's initializer uses the folder, the Ui and the
  // clock, and the program is given the session. Destruction runs in reverse, so the windows go
  // before the session they show.
  testing::TempFolder folder_;
  ScriptedUi ui_;
  FixedClock clock_{LocalTime{2026, 12, 16, 14, 0, 0}};
  Session session_{
      ui_, clock_,
      SessionSetup{folder_.path() / "program", folder_.path() / "messages.scp", "", nullptr, false}};
  std::unique_ptr<Program> program_;
};

TEST_F(DesktopTest, theMainWindowHasTheMenusOfTheProgram) {
  MainWindow& window = program_->main_window();
  EXPECT_EQ(window.windowTitle(), "Quorrin");
  QStringList menus;
  for (QAction* action : window.menuBar()->actions()) {
    if (action->isVisible()) menus << testing::Shown(action->text());
  }
  EXPECT_EQ(menus,
            (QStringList{"File", "Logs", "Audio", "Script", "Window", "Help"}));  // "DAT File" is hidden
  for (const char* name : {"LoadDLGSCR1", "ReadDLGfromaDATFile1", "Quit1", "SelectanotherDLG1",
                           "ViewSCRIPTlog1", "ViewDialogErrorlog1", "Stopaudio1", "Flushimportedvariables1",
                           "Showentirescript1", "ScriptDependencies1", "DialogStats1", "VariableEditor1",
                           "ScriptExecuteLog1", "CommandTracer1", "About1"}) {
    EXPECT_NE(Action(name), nullptr) << name;
  }
  EXPECT_EQ(testing::Shown(Action("ViewSCRIPTlog1")->text()), "View Scipt execute log");
  // Every menu and every command in it can be reached with Alt and a letter
  // of its own.
  const auto check_mnemonics = [](const QList<QAction*>& actions, const QString& where) {
    // Letters have to differ within one list, so a fresh set is made on each call and two menus
    // may use the same letter. They are compared in lower case, as Alt does not tell F from f.
    QSet<QChar> letters;
    for (QAction* action : actions) {
      if (action->isSeparator()) continue;
      const QString text = action->text();
      const qsizetype at = text.indexOf('&');
      // A text without '&' or with nothing after it stops the check of this list; the assertion
      // returns from the lambda, not from the test, so the next menu is still checked.
      ASSERT_TRUE(at >= 0 && at + 1 < text.size()) << where.toStdString() << ": " << text.toStdString();
      const QChar letter = text.at(at + 1).toLower();
      EXPECT_FALSE(letters.contains(letter)) << where.toStdString() << ": " << text.toStdString();
      letters.insert(letter);
    }
  };
  check_mnemonics(window.menuBar()->actions(), "menu bar");
  // Hidden menus are not filtered out here, so "DAT File" has to keep its letters distinct too.
  for (QAction* menu : window.menuBar()->actions()) {
    check_mnemonics(menu->menu()->actions(), menu->text());
  }
  EXPECT_FALSE(Action("DialogStats1")->isEnabled());
  EXPECT_TRUE(window.begin_test()->isEnabled());
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / "program" / "defaultvars.tmp"));
}

TEST_F(DesktopTest, aWriterLoadsADialoguePlaysItAndWatchesTheVariables) {
  MainWindow& window = program_->main_window();
  window.show();
  // The answer has to be queued before the action is triggered, because the load asks for its file
  // during the trigger.
  ui_.QueueFile((folder_.path() / "game" / "dlg" / "01500Kay_the_Clerk.dlg").string());
  Action("LoadDLGSCR1")->trigger();
  EXPECT_EQ(window.windowTitle(), "Quorrin - [01500Kay_the_Clerk.dlg]");
  EXPECT_TRUE(Action("DialogStats1")->isEnabled());
  EXPECT_TRUE(program_->variables().isVisible());

  QTest::mouseClick(window.begin_test(), Qt::LeftButton);
  EXPECT_EQ(window.npc_line()->toPlainText(), "The ledger is open.");
  EXPECT_EQ(Rows(window.options()->model()), QStringList{"Goodbye."});  // gv 12 is 0
  EXPECT_TRUE(program_->command_tracer().isVisible());
  EXPECT_EQ(Rows(program_->command_tracer().list()->model()).first(), "Script runs on line 0");
  EXPECT_EQ(Rows(program_->script_execution_window().list()->model()).first(),
            "[0] open the dialogue at line 1");

  // A value typed into the grid goes straight into the world variables.
  QAbstractItemModel* grid = program_->variables().grid()->model();
  const int row = static_cast<int>(Rows(grid).indexOf("Global Variable 12"));
  // indexOf gives -1 for a missing name, so this stops the test before the row is used.
  ASSERT_GE(row, 0);
  grid->setData(grid->index(row, 1), "5");
  EXPECT_EQ(session_.engine().vars().GetOrWarn("Global Variable 12"), "5");
  EXPECT_EQ(grid->index(static_cast<int>(Rows(grid).indexOf("Counter 2")), 1).data().toString(), "7");

  // The line numbers box numbers what is shown; it does not present the line
  // again, so the option that now passes is listed only once the test restarts.
  QTest::mouseClick(window.line_numbers(), Qt::LeftButton);
  EXPECT_EQ(window.npc_line()->toPlainText(), "(1) The ledger is open.");
  EXPECT_EQ(Rows(window.options()->model()), QStringList{"(102) Goodbye."});
  // Beginning again keeps the world variables: variable 12 is still 5, so "gv 12 5" now passes and
  // option 101 joins the list.
  QTest::mouseClick(window.begin_test(), Qt::LeftButton);
  EXPECT_EQ(Rows(window.options()->model()), (QStringList{"(101) Let me see it.", "(102) Goodbye."}));
  Screenshot(&window, "main-window.png");

  DoubleClickRow(window.options(), 0);
  EXPECT_EQ(window.npc_line()->toPlainText(), "(2) Counted twice, then.");
  EXPECT_EQ(grid->index(static_cast<int>(Rows(grid).indexOf("Global Flag 3")), 1).data().toString(), "1");
  Screenshot(&program_->variables(), "variables.png");
  Screenshot(&program_->command_tracer(), "command-tracer.png");

  // Row 0 is now option 103; its target 0 stops the dialogue and leaves no options.
  DoubleClickRow(window.options(), 0);
  EXPECT_EQ(Rows(window.options()->model()), QStringList{});
  EXPECT_EQ(Rows(program_->command_tracer().list()->model()).last(), "dialogue stopped.");
  EXPECT_EQ(ReadText(folder_.path() / "program" / "dialog_transcript.txt"),
            "Kay the Clerk: The ledger is open.\r\nKay the Clerk: (1) The ledger is open.\r\n"
            ": (101) Let me see it.\r\nKay the Clerk: (2) Counted twice, then.\r\n: (103) Thanks.\r\n");
}

TEST_F(DesktopTest, theGridRefusesATypedValueThatIsNoWholeNumber) {
  ui_.QueueFile((folder_.path() / "game" / "dlg" / "01500Kay_the_Clerk.dlg").string());
  Action("LoadDLGSCR1")->trigger();
  QTableView* grid = program_->variables().grid();
  // A missing row name would give row -1 and an invalid index, which the assertion below catches.
  const QModelIndex cell =
      grid->model()->index(static_cast<int>(Rows(grid->model()).indexOf("Global Variable 12")), 1);
  ASSERT_TRUE(cell.isValid());
  // Goes through the grid's real cell editor, unlike setData in the test above, so the refusal is
  // checked along the path a user's typing takes.
  auto type = [&](const char* text) {
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    // Makes the typed text replace the old value; otherwise 7 typed beside the 0 could be read as
    // 70.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the cell commits on the next turn of the loop
  };
  type("abc");
  EXPECT_EQ(ui_.messages(), std::vector<std::string>{"\"abc\" is not a whole number from -2147483648 to "
                                                     "2147483647: Global Variable 12 keeps its value 0."});
  EXPECT_EQ(cell.data().toString(), "0");
  type("7");
  EXPECT_EQ(session_.engine().vars().GetOrWarn("Global Variable 12"), "7");
  // The same single message as before shows that the accepted 7 raised no further box.
  EXPECT_EQ(ui_.messages(), std::vector<std::string>{"\"abc\" is not a whole number from -2147483648 to "
                                                     "2147483647: Global Variable 12 keeps its value 0."});
}

TEST_F(DesktopTest, aDialogueWithProblemsOpensTheErrorLogAndItsFileInTheEditor) {
  folder_.Write("game/dlg/00020Bad.dlg", "{}{Hello.}{Hello.}{}{}{}{}\n");
  ui_.QueueFile((folder_.path() / "game" / "dlg" / "00020Bad.dlg").string());
  ui_.QueueStartLine(0);
  Action("LoadDLGSCR1")->trigger();
  DialogueErrorLogWindow& log = program_->error_log();
  EXPECT_TRUE(log.isVisible());
  EXPECT_TRUE(log.memo()->toPlainText().contains("(00020Bad.dlg, line 0)"));
  QTest::mouseClick(log.findChild<QPushButton*>("Button2"), Qt::LeftButton);
  EXPECT_EQ(ui_.events().back().type, ScriptedUi::EventType::kEditor);
  EXPECT_EQ(ui_.events().back().text, "00020Bad.dlg");
}

TEST_F(DesktopTest, quitWritesTheSettings) {
  // Shown first, so that the window being invisible after Quit proves that Quit closed it; a
  // window never shown would pass as well.
  program_->main_window().show();
  ui_.QueueFile((folder_.path() / "game" / "dlg" / "01500Kay_the_Clerk.dlg").string());
  Action("LoadDLGSCR1")->trigger();
  Action("Quit1")->trigger();
  EXPECT_FALSE(program_->main_window().isVisible());
  // The window places are kept in a section of their own.
  const std::string settings = ReadText(folder_.path() / "program" / "quorrin.ini");
  // The section header is part of the searched text, so LastDLGDir has to be the first key under
  // [General]. Its value is the folder of the dialogue just loaded, without the file name.
  EXPECT_NE(settings.find("[General]\r\nLastDLGDir=" + (folder_.path() / "game" / "dlg").string() + "\r\n"),
            std::string::npos)
      << settings;
  EXPECT_NE(settings.find("[Window Places]\r\nmainwindow="), std::string::npos) << settings;
}

}  // namespace
}  // namespace quorrin
