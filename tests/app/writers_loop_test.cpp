// The writer's loop in the desktop program, on Qt's offscreen platform: a
// saved edit shows in the window at the same point of the walk, Back, the
// keys that choose, and the Recent Dialogues list.

#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include "app/program.h"
#include "app/qt_models.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "platform/files.h"
#include "platform/registry.h"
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
    // The script shares the stem 01600Tam_the_Baker with the dialogue, which is how
    // DialogueFiles::Beside pairs them. Loading this dialogue therefore runs a script, while
    // 01601Una in later tests has none.
    WriteGameScriptFile(folder_.path() / "game" / "scr" / "01600Tam_the_Baker.scr",
                        CompileGameScriptSource("line then 4 n1\n"));
    // Open is a void method because ASSERT_TRUE returns from its function, which a constructor
    // does not allow. A fatal failure here makes GoogleTest skip the test body.
    Open();
  }

  // The program as it starts, on the same program folder each time.
  void Open() {
    // The old Program refers to the old Session, so it has to go before session_ is assigned
    // below; the other way round it would be left for a moment with a destroyed session.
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
    // Qt delivers window shortcuts only to the active window, so keys sent before activation could
    // be lost and tests would fail at random.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  }

  // The reference belongs to the current Program. A call to Open destroys that window, so tests
  // must ask again afterwards and not keep a reference or child pointer across a restart.
  MainWindow& window() { return program_->main_window(); }
  QString Npc() { return window().npc_line()->toPlainText(); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&window(), key, modifiers);
  }
  void LoadAndBegin() {
    program_->Run([this] { session_->LoadDialogue(DialogueFiles::Beside(dialogue_)); });
    QTest::mouseClick(window().begin_test(), Qt::LeftButton);
  }
  // Saves the dialogue as editors do: a temporary file renamed over it.
  void SaveThroughRename(const std::string& text) {
    // The temporary file lies in the dialogue's own folder so that the rename stays on one file
    // system. The rename puts a different file under the old name, which a watch on the file
    // itself would lose; that is the case the reload tests need.
    const auto temporary = dialogue_.parent_path() / ".01600Tam_the_Baker.dlg.swp";
    WriteFile(temporary, text);
    std::filesystem::rename(temporary, dialogue_);
  }
  static std::string Replaced(std::string text, const std::string& old_text, const std::string& new_text) {
    // Replaces every occurrence, which matters because an NPC line carries its text in two fields.
    // The search starts from the beginning after each replacement, so new_text must not contain
    // old_text and old_text must not be empty, or the loop would never end.
    for (auto at = text.find(old_text); at != std::string::npos; at = text.find(old_text)) {
      text.replace(at, old_text.size(), new_text);
    }
    return text;
  }

  // Members are destroyed in reverse order: the program first, then the session it refers to, then
  // the clock and the scripted answers the session was built with, and the folder last. Keep this
  // order when adding members.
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
  // Subscribed after the first load, so the counter sees reloads only.
  counting.Add(session_->dialogue_loaded, [&loads] { ++loads; });

  // The three saves differ, so the text that appears tells which one was loaded. No events are
  // processed between them; the program gets to react once qWaitFor runs the event loop.
  SaveThroughRename(Replaced(kBaker, "Fresh this morning.", "Baked at dawn."));
  SaveThroughRename(Replaced(kBaker, "Fresh this morning.", "Baked at dawn!"));
  SaveThroughRename(Replaced(kBaker, "Fresh this morning.", "Baked at dawn, still warm."));
  EXPECT_TRUE(QTest::qWaitFor([this] { return Npc() == "Baked at dawn, still warm."; }, 5000)) << Npc().toStdString();
  // The text is already right at this point, but a second reload could still be pending. Two more
  // quiet periods give it time to happen and be counted.
  QTest::qWait(2 * DialogueWatcher::kQuietMilliseconds);
  EXPECT_EQ(loads, 1);
  // Option 103's effect, gv 8 2, is still in force after the reload, so the walk's state came back
  // along with its text.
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
  // The same sentence is the last row of the tracer, so it remains readable there after the status
  // bar moves on to another message.
  EXPECT_EQ(Rows(program_->command_tracer().list()->model()).last(), stop);
}

TEST_F(WritersLoopTest, reloadOnSaveCanBeSwitchedOff) {
  LoadAndBegin();
  window().reload_on_save()->trigger();
  EXPECT_FALSE(window().reload_on_save()->isChecked());
  SaveThroughRename(Replaced(kBaker, "Flour or bread?", "Rye or wheat?"));
  // Nothing happening cannot be waited for, so the test lets three quiet periods pass, longer than
  // a reload would need to begin.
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

  // Ctrl+Z and the Back button are two ways to the same step back; the test uses one for each
  // step.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Npc(), "One sack.");
  // Only the last step is undone: variable 8 is 0 again, but flag 5 from option 101 still stands,
  // which is why "And bread." is listed here.
  EXPECT_EQ(Rows(window().options()->model()), (QStringList{"And bread.", "Thanks."}));
  EXPECT_EQ(session_->engine().vars().GetOrWarn("Global Variable 8"), "0");
  QTest::mouseClick(window().back(), Qt::LeftButton);
  EXPECT_EQ(Npc(), "Flour or bread?");
  // The transcript on disk is cut back as well, not just the window. Otherwise going forward again
  // would write the same lines twice, and the comparison with forward below would fail.
  EXPECT_EQ(ReadWholeFile(transcript), at_start);
  EXPECT_EQ(session_->engine().vars().GetOrWarn("Global Flag 5"), "0");
  EXPECT_FALSE(window().back()->isEnabled());

  Key(Qt::Key_1);
  Key(Qt::Key_1);
  EXPECT_EQ(ReadWholeFile(transcript), forward);
  EXPECT_EQ(Rows(program_->command_tracer().list()->model()), tracer);
}

TEST_F(WritersLoopTest, theProgramCanBeDrivenFromTheKeyboard) {
  // Queued before the key is pressed, because Ctrl+O asks for a file at once and the scripted
  // answer must already be waiting.
  ui_.QueueFile(PathText(dialogue_));
  Key(Qt::Key_O, Qt::ControlModifier);  // Load DLG + SCR
  EXPECT_EQ(window().windowTitle(), "Quorrin - [01600Tam_the_Baker.dlg]");
  VariablesWindow& vars = program_->variables();
  ASSERT_TRUE(vars.isVisible());
  QApplication::setActiveWindow(&vars);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&vars));
  QTest::keyClick(&vars, Qt::Key_Escape);
  EXPECT_FALSE(vars.isVisible());

  // Closing the variables window does not by itself make the main window active in a way the test
  // can rely on, so it is activated again before F5.
  QApplication::setActiveWindow(&window());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  Key(Qt::Key_F5);
  EXPECT_EQ(Npc(), "Flour or bread?");
  window().options()->setFocus();
  window().options()->setCurrentIndex(window().options()->model()->index(0, 0));
  // Sent to the list itself, not through Key, because Space acts on the current row of the list
  // that has the focus.
  QTest::keyClick(window().options(), Qt::Key_Space);
  EXPECT_EQ(Npc(), "One sack.");
  Key(Qt::Key_Q, Qt::ControlModifier);
  // Quitting hides the window while program_ still owns it, so window() may be asked here.
  EXPECT_FALSE(window().isVisible());
}

// The number is the row in the list, not the option's id. Key 3 does nothing because option 108 is
// blocked and not shown, and Enter takes the current row.
TEST_F(WritersLoopTest, theNumberKeysAndEnterChooseOptions) {
  LoadAndBegin();
  Key(Qt::Key_3);  // only two options are listed: nothing happens
  EXPECT_EQ(Npc(), "Flour or bread?");
  Key(Qt::Key_2);
  EXPECT_FALSE(session_->engine().dialogue_running());  // "Nothing." ends the dialogue

  QTest::mouseClick(window().begin_test(), Qt::LeftButton);
  window().options()->setCurrentIndex(window().options()->model()->index(0, 0));
  Key(Qt::Key_Return);
  EXPECT_EQ(Npc(), "One sack.");
}

TEST_F(WritersLoopTest, recentDialoguesAreKeptAcrossARestart) {
  EXPECT_FALSE(window().recent_dialogues()->isEnabled());
  const auto other = folder_.Write("game/dlg/01601Una.dlg", "{1}{Hm?}{Hm?}{}{}{}{}\n{101}{Bye.}{}{1}{}{0}{}\n");
  ui_.QueueStartLine(0);
  program_->Run([&] { session_->LoadDialogue(DialogueFiles::Beside(other)); });
  program_->Run([this] { session_->LoadDialogue(DialogueFiles::Beside(dialogue_)); });
  ASSERT_EQ(window().recent_dialogues()->actions().size(), 2);
  // The latest load stands first, so the Baker is number 1 and Una number 2. The ampersand makes
  // the digit the menu entry's access key.
  EXPECT_EQ(window().recent_dialogues()->actions()[0]->text(), QString::fromStdString("&1 " + PathText(dialogue_)));
  window().close();

  Open();
  const auto actions = window().recent_dialogues()->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[1]->text(), QString::fromStdString("&2 " + PathText(other)));
  ui_.QueueStartLine(0);
  actions[1]->trigger();
  EXPECT_EQ(window().windowTitle(), "Quorrin - [01601Una.dlg]");
  // Choosing an old entry moves it to the front. The menu is read anew because the pointers in
  // actions were taken before the load and the menu may have been rebuilt since.
  EXPECT_EQ(window().recent_dialogues()->actions()[0]->text(), QString::fromStdString("&1 " + PathText(other)));
}

TEST_F(WritersLoopTest, blockedOptionsAreShownGreyedWithWhyAndCtrlChoosesThem) {
  LoadAndBegin();
  EXPECT_EQ(Rows(window().options()->model()), (QStringList{"Flour.", "Nothing."}));
  QTest::mouseClick(window().show_blocked(), Qt::LeftButton);
  QAbstractItemModel* rows = window().options()->model();
  EXPECT_EQ(Rows(rows), (QStringList{"Flour.", "Nothing.", "The guild sent me.   [blocked: gf 12 1: Global Flag 12 is 0]"}));
  // Greyed with the palette's colour for what cannot be used, so a dark
  // palette greys it too.
  EXPECT_EQ(rows->index(2, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
            QApplication::palette().color(QPalette::Disabled, QPalette::Text));
  // An option that can be chosen gives no colour of its own, so the view draws it in its normal
  // text colour.
  EXPECT_FALSE(rows->index(0, 0).data(Qt::ForegroundRole).isValid());
  testing::Screenshot(&window(), "blocked-options.png");

  // What the blocked option read is what the walk read when it presented
  // the line: a value typed since changes nothing there until the line is
  // presented again.
  session_->engine().vars().SetIfPresent("Global Flag 12", "1");
  EXPECT_TRUE(Rows(rows).last().endsWith("[blocked: gf 12 1: Global Flag 12 is 0]")) << Rows(rows).last().toStdString();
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
  program_->Run([this] { session_->LoadDialogue(DialogueFiles::Beside(dialogue_)); });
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
  program_->Run([this] { session_->LoadDialogue(DialogueFiles::Beside(dialogue_)); });  // shows the variables window
  VariablesWindow& vars = program_->variables();
  ASSERT_TRUE(vars.isVisible());
  // The two windows overlap on purpose: the main one spans x 40 to 840 and this one starts at 700.
  // Places set by hand must come back as they were, without being arranged.
  vars.move(700, 50);
  vars.resize(320, 500);
  window().close();
  // Read before Open destroys the program, so the places have to be on disk as soon as the main
  // window is closed.
  const std::string settings = ReadWholeFile(folder_.path() / "program" / "quorrin.ini");
  EXPECT_NE(settings.find("[Window Places]\r\n"), std::string::npos) << settings;
  // The script window was never shown: it has no place to keep.
  EXPECT_EQ(settings.find("scriptdebugger="), std::string::npos) << settings;

  Open();
  EXPECT_EQ(window().size(), QSize(800, 600));
  EXPECT_EQ(window().pos(), QPoint(40, 30));
  // No dialogue is loaded after the restart, so the variables window already has its old size and
  // position before anything shows it.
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
  // An empty rectangle would put the click at a meaningless point, so the test stops here instead
  // of failing later with a puzzling text.
  ASSERT_FALSE(place.isEmpty());
  QTest::mouseClick(graph.canvas(), Qt::LeftButton, Qt::NoModifier, place.center().toPoint());
  EXPECT_EQ(Npc(), "Fresh this morning.");
  EXPECT_TRUE(Rows(program_->command_tracer().list()->model()).contains("Test from here: line 3."));
  EXPECT_NE(graph.dot().find("  r7 [penwidth=4"), std::string::npos);
}

// Whether two windows' frames share any pixel.
bool Overlap(const QWidget& a, const QWidget& b) { return a.frameGeometry().intersects(b.frameGeometry()); }

// TileAround gets the screen, the main window's frame, one slot for each tool window and the size
// a frame adds, and frames[k] answers tile_slots[k]. Staying on the screen and off the main window
// must hold in each case; tool windows keeping apart from each other is demanded only where
// all_apart is true.
TEST(WindowTilingTest, toolWindowsNeverCoverTheMainWindowAndTheMainOnesNeverEachOther) {
  const std::vector<TileSlot> tile_slots{TileSlot::kRight,      TileSlot::kBelowLeft,  TileSlot::kBelowRight,
                                    TileSlot::kRightBelow, TileSlot::kSideColumn, TileSlot::kSideColumn};
  struct Case {
    QRect screen;
    QPoint main_at;
    bool all_apart;  // room for every window without overlap
  };
  const Case cases[] = {
      {QRect(0, 0, 1280, 800), QPoint(0, 0), true},
      {QRect(0, 0, 1920, 1080), QPoint(0, 0), true},
      {QRect(0, 24, 1366, 744), QPoint(0, 24), true},        // a panel at the top
      {QRect(1280, 0, 1920, 1080), QPoint(1300, 40), true},  // a second screen
      {QRect(0, 0, 1280, 800), QPoint(640, 300), false},     // the main window moved to the right, low
      {QRect(0, 0, 1024, 768), QPoint(0, 0), false},
  };
  // The frame adds 2 to the width and 30 to the height, the same QSize(2, 30) passed to
  // TileAround, giving 626 by 480. On a 1280 by 800 screen with the window at the corner, 654
  // pixels remain to the right and 320 below.
  const QSize main_size(624 + 2, 450 + 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.width());
    const Tiling tiling = TileAround(c.screen, QRect(c.main_at, main_size), tile_slots, QSize(2, 30));
    ASSERT_EQ(tiling.frames.size(), tile_slots.size());
    EXPECT_TRUE(c.screen.contains(tiling.main_frame));
    for (std::size_t k = 0; k < tile_slots.size(); ++k) {
      const QRect& frame = tiling.frames[k];
      EXPECT_TRUE(c.screen.contains(frame)) << k;
      // Compared with the main frame the tiling returns, not the one passed in, since the tiling
      // may move the main window. Frames that merely touch do not intersect: a main frame at x 0
      // and 626 wide ends at 625, so a neighbour may start at 626.
      EXPECT_FALSE(frame.intersects(tiling.main_frame)) << k;
      if (!c.all_apart) continue;
      EXPECT_GE(frame.width(), 200) << k;
      EXPECT_GE(frame.height(), 140) << k;
      // Comparing with earlier frames only tests each pair once and never a frame with itself.
      for (std::size_t other = 0; other < k; ++other) {
        EXPECT_FALSE(frame.intersects(tiling.frames[other])) << k << " " << other;
      }
    }
  }
}

TEST_F(WritersLoopTest, toolWindowsOpenBesideTheMainWindowAndArrangePutsThemBack) {
  // The positions checked below assume this screen size, so a different offscreen platform setup
  // fails here with a clear cause.
  ASSERT_EQ(window().screen()->availableGeometry(), QRect(0, 0, 1280, 800));
  LoadAndBegin();
  // Shown before the window manager had settled the main window, the tool
  // windows waited for it.
  ASSERT_TRUE(QTest::qWaitFor([this] { return program_->window_places().settled(); }, 5000));
  window().findChild<QAction*>("DialogueGraph")->trigger();
  const std::vector<QWidget*> tools{&program_->variables(), &program_->command_tracer(),
                                    &program_->script_execution_window(), &program_->dialogue_graph()};
  // ASSERT_TRUE leaves only this lambda, not the test. The lambda runs once after the windows open
  // and once after Arrange, so both layouts meet the same conditions.
  const auto check_apart = [&] {
    for (std::size_t k = 0; k < tools.size(); ++k) {
      ASSERT_TRUE(tools[k]->isVisible()) << tools[k]->objectName().toStdString();
      EXPECT_FALSE(Overlap(*tools[k], window())) << tools[k]->objectName().toStdString();
      EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(tools[k]->frameGeometry())) << tools[k]->objectName().toStdString();
      for (std::size_t other = 0; other < k; ++other) {
        EXPECT_FALSE(Overlap(*tools[k], *tools[other]))
            << tools[k]->objectName().toStdString() << " " << tools[other]->objectName().toStdString();
      }
    }
  };
  check_apart();
  // The variables stand to the right of the main window, the tracer below it.
  EXPECT_GT(program_->variables().x(), window().frameGeometry().right());
  EXPECT_GT(program_->command_tracer().y(), window().frameGeometry().bottom());

  // A closed window opens where it was, at the end of its lines.
  CommandTracerWindow& tracer = program_->command_tracer();
  const QPoint tracer_at = tracer.pos();
  tracer.close();
  // Appended while the tracer is closed, so the window has to catch up and scroll to the end when
  // it opens again.
  for (int k = 0; k < 30; ++k) session_->engine().tracer().Append("line " + std::to_string(k));
  window().findChild<QAction*>("CommandTracer1")->trigger();
  EXPECT_EQ(tracer.pos(), tracer_at);
  // Lets pending events run, so that the scroll bar has its new range before it is read.
  QTest::qWait(0);
  const QScrollBar* scroll = tracer.list()->verticalScrollBar();
  // Without more lines than fit, value and maximum would both be 0 and the next check would prove
  // nothing.
  EXPECT_GT(scroll->maximum(), 0);
  EXPECT_EQ(scroll->value(), scroll->maximum());

  // Windows moved over the main window go back with Window > Arrange.
  program_->variables().move(window().pos() + QPoint(30, 30));
  tracer.move(window().pos());
  // The main window is moved too, and Arrange brings it back to the corner of the screen before
  // the tools are placed around it.
  window().move(300, 200);
  window().findChild<QAction*>("ArrangeWindows")->trigger();
  EXPECT_EQ(window().pos(), QPoint(0, 0));
  check_apart();
}

TEST_F(WritersLoopTest, theStatusBarSaysWhatIsLoadedAndWhenTheWalkHasEnded) {
  QLabel* loaded = window().loaded_state();
  EXPECT_EQ(window().loaded_state_text(), "No dialogue loaded");
  // Nothing to begin: the status bar says what to do.
  QTest::mouseClick(window().begin_test(), Qt::LeftButton);
  EXPECT_EQ(window().statusBar()->currentMessage(),
            "No dialogue is loaded: File > Load DLG + SCR (Ctrl+O) loads one.");

  session_->engine().character().name = "Wren";
  LoadAndBegin();
  EXPECT_EQ(window().loaded_state_text(), QString::fromUtf8("Dialogue: 01600Tam_the_Baker.dlg \u00b7 Script: 01600Tam_the_Baker.scr "
                                              "\u00b7 Character: Wren"));
  EXPECT_TRUE(loaded->isVisible());
  EXPECT_EQ(loaded->toolTip(), window().loaded_state_text());
  Key(Qt::Key_2);  // "Nothing." ends the dialogue
  EXPECT_EQ(window().statusBar()->currentMessage(), "The dialogue has ended: Begin Dialog Test plays it again");
  Key(Qt::Key_F5);
  // Beginning again has to replace the message about the end, which would otherwise contradict the
  // running walk.
  EXPECT_NE(window().statusBar()->currentMessage(), "The dialogue has ended: Begin Dialog Test plays it again");

  const auto other = folder_.Write("game/dlg/01601Una.dlg", "{1}{Hm?}{Hm?}{}{}{}{}\n{101}{Bye.}{}{1}{}{0}{}\n");
  ui_.QueueStartLine(0);
  program_->Run([&] { session_->LoadDialogue(DialogueFiles::Beside(other)); });
  EXPECT_EQ(window().loaded_state_text(), QString::fromUtf8("Dialogue: 01601Una.dlg \u00b7 no script \u00b7 Character: Wren"));
}

TEST_F(WritersLoopTest, f1ListsTheKeysEveryListedKeyWorksAndHelpShowsTheGuideAndThePaths) {
  Key(Qt::Key_F1);
  KeyboardWindow& keys = program_->keyboard_window();
  ASSERT_TRUE(keys.isVisible());
  EXPECT_EQ(keys.table()->rowCount(), static_cast<int>(ProgramKeys().size()));
  // Each key the list names as a key sequence is one the program answers.
  QSet<QKeySequence> bound;
  // The top-level widgets include hidden windows, so keys that belong to tool windows not opened
  // yet are collected too.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    for (QAction* action : top->findChildren<QAction*>()) bound.insert(action->shortcut());
    for (QShortcut* shortcut : top->findChildren<QShortcut*>()) bound.insert(shortcut->key());
  }
  int checked = 0;
  for (const KeyHelp& key : ProgramKeys()) {
    const QKeySequence sequence(QString::fromLatin1(key.keys));
    // Some entries describe keys in words. Only text that comes back unchanged from QKeySequence
    // counts as a real sequence: "Ctrl+O" parses and prints the same, while a phrase does not and
    // is skipped.
    if (sequence.isEmpty() || sequence.toString() != QString::fromLatin1(key.keys)) continue;
    EXPECT_TRUE(bound.contains(sequence)) << key.keys;
    ++checked;
  }
  // Guards the loop above, which would also pass if each entry were skipped.
  EXPECT_GE(checked, 9);
  QApplication::setActiveWindow(&keys);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&keys));
  QTest::keyClick(&keys, Qt::Key_Escape);
  EXPECT_FALSE(keys.isVisible());

  window().findChild<QAction*>("UserGuide")->trigger();
  UserGuideWindow& guide = program_->user_guide();
  ASSERT_TRUE(guide.isVisible());
  EXPECT_TRUE(guide.text()->toPlainText().contains("The writer's loop"));
  EXPECT_GT(guide.text()->verticalScrollBar()->value(), 0);  // opened at the desktop program's section
  // The position is in the viewport, a few pixels inside its top left corner, so this is the
  // paragraph the reader sees first.
  const QTextBlock top = guide.text()->cursorForPosition(QPoint(4, 4)).block();
  EXPECT_EQ(top.text(), "The desktop program");

  window().findChild<QAction*>("About1")->trigger();
  const QString details = program_->about_box().details()->text();
  EXPECT_TRUE(QRegularExpression("^Version \\d+\\.\\d+\\.\\d+\n").match(details).hasMatch()) << details.toStdString();
  EXPECT_TRUE(details.contains("Program folder: " + QString::fromStdString(PathText(folder_.path() / "program"))))
      << details.toStdString();
  EXPECT_TRUE(details.contains("Game folder: not known"));
  EXPECT_TRUE(details.endsWith("\n" + QString::fromStdString(RegistryPlaceText()))) << details.toStdString();
}

TEST_F(WritersLoopTest, aDarkPaletteGreysBlockedOptionsAndMarksChangesInItsOwnColours) {
  // The palette belongs to the whole application and outlives the fixture, so it is kept here and
  // put back at the end for the tests that follow in the same process.
  const QPalette light = QApplication::palette();
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(40, 42, 46));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  dark.setColor(QPalette::Base, QColor(28, 30, 33));
  dark.setColor(QPalette::Text, QColor(235, 235, 235));
  dark.setColor(QPalette::Button, QColor(50, 52, 56));
  dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  dark.setColor(QPalette::Highlight, QColor(60, 110, 180));
  dark.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
  dark.setColor(QPalette::Disabled, QPalette::Text, QColor(140, 140, 140));
  QApplication::setPalette(dark);
  QApplication::processEvents();
  LoadAndBegin();
  QTest::mouseClick(window().show_blocked(), Qt::LeftButton);
  const QVariant blocked = window().options()->model()->index(2, 0).data(Qt::ForegroundRole);
  EXPECT_EQ(blocked.value<QBrush>().color(), QColor(140, 140, 140));
  Key(Qt::Key_1);  // "Flour." sets a flag: its row is marked in the palette's highlight
  // With the blocked options shown while the next line is presented, every
  // option listed is listed once and none of them counts as blocked.
  EXPECT_EQ(Rows(window().options()->model()), (QStringList{"And bread.", "Thanks."}));
  QAbstractItemModel* grid = program_->variables().grid()->model();
  bool marked = false;
  for (int row = 0; row < grid->rowCount(); ++row) {
    if (!grid->index(row, 0).data(kChangedByLastStepRole).toBool()) continue;
    marked = true;
    QStyleOptionViewItem option;
    option.initFrom(program_->variables().grid());
    // Asking the delegate to fill the style option shows which background it would paint without
    // reading pixels from a picture. The cast relies on the grid using a VariablesGridDelegate.
    static_cast<VariablesGridDelegate*>(program_->variables().grid()->itemDelegate())
        ->initStyleOption(&option, grid->index(row, 0));
    EXPECT_EQ(option.backgroundBrush.color(), dark.color(QPalette::Highlight));
  }
  // Option 101 raised flag 5, so at least one row must be marked; without this check a grid with
  // no marked row would pass the loop untested.
  EXPECT_TRUE(marked);
  testing::Screenshot(&window(), "main-window-dark.png");
  testing::Screenshot(&program_->variables(), "variables-dark.png");
  QApplication::setPalette(light);
}

}  // namespace
}  // namespace quorrin

