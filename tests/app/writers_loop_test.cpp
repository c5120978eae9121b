// The writer's loop in the desktop program, on Qt's offscreen platform: a
// saved edit shows in the window at the same point of the walk, Back, the
// keys that choose, and the Recent Dialogues list.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "app/program.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "platform/files.h"
#include "platform/scripted_ui.h"
#include "support/program_files.h"
#include "support/temp_folder.h"
#include "support/window_helpers.h"

namespace quorrin {
namespace {

using testing::DoubleClickRow;
using testing::Rows;

// Option 101 sets a flag that option 103 needs; 108 needs a flag nothing sets.
const char* const kBaker =
    "{1}{Flour or bread?}{Flour or bread?}{}{}{}{}\n"
    "{101}{Flour.}{}{1}{}{2}{gf 5 1}\n"
    "{102}{Nothing.}{}{1}{}{0}{}\n"
    "{108}{The guild sent me.}{}{1}{gf 12 1}{3}{}\n"
    "{2}{One sack.}{One sack.}{}{}{}{}\n"
    "{103}{And bread.}{}{1}{gf 5 1}{3}{gv 8 2}\n"
    "{104}{Thanks.}{}{1}{}{0}{}\n"
    "{3}{Fresh this morning.}{Fresh this morning.}{}{}{}{}\n"
    "{105}{Bye.}{}{1}{}{0}{}\n";

class WritersLoopTest : public ::testing::Test {
 protected:
  WritersLoopTest() {
    testing::WriteProgramFiles(folder_);
    dialogue_ = folder_.Write("game/dlg/01600Tam_the_Baker.dlg", kBaker);
    std::filesystem::create_directories(folder_.path() / "game" / "scr");
    WriteGameScriptFile(folder_.path() / "game" / "scr" / "01600Tam_the_Baker.scr",
                        CompileGameScriptSource("line then 4 n1\n"));
    Open();
  }

  // The program as it starts, on the same program folder each time.
  void Open() {
    program_.reset();
    SessionSetup setup;
    setup.program_folder = folder_.path() / "program";
    setup.messages_file = folder_.path() / "messages.scp";
    setup.game_folder = "";
    setup.keep_recent_dialogues = true;
    session_ = std::make_unique<Session>(ui_, clock_, std::move(setup));
    program_ = std::make_unique<Program>(*session_, ui_);
    window().show();
    QApplication::setActiveWindow(&window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  }

  MainWindow& window() { return program_->main_window(); }
  QString Npc() { return window().npc_line()->toPlainText(); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&window(), key, modifiers);
  }
  void LoadAndBegin() {
    program_->Run([this] { session_->OpenDialogue(dialogue_); });
    QTest::mouseClick(window().begin_test(), Qt::LeftButton);
  }
  // Saves the dialogue as editors do: a temporary file renamed over it.
  void SaveThroughRename(const std::string& text) {
    const auto temporary = dialogue_.parent_path() / ".01600Tam_the_Baker.dlg.swp";
    WriteFile(temporary, text);
    std::filesystem::rename(temporary, dialogue_);
  }
  static std::string Replaced(std::string text, const std::string& old_text, const std::string& new_text) {
    for (auto at = text.find(old_text); at != std::string::npos; at = text.find(old_text)) {
      text.replace(at, old_text.size(), new_text);
    }
    return text;
  }

  testing::TempFolder folder_;
  std::filesystem::path dialogue_;
  ScriptedUi ui_;
  FixedClock clock_{LocalTime{2026, 12, 16, 14, 0, 0}};
  std::unique_ptr<Session> session_;
  std::unique_ptr<Program> program_;
};

TEST_F(WritersLoopTest, aSavedEditShowsAtTheSamePointOfTheWalkAndABurstReloadsOnce) {
  LoadAndBegin();
  Key(Qt::Key_1);
  Key(Qt::Key_1);
  ASSERT_EQ(Npc(), "Fresh this morning.");
  int loads = 0;
  Subscriptions counting;
  counting.Add(session_->dialogue_loaded, [&loads] { ++loads; });

  SaveThroughRename(Replaced(kBaker, "Fresh this morning.", "Baked at dawn."));
  SaveThroughRename(Replaced(kBaker, "Fresh this morning.", "Baked at dawn!"));
  SaveThroughRename(Replaced(kBaker, "Fresh this morning.", "Baked at dawn, still warm."));
  EXPECT_TRUE(QTest::qWaitFor([this] { return Npc() == "Baked at dawn, still warm."; }, 5000)) << Npc().toStdString();
  QTest::qWait(2 * DialogueWatcher::kQuietMilliseconds);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(session_->engine().vars().GetOrWarn("Global Variable 8"), "2");
  EXPECT_TRUE(window().back()->isEnabled());

  // A second save still reaches the window: the renamed file is watched again.
  SaveThroughRename(Replaced(kBaker, "Fresh this morning.", "Rye today."));
  EXPECT_TRUE(QTest::qWaitFor([this] { return Npc() == "Rye today."; }, 5000)) << Npc().toStdString();
}

TEST_F(WritersLoopTest, whereTheChosenOptionIsGoneTheWalkStopsAndSaysSo) {
  LoadAndBegin();
  Key(Qt::Key_1);
  Key(Qt::Key_1);
  SaveThroughRename(Replaced(kBaker, "{103}{And bread.}{}{1}{gf 5 1}", "{103}{And bread.}{}{1}{gf 5 9}"));
  const QString stop = "The walk stops at line 2: option 103 is no longer listed";
  EXPECT_TRUE(QTest::qWaitFor([&] { return window().statusBar()->currentMessage() == stop; }, 5000))
      << window().statusBar()->currentMessage().toStdString();
  EXPECT_EQ(Npc(), "One sack.");
  EXPECT_EQ(Rows(program_->command_tracer().list()->model()).last(), stop);
}

TEST_F(WritersLoopTest, reloadOnSaveCanBeSwitchedOff) {
  LoadAndBegin();
  window().reload_on_save()->trigger();
  EXPECT_FALSE(window().reload_on_save()->isChecked());
  SaveThroughRename(Replaced(kBaker, "Flour or bread?", "Rye or wheat?"));
  QTest::qWait(3 * DialogueWatcher::kQuietMilliseconds);
  EXPECT_EQ(Npc(), "Flour or bread?");
  // Switched on again, the save made meanwhile is loaded.
  window().reload_on_save()->trigger();
  EXPECT_TRUE(QTest::qWaitFor([this] { return Npc() == "Rye or wheat?"; }, 5000)) << Npc().toStdString();
}

TEST_F(WritersLoopTest, backReturnsStepByStepAndForwardAgainGivesTheSameTranscript) {
  LoadAndBegin();
  const auto transcript = folder_.path() / "program" / "dialog_transcript.txt";
  const std::string at_start = ReadWholeFile(transcript);
  EXPECT_FALSE(window().back()->isEnabled());
  Key(Qt::Key_1);
  Key(Qt::Key_1);
  const std::string forward = ReadWholeFile(transcript);
  const QStringList tracer = Rows(program_->command_tracer().list()->model());

  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Npc(), "One sack.");
  EXPECT_EQ(Rows(window().options()->model()), (QStringList{"And bread.", "Thanks."}));
  EXPECT_EQ(session_->engine().vars().GetOrWarn("Global Variable 8"), "0");
  QTest::mouseClick(window().back(), Qt::LeftButton);
  EXPECT_EQ(Npc(), "Flour or bread?");
  EXPECT_EQ(ReadWholeFile(transcript), at_start);
  EXPECT_EQ(session_->engine().vars().GetOrWarn("Global Flag 5"), "0");
  EXPECT_FALSE(window().back()->isEnabled());

  Key(Qt::Key_1);
  Key(Qt::Key_1);
  EXPECT_EQ(ReadWholeFile(transcript), forward);
  EXPECT_EQ(Rows(program_->command_tracer().list()->model()), tracer);
}

TEST_F(WritersLoopTest, theProgramCanBeDrivenFromTheKeyboard) {
  ui_.QueueFile(PathText(dialogue_));
  Key(Qt::Key_O, Qt::ControlModifier);  // Load DLG + SCR
  EXPECT_EQ(window().windowTitle(), "Quorrin - [01600Tam_the_Baker.dlg]");
  VariablesWindow& vars = program_->variables();
  ASSERT_TRUE(vars.isVisible());
  QApplication::setActiveWindow(&vars);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&vars));
  QTest::keyClick(&vars, Qt::Key_Escape);
  EXPECT_FALSE(vars.isVisible());

  QApplication::setActiveWindow(&window());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  Key(Qt::Key_F5);
  EXPECT_EQ(Npc(), "Flour or bread?");
  window().options()->setFocus();
  window().options()->setCurrentIndex(window().options()->model()->index(0, 0));
  QTest::keyClick(window().options(), Qt::Key_Space);
  EXPECT_EQ(Npc(), "One sack.");
  Key(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(window().isVisible());
}

TEST_F(WritersLoopTest, theNumberKeysAndEnterChooseOptions) {
  LoadAndBegin();
  Key(Qt::Key_3);  // only two options are listed: nothing happens
  EXPECT_EQ(Npc(), "Flour or bread?");
  Key(Qt::Key_2);
  EXPECT_FALSE(session_->engine().dialogue_running);  // "Nothing." ends the dialogue

  QTest::mouseClick(window().begin_test(), Qt::LeftButton);
  window().options()->setCurrentIndex(window().options()->model()->index(0, 0));
  Key(Qt::Key_Return);
  EXPECT_EQ(Npc(), "One sack.");
}

TEST_F(WritersLoopTest, recentDialoguesAreKeptAcrossARestart) {
  EXPECT_FALSE(window().recent_dialogues()->isEnabled());
  const auto other = folder_.Write("game/dlg/01601Una.dlg", "{1}{Hm?}{Hm?}{}{}{}{}\n{101}{Bye.}{}{1}{}{0}{}\n");
  ui_.QueueStartLine(0);
  program_->Run([&] { session_->OpenDialogue(other); });
  program_->Run([this] { session_->OpenDialogue(dialogue_); });
  ASSERT_EQ(window().recent_dialogues()->actions().size(), 2);
  EXPECT_EQ(window().recent_dialogues()->actions()[0]->text(), QString::fromStdString("&1 " + PathText(dialogue_)));
  window().close();

  Open();
  const auto actions = window().recent_dialogues()->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[1]->text(), QString::fromStdString("&2 " + PathText(other)));
  ui_.QueueStartLine(0);
  actions[1]->trigger();
  EXPECT_EQ(window().windowTitle(), "Quorrin - [01601Una.dlg]");
  EXPECT_EQ(window().recent_dialogues()->actions()[0]->text(), QString::fromStdString("&1 " + PathText(other)));
}

TEST_F(WritersLoopTest, blockedOptionsAreShownGreyedWithWhyAndCtrlChoosesThem) {
  LoadAndBegin();
  EXPECT_EQ(Rows(window().options()->model()), (QStringList{"Flour.", "Nothing."}));
  QTest::mouseClick(window().show_blocked(), Qt::LeftButton);
  QAbstractItemModel* rows = window().options()->model();
  EXPECT_EQ(Rows(rows), (QStringList{"Flour.", "Nothing.", "The guild sent me.   [blocked: gf 12 1: Global Flag 12 is 0]"}));
  EXPECT_EQ(rows->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
  EXPECT_FALSE(rows->index(0, 0).data(Qt::ForegroundRole).isValid());
  testing::Screenshot(&window(), "blocked-options.png");

  // A value typed for the flag shows at once in what the blocked option read.
  session_->engine().vars().SetIfPresent("Global Flag 12", "1");
  EXPECT_TRUE(Rows(rows).last().endsWith("[blocked: its conditions hold now, but failed when the line was presented]"))
      << Rows(rows).last().toStdString();
  session_->engine().vars().SetIfPresent("Global Flag 12", "0");

  DoubleClickRow(window().options(), 2);
  EXPECT_EQ(Npc(), "Flour or bread?");
  EXPECT_TRUE(window().statusBar()->currentMessage().contains("hold Ctrl to choose it anyway"));
  DoubleClickRow(window().options(), 2, Qt::ControlModifier);
  EXPECT_EQ(Npc(), "Fresh this morning.");
  EXPECT_TRUE(Rows(program_->command_tracer().list()->model()).contains("Option 108 is chosen although its conditions fail."));
  EXPECT_TRUE(window().back()->isEnabled());
}

TEST_F(WritersLoopTest, testFromHereBeginsAtAPickedLineAfterTheScriptsOpening) {
  auto* test_from_here = window().findChild<QAction*>("TestFromHere");
  ASSERT_NE(test_from_here, nullptr);
  program_->Run([this] { session_->OpenDialogue(dialogue_); });
  EXPECT_TRUE(test_from_here->isEnabled());
  ui_.QueueStartLine(1);  // the rows are the NPC lines: 1, 2, 3
  test_from_here->trigger();
  EXPECT_EQ(Npc(), "One sack.");
  const QStringList tracer = Rows(program_->command_tracer().list()->model());
  EXPECT_EQ(tracer.first(), "Script runs on line 0");
  EXPECT_TRUE(tracer.contains("Test from here: line 2.")) << tracer.join(" | ").toStdString();
  EXPECT_EQ(Rows(window().options()->model()), (QStringList{"Thanks."}));  // the flag of 101 is not up

  // A save begins there again.
  SaveThroughRename(Replaced(kBaker, "One sack.", "Two sacks."));
  EXPECT_TRUE(QTest::qWaitFor([this] { return Npc() == "Two sacks."; }, 5000)) << Npc().toStdString();
}

TEST_F(WritersLoopTest, theMainWindowResizesAndEveryWindowComesBackWhereItWas) {
  const QSize first = window().size();
  EXPECT_EQ(first.width(), 624);
  EXPECT_LT(window().minimumWidth(), first.width());
  window().move(40, 30);
  window().resize(800, 600);
  program_->Run([this] { session_->OpenDialogue(dialogue_); });  // shows the variables window
  VariablesWindow& vars = program_->variables();
  ASSERT_TRUE(vars.isVisible());
  vars.move(700, 50);
  vars.resize(320, 500);
  window().close();
  const std::string settings = ReadWholeFile(folder_.path() / "program" / "quorrin.ini");
  EXPECT_NE(settings.find("[Window Places]\r\n"), std::string::npos) << settings;
  // The script window was never shown: it has no place to keep.
  EXPECT_EQ(settings.find("scriptdebugger="), std::string::npos) << settings;

  Open();
  EXPECT_EQ(window().size(), QSize(800, 600));
  EXPECT_EQ(window().pos(), QPoint(40, 30));
  EXPECT_EQ(program_->variables().size(), QSize(320, 500));
  EXPECT_EQ(program_->variables().pos(), QPoint(700, 50));
}

TEST_F(WritersLoopTest, theDialogueGraphFollowsTheWalkAndAClickBeginsThere) {
  LoadAndBegin();
  QAction* show_graph = window().findChild<QAction*>("DialogueGraph");
  ASSERT_NE(show_graph, nullptr);
  show_graph->trigger();
  DialogueGraphWindow& graph = program_->dialogue_graph();
  ASSERT_TRUE(graph.isVisible());
  EXPECT_EQ(graph.line_ids(), (QStringList{"r0", "r4", "r7"}));  // the records of lines 1, 2 and 3
  EXPECT_TRUE(graph.canvas()->renderer().isValid());
  EXPECT_NE(graph.dot().find("  r0 [penwidth=4"), std::string::npos) << graph.dot();
  EXPECT_NE(graph.dot().find("  r3 [style=dashed"), std::string::npos) << graph.dot();  // option 108 is blocked
  Key(Qt::Key_1);  // to line 2: the outline moves with the walk
  EXPECT_NE(graph.dot().find("  r4 [penwidth=4"), std::string::npos) << graph.dot();
  testing::Screenshot(&graph, "dialogue-graph.png");

  // A click on line 3's box begins the test there.
  const QRectF place = graph.canvas()->PlaceOf("r7");
  ASSERT_FALSE(place.isEmpty());
  QTest::mouseClick(graph.canvas(), Qt::LeftButton, Qt::NoModifier, place.center().toPoint());
  EXPECT_EQ(Npc(), "Fresh this morning.");
  EXPECT_TRUE(Rows(program_->command_tracer().list()->model()).contains("Test from here: line 3."));
  EXPECT_NE(graph.dot().find("  r7 [penwidth=4"), std::string::npos);
}

}  // namespace
}  // namespace quorrin
