// The remaining commands in the running program: a dialogue out of a DAT
// archive through the real list-box dialog, the start line selection, the
// character editor, character files, script dependencies and dialogue
// statistics.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "app/program.h"
#include "archive/dat_writer.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "macro/gui/list_box_dialog.h"
#include "support/program_files.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/window_helpers.h"

namespace quorrin {
namespace {

// AnsweredQtUi's answer for pressing OK without clicking a row first.
constexpr int kOkAtOnce = -1;

// The program's own Ui, but with the file dialog answered, message boxes
// recorded instead of waiting for a click, and each list box answered
// where the program asks for it: the real list-box dialog is built, shown
// without a loop of its own, and its row clicked and OK pressed.
class AnsweredQtUi : public QtUi {
 public:
  // Comparable member by member, so a test can check a whole sequence of lists in one expectation.
  struct ListShown {
    std::string caption;
    std::vector<std::string> items;
    bool operator==(const ListShown&) const = default;
  };

  // Keeps the text alone; whether a message was an error or a notice is not recorded.
  void ShowMessage(MessageKind, const std::string& text) override { messages.push_back(text); }
  // Hands out the queued files in order, one for each request. With none left it answers as a user
  // who cancels.
  std::optional<std::string> ChooseFile(const FileRequest&) override {
    if (files.empty()) return std::nullopt;
    std::string file = files.front();
    files.erase(files.begin());
    return file;
  }
  ListChoice ChooseFromList(const std::string& caption, const std::vector<std::string>& items) override {
    // Recorded before the answer is looked up, so a list that no test expected still appears in
    // lists.
    lists.push_back({caption, items});
    if (list_rows.empty()) {
      // Reports the failure without stopping and returns an empty choice, so the program's command
      // can finish.
      ADD_FAILURE() << "no answer for the list box \"" << caption << "\"";
      return {};
    }
    const int row = list_rows.front();
    list_rows.erase(list_rows.begin());
    // The dialog is shown but its own event loop is not run, since that loop would wait for a user
    // who is not there. The clicks below are handled at once, and the choice is read while the
    // dialog still exists.
    ListBoxDialog dialog(nullptr, caption, items);
    dialog.show();
    // Without a click the dialog's own starting row decides, which is what kOkAtOnce is there to
    // test.
    if (row != kOkAtOnce) {
      QListWidget* list = dialog.list();
      // Item rectangles are in the coordinates of the viewport, so the click has to go there and
      // not to the list itself.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    return dialog.Choice();
  }
  void OpenInEditor(const std::string& file, const std::string& working_folder) override {
    // With real_editor off the request is swallowed, so a test does not start a program on the
    // machine that runs it.
    if (real_editor) QtUi::OpenInEditor(file, working_folder);
  }

  std::vector<std::string> messages;
  std::vector<std::string> files;
  std::vector<int> list_rows;  // the row to click in each list box, or kOkAtOnce
  std::vector<ListShown> lists;
  bool real_editor = false;  // start the editor as the program does
};

// Answers the program's start line selection window each time it is shown,
// once the window's own event loop runs, and notes the rows it showed.
class StartLineAnswer : public QObject {
 public:
  // Watches the window through an event filter, so the program shows it the normal way and needs
  // no hook for tests. The window must outlive this object, which holds it by reference.
  StartLineAnswer(StartLineDialog& window, std::function<void(StartLineDialog&)> answer)
      : window_(window), answer_(std::move(answer)) {
    window_.installEventFilter(this);
  }
  // The window is shown again in later rounds with another answer, so this one has to stop
  // watching it.
  ~StartLineAnswer() override { window_.removeEventFilter(this); }

  QStringList shown;  // "number text" of each row, the last time it was shown

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The rows are noted as the window appears, so they must be filled in before it is shown.
    if (event->type() == QEvent::Show) {
      shown.clear();
      QTreeWidget* list = window_.list();
      for (int row = 0; row < list->topLevelItemCount(); ++row) {
        shown << list->topLevelItem(row)->text(0) + " " + list->topLevelItem(row)->text(1);
      }
      // The show event comes before the window's event loop is running. A direct call would press
      // OK too early, with no loop to end; a queued call is delivered by that loop. Having this
      // object as its context, the call is dropped if the object is destroyed first.
      QMetaObject::invokeMethod(
          this,
          [this] {
            answer_(window_);
            // An answer that did not close the window would leave its loop running.
            if (window_.isVisible()) {
              ADD_FAILURE() << "the answer left the start line window open";
              window_.reject();
            }
          },
          Qt::QueuedConnection);
    }
    // Passes the event on, so the window still handles its own showing.
    return false;
  }

 private:
  StartLineDialog& window_;
  std::function<void(StartLineDialog&)> answer_;
};

// A text that is no number reads as 0, so an expected 0 cannot be told from an unreadable field.
int Field(const UpDownEdit* field) { return field->edit()->text().toInt(); }

using testing::Screenshot;

// The program runs on a real Session and real windows; only files, messages, lists and the editor
// are answered by ui_. A test queues its answers first, then triggers a menu action by its object
// name, since the action asks for them while it runs.
class CommandsWindowTest : public ::testing::Test {
 protected:
  CommandsWindowTest() {
    // Adds a text with five places for the dialogue statistics, filled from left to right. The
    // session is a member and exists before these files are written; the program is made after
    // them.
    testing::WriteProgramFiles(folder_, "program",
                               "char DialogStats = \"%d lines; NPC %d; option %d; longest option %d; "
                               "longest NPC %d\";\n");
    program_ = std::make_unique<Program>(session_, ui_);
    program_->main_window().show();
  }

  QAction* Action(const char* name) { return program_->main_window().findChild<QAction*>(name); }

  testing::TempFolder folder_;
  AnsweredQtUi ui_;
  FixedClock clock_{LocalTime{2026, 12, 16, 15, 0, 0}};
  // Built from folder_, ui_ and clock_, so it has to be declared after them. program_ follows it
  // and is destroyed first.
  Session session_{
      ui_, clock_,
      SessionSetup{folder_.path() / "program", folder_.path() / "messages.scp", "", nullptr, false}};
  std::unique_ptr<Program> program_;
};

TEST_F(CommandsWindowTest, aDialogueIsTakenOutOfAnArchiveThroughTheListBox) {
  const auto archive = folder_.path() / "mods" / "tales.dat";
  std::filesystem::create_directories(archive.parent_path());
  {
    // The writer lives in a block of its own so that it is finished and gone before the program
    // opens the archive.
    DatWriter writer(archive);
    writer.Add("dlg\\00050Pim.dlg", "{1}{Hello from the archive.}{Hello from the archive.}{}{}{}{}", true);
    writer.Add("dlg\\00051Quin.dlg", "{1}{Quin here.}{Quin here.}{}{}{}{}", true);
    // Quin alone gets a script. If the wrong row were taken, Pim would load without one and the
    // message about it would fail the test.
    writer.Add("scr\\00051Quin.scr", EncodeGameScript(CompileGameScriptSource("line then 4 n1\n")), false);
    writer.Finish();
  }
  ui_.files.push_back(archive.string());
  ui_.list_rows = {1};
  Action("ReadDLGfromaDATFile1")->trigger();
  EXPECT_TRUE(ui_.messages.empty()) << ui_.messages.front();
  const std::vector<AnsweredQtUi::ListShown> shown = {
      {"Choose a dialogue file", {"dlg\\00050Pim.dlg", "dlg\\00051Quin.dlg"}}};
  // The archive's script entry is not offered: the list holds dialogues only, with their full
  // paths inside the archive.
  EXPECT_EQ(ui_.lists, shown);
  EXPECT_EQ(program_->main_window().windowTitle(), "Quorrin - [tales.dat\\00051Quin.dlg]");
  // The DAT menu is looked for by its visible title and has to be shown, not merely exist, once a
  // dialogue from an archive is loaded.
  bool dat_menu = false;
  for (QAction* menu : program_->main_window().menuBar()->actions())
    dat_menu |= testing::Shown(menu->text()) == "DAT File" && menu->isVisible();
  EXPECT_TRUE(dat_menu);
  QTest::mouseClick(program_->main_window().begin_test(), Qt::LeftButton);
  EXPECT_EQ(program_->main_window().npc_line()->toPlainText(), "Quin here.");
}

// OK before any row is clicked takes the first row: the archive's one
// dialogue, the one saved character.
TEST_F(CommandsWindowTest, okAtOnceInAListBoxTakesItsFirstRow) {
  const auto archive = folder_.path() / "mods" / "tales.dat";
  std::filesystem::create_directories(archive.parent_path());
  {
    DatWriter writer(archive);
    writer.Add("dlg\\00050Pim.dlg", "{1}{Hello from the archive.}{Hello from the archive.}{}{}{}{}", true);
    writer.Add("scr\\00050Pim.scr", EncodeGameScript(CompileGameScriptSource("line then 4 n1\n")), false);
    writer.Finish();
  }
  ui_.files.push_back(archive.string());
  // A single answer is queued; a second list box would be reported as having none.
  ui_.list_rows = {kOkAtOnce};
  Action("ReadDLGfromaDATFile1")->trigger();
  EXPECT_TRUE(ui_.messages.empty()) << ui_.messages.front();
  EXPECT_EQ(program_->main_window().windowTitle(), "Quorrin - [tales.dat\\00050Pim.dlg]");

  QTest::mouseClick(program_->main_window().edit_character(), Qt::LeftButton);
  CharacterEditorWindow& window = program_->character_window();
  QTest::keyClicks(window.name_edit(), "Arden");
  // Saved while intelligence still has its starting value of 8, which is the value the load at the
  // end has to bring back.
  QTest::mouseClick(window.button("Save Char"), Qt::LeftButton);
  window.stat(4)->edit()->clear();
  QTest::keyClicks(window.stat(4)->edit(), "3");
  QTest::mouseClick(window.button("OK"), Qt::LeftButton);
  // Without this check the final 8 would prove nothing: it could be a value that never changed.
  ASSERT_EQ(session_.engine().character().stat_intelligence, 3);
  ui_.messages.clear();
  QTest::mouseClick(program_->main_window().edit_character(), Qt::LeftButton);
  ui_.list_rows = {kOkAtOnce};
  QTest::mouseClick(window.button("Load Char"), Qt::LeftButton);
  EXPECT_TRUE(ui_.messages.empty()) << ui_.messages.front();
  // Characters are listed by name without the file ending.
  EXPECT_EQ(ui_.lists.back(), (AnsweredQtUi::ListShown{"Choose a test character", {"Arden"}}));
  EXPECT_EQ(session_.engine().character().stat_intelligence, 8);
}

// A dialogue without a script asks for its start line in the program's own
// window, whose rows are the NPC lines.
TEST_F(CommandsWindowTest, theStartLineWindowStartsTheTestWhereTheWriterChose) {
  folder_.Write("game/dlg/00070Rue.dlg",
                "{5}{Five.}{Five.}{}{}{}{}\n{101}{Go on.}{}{1}{}{7}{}\n{7}{Seven.}{Seven.}{}{}{}{}\n");
  // The row is given by position; the result is in viewport coordinates, ready for a click there.
  auto click_row = [](StartLineDialog& window, int row) {
    QTreeWidget* list = window.list();
    return list->visualItemRect(list->topLevelItem(row)).center();
  };
  struct Case {
    const char* what;
    std::function<void(StartLineDialog&)> answer;
    int start_line;
    bool fallen_back;
  };
  const Case cases[] = {
      {"OK at once",
       [](StartLineDialog& window) { QTest::mouseClick(window.findChild<QPushButton*>(), Qt::LeftButton); },
       5, false},
      {"the second row, then OK",
       [&](StartLineDialog& window) {
         QTest::mouseClick(window.list()->viewport(), Qt::LeftButton, {}, click_row(window, 1));
         QTest::mouseClick(window.findChild<QPushButton*>(), Qt::LeftButton);
       },
       7, false},
      {"a double click on the second row",
       [&](StartLineDialog& window) {
         QTest::mouseClick(window.list()->viewport(), Qt::LeftButton, {}, click_row(window, 1));
         // The plain click before it selects the row. The double click has to close the window by
         // itself, or StartLineAnswer reports it as left open.
         QTest::mouseDClick(window.list()->viewport(), Qt::LeftButton, {}, click_row(window, 1));
       },
       7, false},
      {"closed", [](StartLineDialog& window) { QTest::keyClick(&window, Qt::Key_Escape); }, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made for each round and gone at its end, so one case's answer cannot serve the next.
    StartLineAnswer answer(program_->start_line_selection(), c.answer);
    // The tracer keeps lines from earlier rounds, so the search below begins at the count taken
    // here.
    const std::size_t traced = session_.engine().tracer().lines().size();
    ui_.files.push_back((folder_.path() / "game" / "dlg" / "00070Rue.dlg").string());
    Action("LoadDLGSCR1")->trigger();
    EXPECT_EQ(answer.shown, (QStringList{"5 Five.", "7 Seven."}));
    EXPECT_FALSE(program_->start_line_selection().isVisible());
    EXPECT_TRUE(session_.engine().load_state().no_script);
    EXPECT_EQ(session_.engine().load_state().start_line, c.start_line);
    const std::vector<std::string>& lines = session_.engine().tracer().lines();
    // The smaller of the two counts keeps the start of the search within the list even if loading
    // had shortened the trace.
    const bool fallen_back =
        std::find(lines.begin() + static_cast<std::ptrdiff_t>(std::min(traced, lines.size())), lines.end(),
                  "No start line was chosen; the test starts at line 5.") != lines.end();
    EXPECT_EQ(fallen_back, c.fallen_back);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{"Oi! Wanker! No script! Select a start line."});
    ui_.messages.clear();
  }
}

TEST_F(CommandsWindowTest, theCharacterEditorAppliesRaceAndGender) {
  QTest::mouseClick(program_->main_window().edit_character(), Qt::LeftButton);
  CharacterEditorWindow& window = program_->character_window();
  EXPECT_TRUE(window.isVisible());
  window.race_list()->setCurrentIndex(1);
  // Setting the index from code does not send activated, which Qt keeps for a user's choice, so
  // the test sends it itself.
  emit window.race_list()->activated(1);                      // "Dwarf"
  // Differences from the human 8 in each: ST and CN gain 1, DX and CH lose 1.
  const std::array<int, 8> dwarf = {9, 7, 9, 8, 8, 8, 8, 7};  // ST DX CN BE IN PE WP CH
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Field(window.stat(i)), dwarf[static_cast<std::size_t>(i)]) << i;
  // The race reaches the engine's character at once, before OK is pressed.
  EXPECT_EQ(session_.engine().character().stat_strength, 9);

  window.race_list()->setCurrentIndex(0);
  emit window.race_list()->activated(0);  // "Human": every attribute back to 8
  // Gender starts at 0, so the steps are to 1, back and to 1 again. ST goes 8, 9, 8, 9; a bonus
  // not taken back would end at 10.
  for (int gender : {1, 0, 1}) emit window.gender_list()->activated(gender);
  EXPECT_EQ(Field(window.stat(0)), 9);  // ST: +1 -1 +1
  EXPECT_EQ(Field(window.stat(2)), 9);  // CN: +1

  Screenshot(&window, "character-editor.png");
  QTest::mouseClick(window.magical_aptitude()->up(), Qt::LeftButton);
  EXPECT_EQ(Field(window.magical_aptitude()), 1);
  // The two aptitudes are coupled: one step up on the magical side is one step down on the
  // technical side, which may go below 0.
  EXPECT_EQ(Field(window.tech_aptitude()), -1);
  QTest::mouseClick(window.button("OK"), Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(session_.engine().character().magical_aptitude, 1);
}

TEST_F(CommandsWindowTest, aNumberFieldRefusesATextThatIsNoWholeNumber) {
  QTest::mouseClick(program_->main_window().edit_character(), Qt::LeftButton);
  CharacterEditorWindow& window = program_->character_window();
  window.money_edit()->selectAll();
  QTest::keyClicks(window.money_edit(), "abc");
  // Return confirms the field, which is when the text is checked; typing alone raises no message.
  QTest::keyClick(window.money_edit(), Qt::Key_Return);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"\"abc\" is not a whole number from -2147483648 to "
                                                   "2147483647: Money keeps its value 400."});
  EXPECT_EQ(window.money_edit()->text(), "400");

  ui_.messages.clear();
  window.stat(4)->edit()->selectAll();
  QTest::keyClicks(window.stat(4)->edit(), "x");
  QTest::keyClick(window.stat(4)->edit(), Qt::Key_Return);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"\"x\" is not a whole number from -2147483648 to "
                                                   "2147483647: IN keeps its value 8."});
  // The refused text is replaced by the old value. Had "x" stayed, Field would give 0.
  EXPECT_EQ(Field(window.stat(4)), 8);
  QTest::mouseClick(window.button("OK"), Qt::LeftButton);
  // Still the one message from before: the field already shows 8 again, so OK finds nothing to
  // refuse and the window closes.
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"\"x\" is not a whole number from -2147483648 to "
                                                   "2147483647: IN keeps its value 8."});
  EXPECT_FALSE(window.isVisible());
}

TEST_F(CommandsWindowTest, aCharacterIsSavedAndLoadedBack) {
  QTest::mouseClick(program_->main_window().edit_character(), Qt::LeftButton);
  CharacterEditorWindow& window = program_->character_window();
  QTest::keyClicks(window.name_edit(), "Arden");
  window.stat(4)->edit()->clear();
  QTest::keyClicks(window.stat(4)->edit(), "14");  // IN
  QTest::mouseClick(window.button("Save Char"), Qt::LeftButton);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Character saved as \"Arden.chr\""});
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / "program" / "Arden.chr"));

  window.stat(4)->edit()->clear();
  QTest::keyClicks(window.stat(4)->edit(), "3");
  // Puts 3 in effect, so the 14 after loading can only come from the file.
  QTest::mouseClick(window.button("OK"), Qt::LeftButton);
  EXPECT_EQ(session_.engine().character().stat_intelligence, 3);
  QTest::mouseClick(program_->main_window().edit_character(), Qt::LeftButton);
  ui_.list_rows = {0};
  QTest::mouseClick(window.button("Load Char"), Qt::LeftButton);
  // Loading takes effect at once, without OK, both in the engine and in the open editor.
  EXPECT_EQ(session_.engine().character().stat_intelligence, 14);
  EXPECT_EQ(Field(window.stat(4)), 14);
  EXPECT_EQ(window.name_edit()->text(), "Arden");

  QTest::mouseClick(window.button("Skills..."), Qt::LeftButton);
  EXPECT_TRUE(program_->skills_window().isVisible());
  QTest::mouseClick(program_->skills_window().skill(11)->up(), Qt::LeftButton);
  // The skills window works on the character directly: one click raises the skill from 0 to 1 with
  // no confirmation.
  EXPECT_EQ(session_.engine().character().skills[11], 1);
}

TEST_F(CommandsWindowTest, scriptDependenciesAndDialogStatsShowTheirResults) {
  // Four records on one physical line. The option texts are 10, 20 and 31 characters long, and the
  // NPC text has 3.
  folder_.Write("game/dlg/00012Al.dlg",
                "{1}{Hi.}{Hi.}{}{}{}{}{101}{0123456789}{}{1}{}{}{}{102}{01234567890123456789}{}{1}{}{}{}"
                "{103}{0123456789012345678901234567890}{}{1}{}{}{}");
  std::filesystem::create_directories(folder_.path() / "game" / "scr");
  WriteGameScriptFile(
      folder_.path() / "game" / "scr" / "00012Al.scr",
      CompileGameScriptSource("line then 1\nline then 1\nline then 1\nline then 1\nline then 7 n123\n"));
  // An empty file is enough: the reference is resolved by the number at the front of the file
  // name, 123 written as 00123.
  folder_.Write("game/scr/00123guard.scr", "");
  ui_.files.push_back((folder_.path() / "game" / "dlg" / "00012Al.dlg").string());
  Action("LoadDLGSCR1")->trigger();
  Action("ScriptDependencies1")->trigger();
  ScriptReferencesWindow& refs = program_->script_references();
  EXPECT_TRUE(refs.isVisible());
  EXPECT_EQ(refs.list()->model()->index(0, 0).data().toString(), "script 00123guard.scr on line 4");

  ui_.messages.clear();
  Action("DialogStats1")->trigger();
  // The first figure counts records, not physical lines. The second and third are average lengths
  // with the fraction dropped: (10 + 20 + 31) / 3 is 20.33 and shows as 20.
  EXPECT_EQ(ui_.messages,
            std::vector<std::string>{"4 lines; NPC 3; option 20; longest option 31; longest NPC 3"});
}

// Logs > View ... and the DLG Error Log's "Edit File" tell the user when no
// editor could be started, and how to choose one.
TEST_F(CommandsWindowTest, theEditorCommandsSayHowToChooseAnEditorWhenNoneStarts) {
  // Names a file in the temporary folder that is never created, so the start fails on any machine
  // whatever editors it has.
  testing::ScopedEnv editor("QUORRIN_EDITOR", (folder_.path() / "no-such-editor").string());
  ui_.real_editor = true;
  // The missing line number is an error in the dialogue; it makes the load open the error log,
  // whose button is needed below.
  folder_.Write("game/dlg/00020Bad.dlg", "{}{Hello.}{Hello.}{}{}{}{}\n");
  std::filesystem::create_directories(folder_.path() / "game" / "scr");
  WriteGameScriptFile(folder_.path() / "game" / "scr" / "00020Bad.scr",
                      CompileGameScriptSource("line then 4 n1\n"));
  ui_.files.push_back((folder_.path() / "game" / "dlg" / "00020Bad.dlg").string());
  Action("LoadDLGSCR1")->trigger();
  // Stops the test here if the log did not open, since the third command clicks a button in that
  // window.
  ASSERT_TRUE(program_->error_log().isVisible());

  struct Command {
    std::string file;  // as the message names it
    std::function<void()> run;
  };
  // The two log commands name the file by its full path, while the error log's button gives the
  // dialogue's file name alone.
  const std::vector<Command> commands = {
      {(folder_.path() / "program" / "SCRLog.log").string(), [this] { Action("ViewSCRIPTlog1")->trigger(); }},
      {(folder_.path() / "program" / "debuglog.log").string(),
       [this] { Action("ViewDialogErrorlog1")->trigger(); }},
      {"00020Bad.dlg",
       [this] {
         QTest::mouseClick(program_->error_log().findChild<QPushButton*>("Button2"), Qt::LeftButton);
       }},
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.file);
    // Emptied for each command, so the comparison also shows that one command gives one message.
    ui_.messages.clear();
    command.run();
    EXPECT_EQ(ui_.messages,
              std::vector<std::string>{
                  "Quorrin could not open \"" + command.file + "\": the editor \"" +
                  (folder_.path() / "no-such-editor").string() +
                  "\" that QUORRIN_EDITOR names could not be started.\n\nTo choose the editor, set the "
                  "environment variable QUORRIN_EDITOR to its name or full path (for example "
                  "QUORRIN_EDITOR=gedit) and start Quorrin again."});
  }
}

}  // namespace
}  // namespace quorrin
