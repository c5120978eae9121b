/*
 * Drives a character editor through its controls and choice methods and compares three places:
 * what the controls show, what the character holds, and the messages the scripted UI collected.
 * Typed text and most clicks stay in the controls until an apply copies them to the character;
 * Accept, ChooseRace, ChooseGender and ChooseArmor each apply, while EditCharacter and Cancel copy
 * the other way. The expected numbers build on the starting state that the first test pins down:
 * attributes of 8, money 400, hour 9. Two tests use an up-down field alone, since its text and its
 * position can disagree.
 */
#include "character/character_editor.h"

#include <gtest/gtest.h>

#include <functional>

#include "editor_fixture.h"

namespace quorrin {
namespace {

using Lines = std::vector<std::string>;

// The attribute fields run ST, DX, CN, BE, IN, PE, WP, CH from index 0 to 7. The helpers take that
// index, so a reordering of the fields changes what the tests below type and read.
class CharacterEditorTest : public testing::EditorFixture {
 protected:
  // Reads the text and not the position, because the program may show a value beyond the range: 30
  // in a field that ends at 20.
  std::string StatText(int index) const {
    return editor_->controls().stats[static_cast<std::size_t>(index)].text();
  }
  // Changes the control alone; the character keeps its value until something applies.
  void TypeStat(int index, std::string_view text) {
    controls().stats[static_cast<std::size_t>(index)].Type(text);
  }
};

// The character must still equal a default one after the start, so the initial controls and the
// defaults of TestCharacter have to agree. Changing one without the other fails here.
TEST_F(CharacterEditorTest, startUpAppliesTheInitialControlsAndEnablesTheTest) {
  EXPECT_EQ(character(), TestCharacter{});
  EXPECT_TRUE(session_->begin_test_enabled);
  EXPECT_FALSE(editor_->visible());

  const CharacterControls& c = controls();
  EXPECT_EQ(c.name, "");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(StatText(i), "8") << kStatLabels[static_cast<std::size_t>(i)];
  // The ranges differ by field: the first attribute ends at 20, the last at 100.
  EXPECT_EQ(c.stats[0].max(), 20);
  EXPECT_EQ(c.stats[7].max(), 100);
  EXPECT_EQ(c.gender_index, 0);
  EXPECT_EQ(c.race_index, 0);
  EXPECT_EQ(c.armor_index, 8);
  EXPECT_EQ(c.level.position(), 1);
  EXPECT_EQ(c.magical_aptitude.min(), -100);
  EXPECT_EQ(c.money_text, "400");
  EXPECT_TRUE(c.daytime);
  EXPECT_EQ(c.reaction.position(), 50);
  EXPECT_EQ(c.hour.position(), 9);
  EXPECT_EQ(c.minute.position(), 0);
}

// The fixture's editor is destroyed first and a second session started by hand, so the enabled
// test comes from the session's own start and not from an apply.
TEST_F(CharacterEditorTest, aSessionWithoutAnEditorStillEnablesTheTest) {
  editor_.reset();
  Session plain(ui_, clock_, SessionSetup{program_, {}, (folder_.path() / "game").string(), nullptr, true});
  plain.Start();
  EXPECT_TRUE(plain.begin_test_enabled);
}

// The click first applies the controls, which is how name, money and hour arrive, and then sets
// the attributes to 8 plus the race's changes. That order is why the typed IN of 19 is lost while
// the typed money of 12 is kept.
TEST_F(CharacterEditorTest, aRaceClickAppliesTheOtherControlsAndStartsTheAttributesFromEight) {
  controls().name = "Ann";
  controls().money_text = "12";
  TypeStat(4, "19");
  controls().hour.Click(+1);
  editor_->ChooseRace(1);  // Dwarf

  EXPECT_TRUE(ui_.messages().empty());
  EXPECT_EQ(character().name, "Ann");
  EXPECT_EQ(character().money, 12);
  EXPECT_EQ(character().hour, 10);
  EXPECT_EQ(character().race, 1);
  EXPECT_EQ(character().stat_strength, 9);
  EXPECT_EQ(character().stat_intelligence, 8) << "the typed IN is discarded";
  EXPECT_EQ(character().stat_charisma, 7);
  const Lines shown = {StatText(0), StatText(1), StatText(2), StatText(3),
                       StatText(4), StatText(5), StatText(6), StatText(7)};
  EXPECT_EQ(shown, (Lines{"9", "7", "9", "8", "8", "8", "8", "7"}));
  EXPECT_EQ(controls().race_index, 1);

  // Counted from 8 again and not from the Dwarf's values: ST is 8 + 6 = 14, where building on the
  // Dwarf's 9 would give 15.
  editor_->ChooseRace(8);  // Dark Elf
  EXPECT_EQ(character().stat_strength, 14);
  EXPECT_EQ(character().stat_beauty, 2);
  EXPECT_EQ(character().stat_intelligence, 2);
}

// A gender click adds its changes to the attributes as they stand. Gender 1 gives ST +1; gender 0
// gives ST -1 and CN +1. The three clicks therefore leave ST at 8 + 1 - 1 + 1 = 9 and CN at 9.
TEST_F(CharacterEditorTest, genderChangesAddUpAndOnlyARaceClickUndoesThem) {
  editor_->ChooseGender(1);
  editor_->ChooseGender(0);
  editor_->ChooseGender(1);
  EXPECT_EQ(character().stat_strength, 9);
  EXPECT_EQ(character().stat_constitution, 9);
  EXPECT_EQ(character().gender, 1);
  EXPECT_EQ(StatText(0), "9");

  // The race starts from 8 and does not add the gender's point again, although gender 1 stays
  // selected: ST is 8 - 1 = 7.
  editor_->ChooseRace(2);  // Elf
  EXPECT_EQ(character().stat_strength, 7);
  // Choosing the gender that is already selected still counts as a click, so ST goes from 7 to 8.
  // The WP of 9 is the Elf's own.
  editor_->ChooseGender(1);
  EXPECT_EQ(character().stat_strength, 8);
  EXPECT_EQ(character().stat_willpower, 9);
  EXPECT_EQ(character().gender, 1);
}

TEST_F(CharacterEditorTest, theAptitudeUpDownsMoveEachOtherTheOtherWay) {
  for (int i = 0; i < 3; ++i) editor_->StepMagicalAptitude(+1);
  EXPECT_EQ(controls().magical_aptitude.text(), "3");
  EXPECT_EQ(controls().tech_aptitude.text(), "-3");
  EXPECT_EQ(character().magical_aptitude, 0) << "only the next apply copies them";
  editor_->Accept();
  EXPECT_EQ(character().magical_aptitude, 3);
  EXPECT_EQ(character().tech_aptitude, -3);

  // The other up-down stops at its end like a click of its own.
  controls().tech_aptitude.Type("-100");
  // Magical aptitude goes from 3 to 4, while tech aptitude would go to -101 and stays at -100.
  // From here the two are no longer opposites, so neither can be worked out from the other.
  editor_->StepMagicalAptitude(+1);
  EXPECT_EQ(controls().magical_aptitude.position(), 4);
  EXPECT_EQ(controls().tech_aptitude.position(), -100);
  // Each side moves by one from where it stands: -100 to -99 and 4 to 3.
  editor_->StepTechAptitude(+1);
  EXPECT_EQ(controls().tech_aptitude.position(), -99);
  EXPECT_EQ(controls().magical_aptitude.position(), 3);
}

TEST(UpDownFieldTest, clicksMoveByOneAndStopAtTheEndsOfTheRange) {
  struct Case {
    std::int32_t min, max;
    const char* typed;
    int step;
    int clicks;
    const char* text;
    std::int32_t position;
  };
  const Case cases[] = {
      {0, 20, "19", +1, 3, "20", 20},           // ST stops at 20
      {0, 100, "1", -1, 2, "0", 0},             // hour stops at 0
      {-100, 100, "-99", -1, 5, "-100", -100},  // reaction stops at -100
      {0, 100, "41", +1, 1, "42", 42},          // from the number typed
      {0, 100, "x", +1, 1, "9", 9},             // no number typed: from the position (8)
      {0, 20, "35", -1, 1, "20", 20},           // a value beyond the range comes back to its end
  };
  for (const Case& c : cases) {
    // Each field starts at position 8, which matters only where the typed text is no number: "x"
    // leaves the position alone, and the click then gives 9. In the last row the step is taken
    // before the limit: 35 - 1 = 34, cut to 20. Limiting first would give 19.
    UpDownField field(c.min, c.max, 8);
    field.Type(c.typed);
    for (int i = 0; i < c.clicks; ++i) field.Click(c.step);
    EXPECT_EQ(field.text(), c.text) << c.typed;
    EXPECT_EQ(field.position(), c.position) << c.typed;
  }
}

TEST(UpDownFieldTest, theProgramShowsValuesAsTheyAreButKeepsThePositionInRange) {
  // The fourth argument is the number of characters the field takes when typed into. ShowValue is
  // not held to the range: the text says 30 while the position stops at 20.
  UpDownField stat(0, 20, 8, 2);
  stat.ShowValue(30);
  EXPECT_EQ(stat.text(), "30");
  EXPECT_EQ(stat.position(), 20);
  stat.Type("123");
  EXPECT_EQ(stat.text(), "12") << "the field takes two characters";

  UpDownField reaction(-100, 100, 50);
  // Unlike ShowValue, SetPosition limits the value before showing it, so text and position agree
  // at 100.
  reaction.SetPosition(150);
  EXPECT_EQ(reaction.text(), "100");
  EXPECT_EQ(reaction.position(), 100);
}

// An apply copies field by field and stops at the first text that is no number, without undoing
// what it already copied. The attributes are read ST, DX, CN, PE, BE, so the bad BE lets PE
// through as 13 and keeps IN and money back, though their texts are valid.
TEST_F(CharacterEditorTest, aFieldWithoutANumberStopsTheApplyAtThatField) {
  editor_->EditCharacter();
  ASSERT_TRUE(editor_->visible());
  const Lines typed = {"10", "11", "12", "zz", "15", "13", "16", "17"};  // BE is read after PE
  for (int i = 0; i < 8; ++i) TypeStat(i, typed[static_cast<std::size_t>(i)]);
  controls().money_text = "999";
  editor_->Accept();

  ASSERT_EQ(ui_.messages(), Lines{"'zz' is not a valid integer value"});
  EXPECT_EQ(ui_.events()[0].kind, MessageKind::kError);
  EXPECT_EQ(character().stat_strength, 10);
  EXPECT_EQ(character().stat_dexterity, 11);
  EXPECT_EQ(character().stat_constitution, 12);
  EXPECT_EQ(character().stat_perception, 13);
  EXPECT_EQ(character().stat_beauty, 8);
  EXPECT_EQ(character().stat_intelligence, 8);
  EXPECT_EQ(character().money, 400);
  EXPECT_TRUE(editor_->visible()) << "OK stopped before hiding the editor";

  // Money is read last: everything else is applied.
  TypeStat(3, "14");
  controls().money_text = "lots";
  controls().npc_is_follower = true;
  controls().armor_index = 3;
  ui_.Clear();
  // ChooseArmor's argument replaces the 3 put in the list, and its apply gets as far as the money.
  // Armor and the follower flag are copied before that error, so both have changed.
  editor_->ChooseArmor(2);
  EXPECT_EQ(ui_.messages(), Lines{"'lots' is not a valid integer value"});
  EXPECT_EQ(character().stat_beauty, 14);
  EXPECT_EQ(character().stat_charisma, 17);
  EXPECT_TRUE(character().npc_is_follower);
  EXPECT_EQ(character().armor, 2);
  EXPECT_EQ(character().money, 400);
}

// A typed number is checked once the user is done with its field: a text
// that is no whole number is refused with a box naming the field, and the
// field goes back to what it held before the typing.
TEST_F(CharacterEditorTest, aTypedTextThatIsNoWholeNumberIsRefusedAtItsField) {
  const std::string range = "\" is not a whole number from -2147483648 to 2147483647: ";
  UpDownField& hour = controls().hour;
  // Typing alone commits nothing. The "1" is a valid number, but it was never confirmed, so the
  // refusal goes back to 9 and not to 1.
  hour.Type("1");
  hour.Type("1x");
  editor_->FieldConfirmed(hour, "Game hour");
  EXPECT_EQ(hour.text(), "9");
  EXPECT_EQ(hour.position(), 9);
  // A leading $ marks a hexadecimal number: $C is 12. Confirming rewrites the text in decimal and
  // makes 12 the value that the next refusal returns to.
  hour.Type("$C");
  editor_->FieldConfirmed(hour, "Game hour");
  EXPECT_EQ(hour.text(), "12");
  hour.Type("z");
  editor_->FieldConfirmed(hour, "Game hour");
  EXPECT_EQ(hour.text(), "12");
  EXPECT_EQ(hour.position(), 12);

  TypeStat(0, "ab");
  editor_->FieldConfirmed(controls().stats[0], "ST");
  EXPECT_EQ(StatText(0), "8");

  controls().money_text = "lots";
  editor_->MoneyConfirmed("Money");
  EXPECT_EQ(controls().money_text, "400");
  // Money takes the 0x form too: 0x10 becomes 16.
  controls().money_text = "0x10";
  editor_->MoneyConfirmed("Money");
  EXPECT_EQ(controls().money_text, "16");

  editor_->ShowSkills();
  editor_->skills().fields()[5].Type("?");
  // The skills window gets only an index and finds the name for its message itself; index 5 is
  // Pickpocket.
  editor_->skills().FieldConfirmed(5);
  EXPECT_EQ(editor_->skills().fields()[5].text(), "0");

  EXPECT_EQ(
      ui_.messages(),
      (Lines{"\"1x" + range + "Game hour keeps its value 9.", "\"z" + range + "Game hour keeps its value 12.",
             "\"ab" + range + "ST keeps its value 8.", "\"lots" + range + "Money keeps its value 400.",
             "\"?" + range + "Pickpocket keeps its value 0."}));
  // What the fields hold now applies without an error.
  ui_.Clear();
  editor_->Accept();
  EXPECT_TRUE(ui_.messages().empty());
  EXPECT_EQ(character().hour, 12);
  EXPECT_EQ(character().money, 16);
}

TEST_F(CharacterEditorTest, controlsNotAppliedAreOverwrittenWhenTheEditorOpensAgain) {
  editor_->EditCharacter();
  controls().daytime = false;
  controls().reaction.Click(-1);
  // Close hides the window without applying, and the next EditCharacter fills the controls from
  // the character again.
  editor_->Close();
  EXPECT_TRUE(character().daytime);
  editor_->EditCharacter();
  EXPECT_TRUE(controls().daytime);
  EXPECT_EQ(controls().reaction.position(), 50);
}

TEST_F(CharacterEditorTest, everyControlThatDiffersFromTheCharacterIsNotInEffectUntilOk) {
  struct Edit {
    const char* control;
    std::function<void(CharacterControls&)> change;
  };
  // Each entry changes one control, by typing, clicking or setting it, to something other than the
  // default character's value. A new control needs an entry here to be covered.
  const Edit edits[] = {
      {"name", [](auto& c) { c.name = "Mira"; }},
      {"ST", [](auto& c) { c.stats[0].Type("12"); }},
      {"ST beyond its up-down", [](auto& c) { c.stats[0].Type("25"); }},
      {"gender", [](auto& c) { c.gender_index = 1; }},
      {"race", [](auto& c) { c.race_index = 2; }},
      {"armor", [](auto& c) { c.armor_index = 3; }},
      {"level", [](auto& c) { c.level.Click(+1); }},
      {"magical aptitude", [](auto& c) { c.magical_aptitude.Type("4"); }},
      {"tech aptitude", [](auto& c) { c.tech_aptitude.Click(-1); }},
      {"money", [](auto& c) { c.money_text = "401"; }},
      {"daytime", [](auto& c) { c.daytime = false; }},
      {"met before", [](auto& c) { c.met_before = true; }},
      {"follower", [](auto& c) { c.npc_is_follower = true; }},
      {"reaction", [](auto& c) { c.reaction.Click(+1); }},
      {"hour", [](auto& c) { c.hour.Type("10"); }},
      {"minute", [](auto& c) { c.minute.Click(+1); }},
  };
  for (const Edit& edit : edits) {
    // The previous round applied its edit, so the character is reset and shown again; otherwise a
    // later entry could meet a control that already holds its value.
    character() = TestCharacter{};
    editor_->EditCharacter();
    ASSERT_TRUE(editor_->ControlsInEffect()) << edit.control;
    edit.change(controls());
    EXPECT_FALSE(editor_->ControlsInEffect()) << edit.control;
    editor_->Accept();
    EXPECT_TRUE(editor_->ControlsInEffect()) << edit.control;
  }
  // A field without a whole number cannot be what the character holds.
  editor_->EditCharacter();
  controls().money_text = "lots";
  EXPECT_FALSE(editor_->ControlsInEffect());
  // The character changed elsewhere differs from the controls as well.
  editor_->Cancel();
  ASSERT_TRUE(editor_->ControlsInEffect());
  // ControlsInEffect compares both sides when asked: no control was touched here, and the
  // character's change alone makes it false.
  character().reaction += 5;
  EXPECT_FALSE(editor_->ControlsInEffect());
}

TEST_F(CharacterEditorTest, cancelLeavesTheCharacterAndPutsTheControlsBack) {
  editor_->EditCharacter();
  controls().name = "Mira";
  // This text would stop an apply with a message. That the message list stays empty at the end
  // shows that Cancel does not read the fields.
  controls().stats[0].Type("x");
  controls().hour.Click(+1);
  const TestCharacter before = character();
  editor_->Cancel();
  EXPECT_FALSE(editor_->visible());
  EXPECT_EQ(character(), before);
  EXPECT_EQ(controls().name, "");
  EXPECT_EQ(StatText(0), "8");
  EXPECT_EQ(controls().hour.position(), 9);
  EXPECT_TRUE(editor_->ControlsInEffect());
  EXPECT_TRUE(ui_.messages().empty());
}

// An up-down position is brought into its range and an unknown list entry becomes -1, no
// selection, but the attribute's text shows the real 30.
TEST_F(CharacterEditorTest, showingTheCharacterClampsSpinnersAndClearsUnknownListEntries) {
  character().reaction = 150;
  character().gender = 5;
  character().race = -2;
  character().stat_strength = 30;
  int redraws = 0;
  editor_->changed.Subscribe([&] { ++redraws; });
  session_->engine().RequestCharacterShown();
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(controls().reaction.position(), 100);
  EXPECT_EQ(controls().gender_index, -1);
  EXPECT_EQ(controls().race_index, -1);
  EXPECT_EQ(StatText(0), "30");

  // Applying writes back what the controls hold, so the reaction of 150 shown as 100 becomes 100
  // in the character. ST stays 30 because its text is what gets read.
  editor_->ChooseGender(-1);  // no selection: applied, no adjustment
  EXPECT_EQ(character().stat_strength, 30);
  EXPECT_EQ(character().gender, -1);
  EXPECT_EQ(character().reaction, 100);
}

// StepSkill writes to the character at once, whereas typed text waits for Accept. Closing
// therefore loses the typed 77 but keeps the two clicks on skill 0.
TEST_F(CharacterEditorTest, theSkillsWindowTakesClicksAtOnceAndTypedValuesOnOk) {
  character().skills[3] = 40;
  character().skills[15] = 250;
  editor_->ShowSkills();
  SkillsEditor& skills = editor_->skills();
  ASSERT_TRUE(skills.visible());
  EXPECT_EQ(skills.fields()[3].position(), 40);
  EXPECT_EQ(skills.fields()[15].position(), 100);

  skills.StepSkill(0, +1);
  skills.StepSkill(0, +1);
  // The skill is at 0 already, so the step down leaves it there.
  skills.StepSkill(1, -1);
  skills.fields()[2].Type("77");
  EXPECT_EQ(character().skills[0], 2);
  EXPECT_EQ(character().skills[1], 0);
  EXPECT_EQ(character().skills[2], 0);
  skills.Close();
  EXPECT_FALSE(skills.visible());
  EXPECT_EQ(character().skills[0], 2) << "the close box keeps the clicks";

  editor_->ShowSkills();
  skills.fields()[2].Type("77");
  skills.Accept();
  EXPECT_FALSE(skills.visible());
  EXPECT_EQ(character().skills[2], 77);
  EXPECT_EQ(character().skills[3], 40);
  // Accept writes every field, also those not touched: the 250 that was shown as 100 is now 100 in
  // the character.
  EXPECT_EQ(character().skills[15], 100);
}

TEST_F(CharacterEditorTest, applyingEnablesBeginTestOnlyWhenItIsDisabled) {
  int notices = 0;
  session_->commands_changed.Subscribe([&] { ++notices; });
  // The command is enabled already, so this apply sends no notice; only the change from disabled
  // to enabled counts.
  editor_->Accept();
  EXPECT_EQ(notices, 0);
  session_->begin_test_enabled = false;
  editor_->ChooseArmor(0);
  EXPECT_TRUE(session_->begin_test_enabled);
  EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace quorrin
