/*
 * Checks the text a character is saved as, which names and selections are accepted, and whole
 * saves and loads through the editor. A save applies the controls, checks the name and writes a
 * .chr file into the program folder. A load lists those files, lets the charselect.scp script
 * choose, checks its answer and reads the file's declarations as script variables. The read
 * assigns the members one after another in an order of its own, so an error leaves the earlier
 * ones changed, and armor, metbefore and npcisfollower are written but not read back.
 */
#include "character/character_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "editor_fixture.h"
#include "macro/variables.h"
#include "platform/errors.h"
#include "support/scoped_env.h"

namespace quorrin {
namespace {

using Lines = std::vector<std::string>;
using EventType = ScriptedUi::EventType;

// Ten general declarations, eight attributes and sixteen skills make the 34. The attributes all
// get different values, so two swapped lines would show, and the comparison of the whole text also
// rules out extra lines for reaction and hour.
TEST(CharacterFileTest, theFileHoldsThirtyFourDeclarationsInAFixedOrder) {
  TestCharacter c;
  c.name = "Bryn Oakes";
  c.race = 1;
  c.armor = 3;
  c.gender = 1;
  c.money = 1250;
  c.level = 7;
  c.magical_aptitude = -7;
  c.tech_aptitude = 7;
  c.met_before = true;
  c.stat_intelligence = 11;
  c.stat_charisma = 12;
  c.stat_beauty = 13;
  c.stat_strength = 14;
  c.stat_perception = 15;
  c.stat_willpower = 16;
  c.stat_dexterity = 17;
  c.stat_constitution = 18;
  for (int k = 0; k < 16; ++k) c.skills[static_cast<std::size_t>(k)] = k * 3;
  c.reaction = -20;  // not kept
  c.hour = 23;

  // Lines end in CR LF on every platform. The gender's comment has no space after its slashes
  // while those of race and armor have one.
  std::string expected =
      "char charname = \"Bryn Oakes\";\r\n"
      "int charrace = 1; // Dwarf\r\n"
      "int armor = 3; // Chain mail\r\n"
      "int gender = 1; //Male\r\n"
      "int money = 1250;\r\n"
      "int level = 7;\r\n"
      "int ma = -7;\r\n"
      "int ta = 7;\r\n"
      "bool metbefore = TRUE;\r\n"
      "bool npcisfollower = FALSE;\r\n"
      "int stat_intelligence = 11;\r\n"
      "int stat_charisma = 12;\r\n"
      "int stat_beauty = 13;\r\n"
      "int stat_strength = 14;\r\n"
      "int stat_perception = 15;\r\n"
      "int stat_willpower = 16;\r\n"
      "int stat_dexterity = 17;\r\n"
      "int stat_constitution = 18;\r\n";
  for (int k = 0; k < 16; ++k)
    expected += "int skills[" + std::to_string(k) + "] = " + std::to_string(k * 3) + ";\r\n";
  EXPECT_EQ(CharacterFileText(c), expected);
}

// The number is written as it is and only the name after the slashes is left out. The space before
// the name remains for race and armor, so those lines end in a blank.
TEST(CharacterFileTest, listEntriesNoListHoldsAreWrittenWithoutAName) {
  TestCharacter c;
  c.race = -1;
  c.armor = 9;
  c.gender = 2;
  const std::string text = CharacterFileText(c);
  EXPECT_NE(text.find("int charrace = -1; // \r\nint armor = 9; // \r\nint gender = 2; //\r\n"),
            std::string::npos);
}

// The name ends up in two places: as the file's name, and between quotes in the declaration, where
// a quote of its own would end the text early.
TEST(CharacterFileTest, namesThatCannotBeAFileNameOrAQuotedTextAreRefused) {
  for (const char* name : {"", "a/b", "..\\up", "C:x", "say \"hi\"", "a*", "a?", "<a>", "a|b", "tab\there"}) {
    EXPECT_THROW(CheckCharacterName(name), InvalidOperation) << name;
  }
  // The escape \xC9 ends before the l, which is no hexadecimal digit, so the name starts with a
  // single byte above 127. Where char is signed that byte is negative, and a test for control
  // characters must not take it for one.
  for (const char* name : {"Ann", "Bryn Oakes", "J.R.", "\xC9lise", "100% orc"}) {
    EXPECT_NO_THROW(CheckCharacterName(name)) << name;
  }
}

TEST(CharacterFileTest, onlyPlainChrNamesOfTheFolderAreCharacterFiles) {
  testing::TempFolder folder;
  folder.Write("program/Ann.chr", "");
  folder.Write("program/Old.CHR", "");
  folder.Write("program/notes.txt", "");
  // A file called just "chr" has no extension, so it must not be listed.
  folder.Write("program/chr", "");
  folder.Write("outside.chr", "");
  // The name fits but it is a folder, so it is neither listed nor accepted as a selection.
  std::filesystem::create_directories(folder.path() / "program" / "sub.chr");
  const auto program = folder.path() / "program";

  // The extension counts in either case, and the names come sorted.
  EXPECT_EQ(ListCharacterFiles(program), (Lines{"Ann.chr", "Old.CHR"}));
  // A folder that does not exist gives an empty list and no exception.
  EXPECT_EQ(ListCharacterFiles(folder.path() / "missing"), Lines{});
  EXPECT_EQ(CharacterFileOf(program, "Ann.chr"), program / "Ann.chr");
  // A selection must be the bare name of an existing .chr file. The backslash form is refused also
  // where a backslash is an ordinary character in file names, and the absolute path although its
  // file exists.
  const Lines refused = {"../outside.chr",
                         "..\\outside.chr",
                         (folder.path() / "outside.chr").string(),
                         "notes.txt",
                         "missing.chr",
                         "sub.chr",
                         ""};
  for (const std::string& selection : refused) {
    EXPECT_THROW(CharacterFileOf(program, selection), InvalidOperation) << selection;
  }
}

// Runs saves and loads through the editor, with helpers to set up one known character, list the
// files left behind and find the chooser's list among the UI's events.
class CharacterFilesTest : public testing::EditorFixture {
 protected:
  // Sets up a character through the editor's controls, as a user would.
  void MakeBryn() {
    // The race comes first because its click sets the attributes back to 8; the gender's point and
    // the typed IN would be lost if they came before it.
    editor_->ChooseRace(1);  // Dwarf
    editor_->ChooseGender(1);
    controls().name = "Bryn";
    controls().money_text = "1250";
    controls().stats[4].Type("13");
    controls().level.Type("7");
    // Each step moves magical aptitude the other way, so seven steps give 7 and -7.
    for (int i = 0; i < 7; ++i) editor_->StepTechAptitude(+1);
    controls().met_before = true;
    // This and the other late changes to the controls are still waiting here. SaveCharacter
    // applies them itself before it writes.
    controls().armor_index = 2;
    editor_->ShowSkills();
    for (int k = 0; k < 16; ++k)
      editor_->skills().fields()[static_cast<std::size_t>(k)].Type(std::to_string(k + 1));
    editor_->skills().Accept();
  }

  std::vector<std::string> FilesInProgramFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(program_)) {
      const std::string name = entry.path().filename().string();
      // Looks for .chr anywhere in the name, so a leftover such as Bryn.chr.tmp would be counted
      // too.
      if (name.find(".chr") != std::string::npos) names.push_back(name);
    }
    // directory_iterator gives its entries in no particular order, and the tests compare whole
    // lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Returns the first list shown, or null when there was none. The pointer goes into the UI's own
  // events, so use it before clearing them or letting the editor run on.
  const ScriptedUi::Event* ListShown() const {
    for (const auto& event : ui_.events()) {
      if (event.type == EventType::kList) return &event;
    }
    return nullptr;
  }
};

TEST_F(CharacterFilesTest, aSavedCharacterLoadsBackThroughTheCharacterSelector) {
  MakeBryn();
  editor_->SaveCharacter();
  ASSERT_EQ(ui_.messages(), Lines{"Character saved as \"Bryn.chr\""});
  // SaveCharacter has applied the controls, so this copy is what the file holds. ST is 8 + 1 for
  // the Dwarf + 1 for the gender = 10.
  const TestCharacter saved = character();
  EXPECT_EQ(saved.tech_aptitude, 7);
  EXPECT_EQ(saved.magical_aptitude, -7);
  EXPECT_EQ(saved.stat_intelligence, 13);
  EXPECT_EQ(saved.stat_strength, 10);
  // Dwarf (ST +1, CN +1, CH -1, DX -1) and male (ST +1) from eights, IN typed.
  std::string file =
      "char charname = \"Bryn\";\r\n"
      "int charrace = 1; // Dwarf\r\n"
      "int armor = 2; // Leather armor\r\n"
      "int gender = 1; //Male\r\n"
      "int money = 1250;\r\n"
      "int level = 7;\r\n"
      "int ma = -7;\r\n"
      "int ta = 7;\r\n"
      "bool metbefore = TRUE;\r\n"
      "bool npcisfollower = FALSE;\r\n"
      "int stat_intelligence = 13;\r\n"
      "int stat_charisma = 7;\r\n"
      "int stat_beauty = 8;\r\n"
      "int stat_strength = 10;\r\n"
      "int stat_perception = 8;\r\n"
      "int stat_willpower = 8;\r\n"
      "int stat_dexterity = 7;\r\n"
      "int stat_constitution = 9;\r\n";
  for (int k = 0; k < 16; ++k)
    file += "int skills[" + std::to_string(k) + "] = " + std::to_string(k + 1) + ";\r\n";
  EXPECT_EQ(folder_.Read("program/Bryn.chr"), file);

  // Another character in the editor and in the test state.
  folder_.Write("program/Ann.chr", "char charname = \"Ann\";\r\n");
  // Everything that the load should bring back is changed first, and so are the three values that
  // it should leave alone; otherwise equal values would prove nothing.
  editor_->ChooseRace(0);
  controls().name = "Cid";
  controls().money_text = "5";
  controls().met_before = false;
  controls().npc_is_follower = true;
  controls().armor_index = 6;
  editor_->Accept();
  editor_->ShowSkills();
  editor_->skills().fields()[0].Type("50");
  editor_->skills().Accept();
  ui_.Clear();

  // Queued before the call because the chooser asks in the middle of it. Index 1 counts from 0 in
  // the sorted list, which shows the names without their extension: Ann, then Bryn.
  ui_.QueueListChoice({true, 1});
  editor_->ChooseAndLoadCharacter();
  EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
  const auto* list = ListShown();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->items, (Lines{"Ann", "Bryn"}));

  TestCharacter expected = saved;
  expected.armor = 6;  // armor, metbefore and npcisfollower are not read back
  expected.met_before = false;
  expected.npc_is_follower = true;
  EXPECT_EQ(character(), expected);
  EXPECT_EQ(controls().name, "Bryn");
  EXPECT_EQ(controls().stats[0].text(), "10");
  EXPECT_EQ(controls().tech_aptitude.position(), 7);
  EXPECT_EQ(controls().race_index, 1);
}

TEST_F(CharacterFilesTest, cancellingTheSelectorChangesNothing) {
  MakeBryn();
  editor_->SaveCharacter();
  // Makes the character differ from the saved file, so that a load in spite of the cancel would be
  // noticed.
  editor_->ChooseRace(5);
  const TestCharacter before = character();
  ui_.Clear();
  // The answer carries an index even when cancelled. Index 0 is Bryn's file here, so the false
  // alone has to stop the load.
  ui_.QueueListChoice({false, 0});
  editor_->ChooseAndLoadCharacter();
  // Without a list shown, the checks below would pass for a load that never reached the chooser.
  ASSERT_NE(ListShown(), nullptr);
  EXPECT_TRUE(ui_.messages().empty());
  EXPECT_EQ(character(), before);
}

TEST_F(CharacterFilesTest, withoutCharacterFilesLoadShowsNothingAndChangesNothing) {
  folder_.Write("program/readme.txt", "no characters here");
  const TestCharacter before = character();
  editor_->ChooseAndLoadCharacter();
  // Looks at all events and not only messages: an empty list must not be shown either.
  EXPECT_TRUE(ui_.events().empty());
  EXPECT_EQ(character(), before);
  // The selector was read, but nothing was handed to it.
  EXPECT_TRUE(VariableExists("selection", session_->tool_state()));
  EXPECT_FALSE(VariableExists("chars_cnt", session_->tool_state()));
}

TEST_F(CharacterFilesTest, aMissingSelectorIsReportedEvenWithoutCharacterFiles) {
  // No copy in the program folder and none installed.
  std::filesystem::create_directories(folder_.path() / "no-data");
  // Points the data folder at an empty one, so no installed selector can stand in for the copy
  // missing from the program folder.
  testing::ScopedEnv data("QUORRIN_DATA_DIR", (folder_.path() / "no-data").string());
  const TestCharacter before = character();
  // There is no character file either, and still the script is reported: it is read before the
  // load gives up for lack of files. The message names the program folder's path.
  editor_->ChooseAndLoadCharacter();
  EXPECT_EQ(ui_.messages(),
            Lines{"Cannot find macroscript file '" + (program_ / "charselect.scp").string() + "'!"});
  EXPECT_EQ(character(), before);
}

TEST_F(CharacterFilesTest, savingAgainUnderTheSameNameKeepsOnlyTheLastFileInTheProgramFolder) {
  MakeBryn();
  // A dialogue loaded from elsewhere moves the working folder, not the program folder.
  session_->env().set_working_folder(folder_.path() / "game" / "dlg");
  editor_->SaveCharacter();
  controls().money_text = "7";
  editor_->SaveCharacter();
  EXPECT_EQ(ui_.messages(), (Lines{"Character saved as \"Bryn.chr\"", "Character saved as \"Bryn.chr\""}));
  EXPECT_EQ(FilesInProgramFolder(), Lines{"Bryn.chr"});
  // The line break in front ties the match to the start of a line. Together with the single file
  // listed it shows that the second save replaced the first.
  EXPECT_NE(folder_.Read("program/Bryn.chr").find("\r\nint money = 7;\r\n"), std::string::npos);
}

TEST_F(CharacterFilesTest, aFileThatCannotBeWrittenIsAnErrorAndNoSuccessMessage) {
  // A folder that is not empty stands where the file should go, so the file cannot take its place.
  std::filesystem::create_directories(program_ / "Bryn.chr" / "in-the-way");
  MakeBryn();
  editor_->SaveCharacter();
  // Exactly one event means that the message of a successful save did not follow the error.
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].kind, MessageKind::kError);
  EXPECT_EQ(ui_.messages(),
            Lines{"Cannot replace \"" + (program_ / "Bryn.chr").string() + "\": " + std::strerror(EISDIR)});
  EXPECT_TRUE(std::filesystem::is_directory(program_ / "Bryn.chr" / "in-the-way"));
  EXPECT_EQ(FilesInProgramFolder(), Lines{"Bryn.chr"}) << "no temporary file is left behind";
}

TEST_F(CharacterFilesTest, aNameThatCannotBeAFileNameIsRefusedBeforeAnythingIsWritten) {
  const std::string refused =
      "\" cannot be a file name: it may not hold \\ / : * ? \" < > | or control characters.";
  // Each name comes with its whole message; the empty name has one of its own. The quotes in "the
  // Bold" appear in the message unchanged.
  const std::pair<const char*, std::string> cases[] = {
      {"", "The character has no name: type a name before saving it."},
      {"../Bryn", "The character name \"../Bryn" + refused},
      {"..\\Bryn", "The character name \"..\\Bryn" + refused},
      {"Bryn \"the Bold\"", "The character name \"Bryn \"the Bold\"" + refused},
      {"a:b", "The character name \"a:b" + refused},
  };
  for (const auto& [name, message] : cases) {
    // Each case starts with no events, so the count of one belongs to this name.
    ui_.Clear();
    controls().name = name;
    editor_->SaveCharacter();
    ASSERT_EQ(ui_.events().size(), 1u) << name;
    EXPECT_EQ(ui_.events()[0].kind, MessageKind::kError) << name;
    EXPECT_EQ(ui_.messages(), Lines{message}) << name;
    EXPECT_EQ(character().name, name) << "the editor was applied first";
  }
  EXPECT_EQ(FilesInProgramFolder(), Lines{});
  // The name ../Bryn would have put its file here, one level above the program folder.
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "Bryn.chr"));
}

TEST_F(CharacterFilesTest, aSelectionOutsideTheProgramFolderIsRefused) {
  // The file exists and is a proper character, so the refusal is due to where it lies and not to a
  // failed read.
  folder_.Write("outside.chr", CharacterFileText(TestCharacter{.name = "Eve", .money = 1}));
  // With no character file in the program folder the load would end quietly before it looked at
  // the selection.
  folder_.Write("program/Ann.chr", CharacterFileText(TestCharacter{.name = "Ann"}));
  // A chooser script edited to answer with a path of its own.
  folder_.Write("program/charselect.scp", "char selection = \"../outside.chr\";\nint listboxresult = 1;\n");
  const TestCharacter before = character();
  editor_->ChooseAndLoadCharacter();
  // The script answers by declaring its result and shows no list, so the error is the only event.
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].kind, MessageKind::kError);
  EXPECT_EQ(ui_.messages(), Lines{"\"../outside.chr\" is not a character file (.chr) of the program folder " +
                                  program_.string() + "."});
  EXPECT_EQ(character(), before);
}

// Variables are found by name, so a comment and several declarations on one line do no harm. The
// read takes CN and then BE, which is missing: PE, WP and CH are in the file but stay as they
// were.
TEST_F(CharacterFilesTest, aMissingVariableStopsTheLoadWithTheMembersReadSoFar) {
  folder_.Write("program/Hand.chr",
                "// written by hand\r\n"
                "char charname = \"Hand\";\r\n"
                "int money = 3; int charrace = 2; int gender = 1; int level = 4; int ma = 5; int ta = 6;\r\n"
                "int stat_intelligence = 20; int stat_strength = 21; int stat_dexterity = 22;\r\n"
                "int stat_constitution = 23; int stat_perception = 25; int stat_willpower = 26;\r\n"
                "int stat_charisma = 27;\r\n");
  const TestCharacter before = character();
  // Hand.chr is the only character file, so it is entry 0.
  ui_.QueueListChoice({true, 0});
  editor_->ChooseAndLoadCharacter();

  // Two messages for one cause: fetching the missing variable reports it and yields an empty text,
  // and converting that text then stops the load.
  EXPECT_EQ(ui_.messages(), (Lines{"GetVarData: stat_beauty failed!", "'' is not a valid integer value"}));
  TestCharacter expected = before;
  expected.name = "Hand";
  expected.money = 3;
  expected.race = 2;
  expected.gender = 1;
  expected.level = 4;
  expected.magical_aptitude = 5;
  expected.tech_aptitude = 6;
  expected.stat_intelligence = 20;
  expected.stat_strength = 21;
  expected.stat_dexterity = 22;
  expected.stat_constitution = 23;
  EXPECT_EQ(character(), expected);
  EXPECT_EQ(controls().name, "") << "the editor still shows what it showed";
}

TEST(CharacterFileTest, textsWhereNumbersBelongStopTheReadWithAConversionError) {
  testing::TempFolder folder;
  ScriptedUi ui;
  FixedClock clock{LocalTime{}};
  Env env(ui, clock, folder.path());
  // Each case changes one declaration of this valid text. The money of 9 is set so that the
  // declaration the cases look for is in it.
  const std::string whole = CharacterFileText(TestCharacter{.name = "Eve", .money = 9});
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  };
  // An int declared from a word fails while the file is read, and the
  // variable is then missing; a char holding a word fails when it is taken.
  for (const Case& c :
       {Case{"int money = 9;", "int money = lots;", "'' is not a valid integer value"},
        Case{"int money = 9;", "char money = \"lots\";", "'lots' is not a valid integer value"},
        Case{"int skills[3] = 0;", "char skills[3] = \"3.5\";", "'3.5' is not a valid integer value"},
        Case{"int level = 1;", "int level = 99999999999;", "'' is not a valid integer value"}}) {
    std::string text = whole;
    // The text to replace must occur exactly as written: if find failed, its npos would make
    // replace throw out_of_range. A change to the file's format therefore has to be carried into
    // the cases.
    text.replace(text.find(c.from), std::string_view(c.from).size(), c.to);
    const auto file = folder.Write("Eve.chr", text);
    TestCharacter character;
    // The message tells the two ways to fail apart. An int that could not be declared, such as
    // 99999999999 beyond 32 bits, leaves no variable and an empty text; a char keeps its text,
    // which is then quoted.
    try {
      ReadCharacterFile(file, character, env);
      ADD_FAILURE() << "no error for " << c.to;
    } catch (const ConversionError& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.to;
    }
    EXPECT_EQ(character.name, "Eve") << "the members before it are read";
  }
}

// Reading takes the name as it stands, with backslashes kept, and the check is made when saving. A
// name from a file can thus be shown and corrected in the editor, but SaveCharacterFile throws
// before it writes.
TEST(CharacterFileTest, aLoadedNameHoldingPathSeparatorsIsNeverAFileName) {
  testing::TempFolder folder;
  ScriptedUi ui;
  FixedClock clock{LocalTime{}};
  Env env(ui, clock, folder.path());
  std::filesystem::create_directories(folder.path() / "program");
  for (const char* name : {"../../escape", "..\\up", "/tmp/abs", "C:evil", "sub/dir"}) {
    std::string text = CharacterFileText(TestCharacter{.name = "Placeholder"});
    // The 11 is the length of the word replaced, so the two must change together.
    text.replace(text.find("Placeholder"), 11, name);
    const auto file = folder.Write("program/hostile.chr", text);
    TestCharacter character;
    ReadCharacterFile(file, character, env);
    EXPECT_EQ(character.name, name) << "a name is only text while it is read";
    EXPECT_THROW(SaveCharacterFile(folder.path() / "program", character), InvalidOperation) << name;
  }
  std::vector<std::string> left;
  // Walks the whole temporary folder and not just the program folder, because a name with ../
  // would leave its file higher up. Each level holds one entry, so the order of the walk is
  // certain.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
    left.push_back(entry.path().lexically_relative(folder.path()).generic_string());
  }
  EXPECT_EQ(left, (Lines{"program", "program/hostile.chr"}));
}

}  // namespace
}  // namespace quorrin
