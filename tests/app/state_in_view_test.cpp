// The test state in view while a dialogue is walked: the variables window's
// filter, "Changed only", the rows the last step changed and the
// character's rows; the command tracer's lines told in words.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include "app/program.h"
#include "app/qt_models.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "platform/files.h"
#include "platform/scripted_ui.h"
#include "support/program_files.h"
#include "support/temp_folder.h"
#include "support/window_helpers.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << list.join(" | ").toStdString(); }
QT_END_NAMESPACE

namespace quorrin {
namespace {

using testing::DoubleClickRow;
using testing::Rows;

// Line 1 raises the reaction; option 101 needs a flag nothing sets and
// money, 102 only money; 102 sets a flag and a variable; 104 changes nothing.
const char* const kFerry =
    "{1}{The river is high today.}{The river is high today.}{}{}{}{re 5}\n"
    "{101}{Take me across, the guild pays.}{}{1}{gf 12 1, $$ 50}{2}{gf 7 1, gv 3 4}\n"
    "{102}{I can pay.}{}{1}{$$ 50}{2}{gf 7 1, gv 3 4}\n"
    "{103}{Never mind.}{}{1}{}{0}{}\n"
    "{2}{Hold on tight.}{Hold on tight.}{}{}{}{}\n"
    "{104}{Thanks.}{}{1}{$$ 1}{0}{}\n";

class StateInViewTest : public ::testing::Test {
 protected:
  StateInViewTest() {
    testing::WriteProgramFiles(folder_);
    dialogue_ = folder_.Write("game/dlg/01700Oda_the_Ferrywoman.dlg", kFerry);
    std::filesystem::create_directories(folder_.path() / "game" / "scr");
    WriteGameScriptFile(folder_.path() / "game" / "scr" / "01700Oda_the_Ferrywoman.scr",
                        CompileGameScriptSource("line then 4 n1\n"));
    SessionSetup setup;
    setup.program_folder = folder_.path() / "program";
    setup.messages_file = folder_.path() / "messages.scp";
    setup.game_folder = "";
    session_ = std::make_unique<Session>(ui_, clock_, std::move(setup));
    program_ = std::make_unique<Program>(*session_, ui_);
    session_->engine().set_extended_trace(true);
    window().show();
    program_->Run([this] { session_->LoadDialogue(DialogueFiles::Beside(dialogue_)); });
  }

  MainWindow& window() { return program_->main_window(); }
  VariablesWindow& vars_window() { return program_->variables(); }
  QAbstractItemModel* grid() { return vars_window().grid()->model(); }
  QAbstractItemModel* tracer() { return program_->command_tracer().list()->model(); }
  WorldVariables& vars() { return session_->engine().vars(); }
  void Begin() { QTest::mouseClick(window().begin_test(), Qt::LeftButton); }
  // The grid's row named `name`, or -1.
  int GridRow(const QString& name) { return static_cast<int>(Rows(grid()).indexOf(name)); }
  QString GridValue(const QString& name) { return grid()->index(GridRow(name), 1).data().toString(); }
  // The names of the grid's rows that the last step changed.
  QStringList Highlighted() {
    QStringList names;
    for (int row = 0; row < grid()->rowCount(); ++row) {
      if (grid()->index(row, 1).data(kChangedByLastStepRole).toBool())
        names << grid()->index(row, 0).data().toString();
    }
    return names;
  }
  // Types into a cell of the grid as a user does, committing with Return.
  void TypeInto(const QModelIndex& cell, const char* text) {
    QTableView* view = vars_window().grid();
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
  }
  // The tracer window's rows after the first row equal to `line`.
  QStringList RowsAfter(const QString& line, int count) {
    const QStringList rows = Rows(tracer());
    const auto at = rows.indexOf(line);
    if (at < 0) return {"no row " + line};
    return rows.mid(at + 1, count);
  }

  testing::TempFolder folder_;
  std::filesystem::path dialogue_;
  ScriptedUi ui_;
  FixedClock clock_{LocalTime{2026, 12, 16, 14, 0, 0}};
  std::unique_ptr<Session> session_;
  std::unique_ptr<Program> program_;
};

TEST_F(StateInViewTest, aValueTypedThroughTheFilterGoesIntoTheRowShown) {
  QLineEdit* filter = vars_window().filter();
  ASSERT_EQ(filter, vars_window().findChild<QLineEdit*>("VariablesFilter"));
  EXPECT_EQ(filter->placeholderText(), "Filter variables");
  QTest::keyClicks(filter, "FLAG 1");
  // Any letter case, any part of the name; the character's rows stay on top.
  EXPECT_EQ(Rows(grid()),
            (QStringList{"NPC reaction", "Money", "Global Flag 12", "Local flag 1", "Local flag 10",
                         "Local flag 11", "Local flag 12", "Local flag 13", "Local flag 14", "Local flag 15",
                         "Local flag 16", "Local flag 17", "Local flag 18", "Local flag 19"}));
  filter->clear();
  QTest::keyClicks(filter, "flag 12");
  ASSERT_EQ(Rows(grid()), (QStringList{"NPC reaction", "Money", "Global Flag 12", "Local flag 12"}));

  TypeInto(grid()->index(3, 1), "1");
  EXPECT_EQ(vars().GetOrWarn("Local flag 12"), "1");
  EXPECT_EQ(vars().GetOrWarn("Global Flag 12"), "0");
  EXPECT_EQ(vars().GetOrWarn("Local flag 2"), "0");  // row 3 of the unfiltered store
  TypeInto(grid()->index(2, 1), "1");
  EXPECT_EQ(vars().GetOrWarn("Global Flag 12"), "1");

  // A refused value is refused through the filter too.
  const std::size_t boxes = ui_.messages().size();
  TypeInto(grid()->index(2, 1), "up");
  EXPECT_EQ(vars().GetOrWarn("Global Flag 12"), "1");
  ASSERT_EQ(ui_.messages().size(), boxes + 1);
  EXPECT_TRUE(ui_.messages().back().find("Global Flag 12 keeps its value 1") != std::string::npos)
      << ui_.messages().back();

  filter->clear();
  EXPECT_EQ(grid()->rowCount(), 2 + static_cast<int>(vars().rows().size()));
}

TEST_F(StateInViewTest, changedOnlyShowsTheRowsResetVariablesWouldChange) {
  Begin();
  DoubleClickRow(window().options(), 0);  // "I can pay.": gf 7 1, gv 3 4
  ASSERT_EQ(window().npc_line()->toPlainText(), "Hold on tight.");
  QCheckBox* changed_only = vars_window().changed_only();
  ASSERT_EQ(changed_only, vars_window().findChild<QCheckBox*>("ChangedOnly"));
  EXPECT_EQ(changed_only->text(), "Changed only");
  EXPECT_FALSE(changed_only->isChecked());
  QTest::mouseClick(changed_only, Qt::LeftButton);
  EXPECT_EQ(Rows(grid()), (QStringList{"NPC reaction", "Money", "Global Variable 3", "Global Flag 7"}));

  // A row set back to 0 leaves the view, one set away from it comes in.
  TypeInto(grid()->index(GridRow("Global Flag 7"), 1), "0");
  EXPECT_EQ(vars().GetOrWarn("Global Flag 7"), "0");
  EXPECT_EQ(Rows(grid()), (QStringList{"NPC reaction", "Money", "Global Variable 3"}));
  vars().SetIfPresent("Local flag 4", "1");
  EXPECT_EQ(Rows(grid()), (QStringList{"NPC reaction", "Money", "Global Variable 3", "Local flag 4"}));
  // Together with the filter, and "Reset Variables" empties the view.
  QTest::keyClicks(vars_window().filter(), "local");
  EXPECT_EQ(Rows(grid()), (QStringList{"NPC reaction", "Money", "Local flag 4"}));
  QTest::mouseClick(window().reset_variables(), Qt::LeftButton);
  EXPECT_EQ(Rows(grid()), (QStringList{"NPC reaction", "Money"}));
}

TEST_F(StateInViewTest, theRowsTheLastStepChangedAreMarkedUntilAStepChangesNothing) {
  Begin();  // line 1's "re 5"
  EXPECT_EQ(Highlighted(), QStringList{"NPC reaction"});
  EXPECT_EQ(GridValue("NPC reaction"), "55");
  DoubleClickRow(window().options(), 0);  // "I can pay."
  EXPECT_EQ(Highlighted(), (QStringList{"Global Variable 3", "Global Flag 7"}));
  const QModelIndex flag = grid()->index(GridRow("Global Flag 7"), 0);
  EXPECT_EQ(flag.data(Qt::ToolTipRole).toString(), "Changed by the last step, from 0");
  // The mark stays with its row through the filter.
  QTest::keyClicks(vars_window().filter(), "flag 7");
  EXPECT_EQ(Highlighted(), QStringList{"Global Flag 7"});
  vars_window().filter()->clear();
  testing::Screenshot(&vars_window(), "variables-in-view.png");

  // The grid draws the marked rows in bold on its palette's highlight, the
  // character's rows in italics.
  QTableView* view = vars_window().grid();
  QPalette palette = view->palette();
  palette.setColor(QPalette::Highlight, QColor(20, 40, 60));
  palette.setColor(QPalette::HighlightedText, QColor(220, 230, 240));
  view->setPalette(palette);
  auto* delegate = dynamic_cast<VariablesGridDelegate*>(view->itemDelegate());
  ASSERT_NE(delegate, nullptr);
  const auto style_of = [&](int row) {
    QStyleOptionViewItem option;
    option.palette = view->palette();
    option.font = view->font();
    delegate->initStyleOption(&option, grid()->index(row, 1));
    return option;
  };
  QStyleOptionViewItem marked = style_of(GridRow("Global Flag 7"));
  EXPECT_EQ(marked.backgroundBrush.color(), QColor(20, 40, 60));
  EXPECT_EQ(marked.palette.color(QPalette::Text), QColor(220, 230, 240));
  EXPECT_TRUE(marked.font.bold());
  QStyleOptionViewItem plain = style_of(GridRow("Local flag 0"));
  EXPECT_EQ(plain.backgroundBrush.style(), Qt::NoBrush);
  EXPECT_FALSE(plain.font.bold());
  EXPECT_FALSE(plain.font.italic());
  EXPECT_TRUE(style_of(GridRow("Money")).font.italic());

  DoubleClickRow(window().options(), 0);  // "Thanks.": changes nothing
  EXPECT_FALSE(session_->engine().dialogue_running());
  EXPECT_EQ(Highlighted(), QStringList{});
  // Back is a step too: it puts the flag's step back.
  QTest::mouseClick(window().back(), Qt::LeftButton);
  EXPECT_EQ(Highlighted(), QStringList{});
  QTest::mouseClick(window().back(), Qt::LeftButton);
  EXPECT_EQ(Highlighted(), (QStringList{"Global Variable 3", "Global Flag 7"}));
  EXPECT_EQ(GridValue("Global Flag 7"), "0");
}

TEST_F(StateInViewTest, theCharactersRowsAreReadOnlyAndFollowTheWalkAndTheEditor) {
  EXPECT_EQ(Rows(grid()).mid(0, 2), (QStringList{"NPC reaction", "Money"}));
  EXPECT_EQ(GridValue("NPC reaction"), "50");
  EXPECT_EQ(GridValue("Money"), "400");
  for (int row : {0, 1}) {
    const QModelIndex value = grid()->index(row, 1);
    EXPECT_FALSE(grid()->flags(value).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(grid()->setData(value, "7"));
    vars_window().grid()->edit(value);
    EXPECT_EQ(vars_window().grid()->indexWidget(value), nullptr);
  }
  EXPECT_EQ(GridValue("Money"), "400");

  Begin();
  EXPECT_EQ(GridValue("NPC reaction"), "55");
  // The editor's OK.
  QTest::mouseClick(window().edit_character(), Qt::LeftButton);
  CharacterEditorWindow& editor = program_->character_window();
  ASSERT_TRUE(editor.isVisible());
  editor.money_edit()->selectAll();
  QTest::keyClicks(editor.money_edit(), "120");
  QTest::mouseClick(editor.button("OK"), Qt::LeftButton);
  EXPECT_EQ(session_->engine().character().money, 120);
  EXPECT_EQ(GridValue("Money"), "120");

  // They are no world variables: not in the store, the defaults file or a
  // snapshot of the test state.
  for (const WorldVariable& row : vars().rows()) {
    EXPECT_NE(row.name, "NPC reaction");
    EXPECT_NE(row.name, "Money");
  }
  const std::string defaults = ReadWholeFile(folder_.path() / "program" / "defaultvars.tmp");
  EXPECT_EQ(defaults.find("Money"), std::string::npos);
  EXPECT_EQ(defaults.find("reaction"), std::string::npos);
  EXPECT_EQ(session_->engine().TakeSnapshot().variables.size(), vars().rows().size());
  EXPECT_EQ(grid()->rowCount(), 2 + static_cast<int>(vars().rows().size()));
}

TEST_F(StateInViewTest, conditionAndActionLinesAreFollowedByTheirItemsInWords) {
  Begin();
  const QString condition = "(Line 1) Condition: gf 12 1, $$ 50 == FALSE [2/3]";
  EXPECT_EQ(RowsAfter(condition, 2),
            (QStringList{"    gf 12 1: Global Flag 12 equals 1: FALSE (Global Flag 12 is 0)",
                         "    $$ 50: money at least 50: TRUE"}));
  EXPECT_EQ(RowsAfter("(Line 1) Action: re 5", 1), QStringList{"    re 5: NPC reaction +5"});
  // The raw lines come first and as the engine wrote them: without the
  // notes the window shows exactly the engine's tracer.
  QStringList raw;
  for (int row = 0; row < tracer()->rowCount(); ++row) {
    const QModelIndex index = tracer()->index(row, 0);
    if (!index.data(TracerLinesModel::kNoteRole).toBool()) raw << index.data().toString();
  }
  QStringList engine_lines;
  for (const std::string& line : session_->engine().tracer().lines())
    engine_lines << QString::fromStdString(line);
  EXPECT_EQ(raw, engine_lines);
  EXPECT_LT(raw.size(), tracer()->rowCount());

  // The notes were read as the line was written: a flag raised afterwards
  // does not change them, the next evaluation sees it.
  vars().SetIfPresent("Global Flag 12", "1");
  EXPECT_EQ(RowsAfter(condition, 1),
            QStringList{"    gf 12 1: Global Flag 12 equals 1: FALSE (Global Flag 12 is 0)"});
  const QStringList before_choice = Rows(tracer());
  DoubleClickRow(window().options(), 0);  // "I can pay.": listed before the flag was raised
  EXPECT_EQ(RowsAfter("(Line 102) Action: gf 7 1, gv 3 4", 2),
            (QStringList{"    gf 7 1: set Global Flag 7 to 1", "    gv 3 4: set Global Variable 3 to 4"}));
  // Back cuts the tracer; the lines it keeps keep their notes.
  QTest::mouseClick(window().back(), Qt::LeftButton);
  EXPECT_EQ(Rows(tracer()), before_choice);
  Begin();
  EXPECT_EQ(
      RowsAfter("(Line 1) Condition: gf 12 1, $$ 50 == TRUE [3/3]", 2),
      (QStringList{"    gf 12 1: Global Flag 12 equals 1: TRUE", "    $$ 50: money at least 50: TRUE"}));
  testing::Screenshot(&program_->command_tracer(), "tracer-in-words.png");
}

TEST_F(StateInViewTest, paramLinesCanBeHidden) {
  Begin();
  QCheckBox* hide = program_->command_tracer().hide_params();
  ASSERT_EQ(hide, program_->command_tracer().findChild<QCheckBox*>("HideParamLines"));
  EXPECT_EQ(hide->text(), "Hide Param lines");
  EXPECT_FALSE(hide->isChecked());
  const QStringList all = Rows(tracer());
  EXPECT_EQ(all.filter(QRegularExpression("^Param ")),
            (QStringList{"Param 1/2: \"gf 12 1\"", "Param 2/2: \"$$ 50\"", "Param 1/1: \"$$ 50\""}));

  QTest::mouseClick(hide, Qt::LeftButton);
  QStringList expected = all;
  expected.removeIf([](const QString& row) { return row.startsWith("Param "); });
  EXPECT_EQ(Rows(tracer()), expected);
  // Lines that come while they are hidden are hidden as well.
  DoubleClickRow(window().options(), 0);
  EXPECT_TRUE(Rows(tracer()).contains("    gv 3 4: set Global Variable 3 to 4"));
  EXPECT_TRUE(Rows(tracer()).contains("    $$ 1: money at least 1: TRUE"));
  EXPECT_EQ(Rows(tracer()).filter(QRegularExpression("^Param ")), QStringList{});
  QTest::mouseClick(hide, Qt::LeftButton);
  EXPECT_EQ(Rows(tracer()).mid(0, all.size()), all);
  EXPECT_TRUE(Rows(tracer()).contains("Param 1/1: \"$$ 1\""));
}

}  // namespace
}  // namespace quorrin
