// The character editor and the skill tests in the desktop program, on Qt's
// offscreen platform: Escape and Cancel, the note that says whether the
// editor's values are in effect, the character used last coming back at the
// next start, and skill tests shown as notes on the options.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "app/program.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "platform/files.h"
#include "platform/scripted_ui.h"
#include "support/program_files.h"
#include "support/temp_folder.h"
#include "support/window_helpers.h"

// Readable failures for Qt's strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// The test framework finds PrintTo through the namespace of the argument's type, so these
// functions must stand in Qt's namespace, which the two macros open and close when Qt was built
// with one.
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << list.join(" | ").toStdString(); }
QT_END_NAMESPACE

namespace quorrin {
namespace {

using testing::DoubleClickRow;
using testing::Rows;

// 101 needs Repair above 2, 102 Repair at most 1; 103 raises the NPC's
// reaction as it ends the dialogue.
const char* const kWheelwright =
    "{1}{The cart is broken.}{The cart is broken.}{}{}{}{}\n"
    "{101}{Mend it.}{}{1}{sk 12 2}{2}{}\n"
    "{102}{Rebuild the axle.}{}{1}{sk 12 -1}{2}{}\n"
    "{103}{Leave it.}{}{1}{}{0}{re 5}\n"
    "{2}{It rolls again.}{It rolls again.}{}{}{}{}\n"
    "{104}{Good.}{}{1}{}{0}{}\n";

const QString kNotInEffect = "Changes not in effect: press OK";
const QString kInEffect = "Values in effect";

// Runs the whole program against a temporary folder, with mouse and keys sent to the real windows
// and a scripted Ui in place of message boxes and lists. Open can be called again in the middle of
// a test to stand for a restart: session and program are new, while the folder with its settings
// and character files stays. ui_ stays too, so a test clears it before checking what a new start
// showed.
class CharacterAndSkillsTest : public ::testing::Test {
 protected:
  // Open comes last because the program starts on the files written before it.
  CharacterAndSkillsTest() {
    testing::WriteProgramFiles(folder_);
    dialogue_ = folder_.Write("game/dlg/01700Oda_the_Wheelwright.dlg", kWheelwright);
    std::filesystem::create_directories(folder_.path() / "game" / "scr");
    WriteGameScriptFile(folder_.path() / "game" / "scr" / "01700Oda_the_Wheelwright.scr",
                        CompileGameScriptSource("line then 4 n1\n"));
    Open();
  }

  // The program as it starts, on the same program folder each time.
  void Open() {
    // The old program was built on the old session, so it has to go before session_ is replaced
    // below.
    program_.reset();
    SessionSetup setup;
    setup.program_folder = program_folder_;
    setup.messages_file = folder_.path() / "messages.scp";
    setup.game_folder = "";
    session_ = std::make_unique<Session>(ui_, clock_, std::move(setup));
    program_ = std::make_unique<Program>(*session_, ui_);
    window().show();
    Activate(&window());
  }
  // Typed keys and focus depend on the window being active, so this waits until it is. A failed
  // wait leaves this helper only; the test goes on.
  void Activate(QWidget* widget) {
    QApplication::setActiveWindow(widget);
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
  }

  MainWindow& window() { return program_->main_window(); }
  CharacterEditorWindow& editor() { return program_->character_window(); }
  TestCharacter& character() { return session_->engine().character(); }
  QString Note() { return editor().in_effect_note()->text(); }
  QString Status() { return window().statusBar()->currentMessage(); }
  // Looked up by object name; the result is null when no action has that name.
  QAction* SkillNotes() { return window().findChild<QAction*>("SkillTestsAsNotes"); }
  std::string Settings() { return ReadWholeFile(program_folder_ / "quorrin.ini"); }

  void OpenEditor() {
    QTest::mouseClick(window().edit_character(), Qt::LeftButton);
    ASSERT_TRUE(editor().isVisible());
    Activate(&editor());
  }
  // Selecting the old text first makes the typed keys replace it. The keys go in one by one, as
  // from a user, which signals an edit that setText would not. An empty text would type nothing
  // and leave the old value.
  void TypeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
  }
  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // The script is found from the dialogue's path, in scr next to dlg. The main window is activated
  // again because the editor may be open and active at this point.
  void LoadAndBegin() {
    program_->Run([this] { session_->LoadDialogue(DialogueFiles::Beside(dialogue_)); });
    Activate(&window());
    Click(window().begin_test());
  }

  testing::TempFolder folder_;
  // Initialized from folder_, so it must stay declared after it.
  std::filesystem::path program_folder_ = folder_.path() / "program";
  std::filesystem::path dialogue_;
  ScriptedUi ui_;
  FixedClock clock_{LocalTime{2026, 12, 16, 14, 0, 0}};
  std::unique_ptr<Session> session_;
  // Declared last and so destroyed first, while the session and Ui it was built on still exist.
  std::unique_ptr<Program> program_;
};

TEST_F(CharacterAndSkillsTest, escapeAndCancelCloseTheEditorLeavingTheCharacterInEffect) {
  ASSERT_NE(editor().button("Cancel"), nullptr);
  EXPECT_EQ(editor().button("Cancel")->objectName(), "Cancel");
  // The second round also checks the first: it opens the editor on what Escape left behind.
  for (const bool by_escape : {true, false}) {
    SCOPED_TRACE(by_escape ? "Escape" : "Cancel");
    OpenEditor();
    // What was typed and abandoned before does not come back.
    EXPECT_EQ(editor().name_edit()->text(), "");
    EXPECT_EQ(editor().stat(0)->edit()->text(), "8");
    // A copy, so that the comparison after closing covers each member and not just the fields
    // touched here.
    const TestCharacter before = character();

    TypeInto(editor().name_edit(), "Mira");
    QLineEdit* strength = editor().stat(0)->edit();
    TypeInto(strength, "1x");  // no whole number: refused if it were confirmed
    Click(editor().magical_aptitude()->up());
    EXPECT_EQ(Note(), kNotInEffect);
    if (by_escape) {
      // The key goes to the field with the bad text, not to the window, so the field has to let
      // Escape through.
      QTest::keyClick(strength, Qt::Key_Escape);
    } else {
      Click(editor().button("Cancel"));
    }

    EXPECT_FALSE(editor().isVisible());
    EXPECT_EQ(character(), before);
    // Abandoning must not check the fields: "1x" would bring up a message if it were read as a
    // number.
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
    EXPECT_EQ(editor().name_edit()->text(), "");
    EXPECT_EQ(strength->text(), "8");
    EXPECT_EQ(editor().magical_aptitude()->edit()->text(), "0");
    // Raising magical aptitude to 1 lowers tech aptitude to -1, so both have to return to 0.
    EXPECT_EQ(editor().tech_aptitude()->edit()->text(), "0");
    EXPECT_EQ(Note(), kInEffect);
  }
}

TEST_F(CharacterAndSkillsTest, theNoteSaysWhetherTheValuesAreInEffect) {
  OpenEditor();
  QPushButton* ok = editor().button("OK");
  EXPECT_EQ(editor().in_effect_note()->objectName(), "InEffectNote");
  EXPECT_EQ(Note(), kInEffect);
  EXPECT_FALSE(ok->isDefault());

  QCheckBox* daytime = nullptr;
  for (QCheckBox* box : editor().findChildren<QCheckBox*>()) {
    if (box->text() == "Daytime") daytime = box;
  }
  ASSERT_NE(daytime, nullptr);
  daytime->click();  // as the user's click on its box
  EXPECT_EQ(Note(), kNotInEffect);
  EXPECT_TRUE(editor().in_effect_note()->font().bold());
  // OK becomes the default button only while there is something to apply.
  EXPECT_TRUE(ok->isDefault());
  testing::Screenshot(&editor(), "character-editor.png");
  daytime->click();  // back as it was
  // The note compares values and does not remember that something was touched: a box switched
  // twice counts as unchanged.
  EXPECT_EQ(Note(), kInEffect);

  TypeInto(editor().money_edit(), "500");
  EXPECT_EQ(Note(), kNotInEffect);
  Click(ok);
  EXPECT_FALSE(editor().isVisible());
  EXPECT_EQ(character().money, 500);
  EXPECT_EQ(Note(), kInEffect);
  EXPECT_EQ(ok->text(), "OK");

  // A step of the walk that changes the character leaves the open editor
  // showing values that are not in effect; Cancel shows the character.
  OpenEditor();
  LoadAndBegin();
  EXPECT_EQ(Note(), kInEffect);
  // Repair is 0 here, so "Mend it." is blocked and not listed. The rows are "Rebuild the axle."
  // and "Leave it.", which makes row 1 option 103.
  DoubleClickRow(window().options(), 1);  // "Leave it.": re 5
  EXPECT_EQ(character().reaction, 55);
  EXPECT_EQ(Note(), kNotInEffect);
  Activate(&editor());
  Click(editor().button("Cancel"));
  // Cancel brings the editor up to the character, not the reverse: the 55 from the dialogue stays,
  // and the older value still shown in the editor is dropped.
  EXPECT_EQ(character().reaction, 55);
  EXPECT_EQ(Note(), kInEffect);
}

TEST_F(CharacterAndSkillsTest, theCharacterFileUsedLastIsInEffectAtTheNextStart) {
  // Goes through session_ at each call, so it reads from whichever session is current.
  const auto setting = [this] { return session_->ReadSetting("Character", "LastFile"); };
  EXPECT_EQ(setting(), "");
  OpenEditor();
  TypeInto(editor().name_edit(), "Bryn");
  Click(editor().stat(0)->up());
  Click(editor().button("Save Char"));
  EXPECT_EQ(setting(), (program_folder_ / "Bryn.chr").string());
  TypeInto(editor().name_edit(), "Cole");
  // Counts on from Bryn's 9, so Cole is saved with strength 10. The differing values show later
  // which file was read.
  Click(editor().stat(0)->up());
  Click(editor().button("Save Char"));
  EXPECT_EQ(setting(), (program_folder_ / "Cole.chr").string());
  // The answer must be waiting before the click, because the list is asked for while the click is
  // handled.
  ui_.QueueListChoice({true, 0});  // the list offers Bryn, Cole
  Click(editor().button("Load Char"));
  EXPECT_EQ(character().name, "Bryn");
  EXPECT_EQ(setting(), (program_folder_ / "Bryn.chr").string());
  EXPECT_EQ(ui_.messages(),
            (std::vector<std::string>{"Character saved as \"Bryn.chr\"", "Character saved as \"Cole.chr\""}));
  window().close();
  EXPECT_NE(Settings().find("[Character]\r\nLastFile=" + (program_folder_ / "Bryn.chr").string() + "\r\n"),
            std::string::npos)
      << Settings();

  ui_.Clear();
  Open();
  // Taking up the last character at a start must not ask or announce anything; the status bar
  // alone reports it.
  EXPECT_TRUE(ui_.events().empty());
  EXPECT_EQ(character().name, "Bryn");
  EXPECT_EQ(character().stat_strength, 9);
  EXPECT_EQ(character().money, 400);
  EXPECT_TRUE(window().begin_test()->isEnabled());
  EXPECT_EQ(Status(), "The last character, Bryn.chr, is in effect.");
  OpenEditor();
  EXPECT_EQ(editor().name_edit()->text(), "Bryn");
  EXPECT_EQ(editor().stat(0)->edit()->text(), "9");
  EXPECT_EQ(Note(), kInEffect);
}

TEST_F(CharacterAndSkillsTest, aCharacterFileThatIsGoneOrUnreadableLeavesTheStartValuesWithoutABox) {
  struct Case {
    const char* what;
    const char* file;
    const char* contents;  // nothing: the file is not there
    QString status;
  };
  // Each status is a part of the text shown. The last stops at the bracket, leaving the reader's
  // own wording open.
  const Case cases[] = {
      {"gone", "Gone.chr", nullptr, "is gone: the start values are in effect."},
      {"a member missing", "Half.chr", "char charname = \"Half\";\r\nint money = 5;\r\n",
       "Half.chr, cannot be read (GetVarData: charrace failed!): the start values are in effect."},
      {"no character at all", "Notes.chr", "shopping: bread, flour\r\n", "Notes.chr, cannot be read ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path file = program_folder_ / c.file;
    // In the first case nothing is written, so the setting points to a file that does not exist.
    if (c.contents != nullptr) folder_.Write("program/" + std::string(c.file), c.contents);
    // Written before Open so that the new session finds the path as if an earlier run had left it.
    folder_.Write("program/quorrin.ini", "[Character]\r\nLastFile=" + file.string() + "\r\n");
    ui_.Clear();
    Open();
    EXPECT_TRUE(ui_.events().empty()) << ui_.messages().front();
    // Half.chr gives a name and money of 5 before the reading fails at charrace. Equality with a
    // fresh character shows that nothing of a half-read file is kept.
    EXPECT_EQ(character(), TestCharacter{});
    EXPECT_TRUE(Status().contains(c.status)) << Status().toStdString();
    EXPECT_TRUE(window().begin_test()->isEnabled());
    OpenEditor();
    EXPECT_EQ(editor().name_edit()->text(), "");
    EXPECT_EQ(Note(), kInEffect);
  }
}

TEST_F(CharacterAndSkillsTest, skillTestsAsNotesMarkTheOptionsInsteadOfShowingTheBox) {
  QAction* notes = SkillNotes();
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(testing::Shown(notes->text()), "Skill Tests as Notes");
  EXPECT_TRUE(notes->isCheckable());
  EXPECT_FALSE(notes->isChecked());
  QMenu* script = nullptr;
  for (QAction* menu : window().menuBar()->actions()) {
    if (testing::Shown(menu->text()) == "Script") script = menu->menu();
  }
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(script->actions().contains(notes));

  // By default every skill test shows its box, and the options carry nothing.
  LoadAndBegin();
  // One box each for the tests of 101 and 102; 103 has no test. The box appears whether the test
  // passes or not: with Repair 0 the first fails and the second passes.
  EXPECT_EQ(ui_.messages(), (std::vector<std::string>{"SKILL!", "SKILL!"}));
  EXPECT_EQ(Rows(window().options()->model()), (QStringList{"Rebuild the axle.", "Leave it."}));

  notes->trigger();
  EXPECT_TRUE(session_->engine().skill_tests_as_notes());
  struct Case {
    std::int32_t repair;
    QStringList rows;
    QString blocked;
  };
  // The argument 2 asks for more than 2, and -1 for at most 1. Repair 3 therefore passes the first
  // test and fails the second, and Repair 0 does the opposite. A blocked option carries two notes:
  // why it is blocked, then the skill test.
  const Case cases[] = {
      {3,
       {"Mend it.   [Repair above 2: passes]", "Leave it."},
       "Rebuild the axle.   [blocked: sk 12 -1: Repair is 3]   [Repair at most 1: fails]"},
      {0,
       {"Rebuild the axle.   [Repair at most 1: passes]", "Leave it."},
       "Mend it.   [blocked: sk 12 2: Repair is 0]   [Repair above 2: fails]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repair);
    ui_.Clear();
    // Set directly in the engine's character; the tests are evaluated again when the test begins.
    character().skills[12] = c.repair;
    Click(window().begin_test());
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
    EXPECT_EQ(Rows(window().options()->model()), c.rows);
    Click(window().show_blocked());
    // With blocked options shown, the blocked one comes after the others, whatever its place in
    // the file.
    EXPECT_EQ(Rows(window().options()->model()).last(), c.blocked);
    // The button is a switch, so this second click hides the blocked options again for the next
    // round and for the steps after the loop.
    Click(window().show_blocked());
  }
  testing::Screenshot(&window(), "skill-notes.png");

  // The note is no part of the option: the transcript has the text alone.
  DoubleClickRow(window().options(), 0);
  EXPECT_EQ(window().npc_line()->toPlainText(), "It rolls again.");
  const std::string transcript = ReadWholeFile(program_folder_ / "dialog_transcript.txt");
  // The line end directly after the text proves that the note was not written along with it.
  EXPECT_NE(transcript.find(": Rebuild the axle.\r\n"), std::string::npos) << transcript;

  // Switched off, the boxes are back and the options carry nothing.
  notes->trigger();
  ui_.Clear();
  Click(window().begin_test());
  EXPECT_EQ(ui_.messages(), (std::vector<std::string>{"SKILL!", "SKILL!"}));
  EXPECT_EQ(Rows(window().options()->model()), (QStringList{"Rebuild the axle.", "Leave it."}));
}

TEST_F(CharacterAndSkillsTest, theSkillTestSwitchIsKeptInTheSettings) {
  SkillNotes()->trigger();
  window().close();
  // Close is what the tests use to end a run before they look into the settings file.
  EXPECT_NE(Settings().find("[Options]\r\nSkillTestNotes=1\r\n"), std::string::npos) << Settings();

  Open();
  EXPECT_TRUE(SkillNotes()->isChecked());
  EXPECT_TRUE(session_->engine().skill_tests_as_notes());
  ui_.Clear();
  LoadAndBegin();
  EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();

  // The way back is tested as well: switching off has to replace the stored 1, or the next start
  // would switch the notes on again.
  SkillNotes()->trigger();
  window().close();
  Open();
  EXPECT_FALSE(SkillNotes()->isChecked());
  EXPECT_FALSE(session_->engine().skill_tests_as_notes());
}

}  // namespace
}  // namespace quorrin
