/*
 * Turns script statements into the text a reader sees and checks the result string by string. A
 * vocabulary supplies templates and words, an operand's kind picks its word, and StatementText
 * puts the operand texts into the placeholders from left to right. The later tests build on that:
 * they join a condition, an action and an alternative into the lines of one script line, and those
 * into a whole listing. The tests share no state, as each one fills its own vocabulary.
 */
#include "gamescripts/statement_text.h"

#include <gtest/gtest.h>

#include "gamescripts/script_fixtures.h"
#include "platform/errors.h"

namespace quorrin {
namespace {

using testing::GlobalVar;
using testing::Num;
using testing::Obj;
using testing::Operand;
using testing::Statement;

OpcodeVocabulary TestWords() {
  OpcodeVocabulary vocabulary;
  for (int i = 0; i < kValueWordSlots; ++i) vocabulary.value_words[i] = testing::kTestValueWords[i];
  for (int i = 0; i < kFocusWordSlots; ++i) vocabulary.focus_words[i] = testing::TestFocusWord(i);
  return vocabulary;
}

TEST(StatementTextTest, fillsTheConditionTemplateFromTheLeft) {
  OpcodeVocabulary vocabulary;
  vocabulary.condition_templates[6] = "(obj) has (num) of (num)";
  vocabulary.focus_words[7] = "Q";
  vocabulary.value_words[1] = "W";
  // Opcode 6 picks the template and the operands follow its order. Kind 7 shows its focus word
  // alone, "Q"; kind 1 shows its value word and value, "W 12"; kind 3 has no word in this
  // vocabulary and shows the bare 5.
  ScriptStatement condition = Statement(6, {{7, 0, 0}, {1, 12, 0}, {3, 5, 0}});
  EXPECT_EQ(StatementText(vocabulary, condition, "IF (obj) has (num) of (num)", "condition"),
            "IF Q has W 12 of 5");
}

TEST(StatementTextTest, operandTextsByPlaceholderAndKind) {
  const OpcodeVocabulary vocabulary = TestWords();
  struct Case {
    const char* placeholder;
    Operand operand;
    const char* text;
  };
  // The placeholder decides how an operand's kind is read: as an index into the value words for
  // (num), into the focus words for (obj). The third number matters for the PC kinds, where it is
  // a focus index: {kPcFlag, 40, 2} gives "PC Flag 40 of Leader". With 5 the text ends in "Local
  // Object" and gets no value, because the whole text is something else.
  const Case cases[] = {
      {"(num)", {OperandKind::kCounter, 2, 0}, "Counter 2"},
      {"(num)", {OperandKind::kGlobalVariable, 12, 0}, "Global Variable 12"},
      {"(num)", {OperandKind::kLocal, 3, 0}, "Local 3"},
      {"(num)", {OperandKind::kNumber, -1, 0}, "-1"},
      {"(num)", {OperandKind::kGlobalFlag, 0, 0}, "Global Flag 0"},
      {"(num)", {OperandKind::kPcVariable, 40, 2}, "PC Variable 40 of Leader"},
      {"(num)", {OperandKind::kPcFlag, 40, 2}, "PC Flag 40 of Leader"},
      {"(num)", {OperandKind::kPcFlag, 40, 5}, "PC Flag 40 of Local Object"},
      {"(num)", {OperandKind::kPcFlag, 1, 24}, "PC Flag 1 of 24"},  // no focus word: its number
      {"(num)", {7, 99, 0}, "99"},                                  // no value word: the bare value
      {"(num)", {255, -8, 0}, "-8"},
      {"(obj)", {0, 77, 0}, "Self"},
      {"(obj)", {5, 3, 0}, "Local Object 3"},
      {"(obj)", {23, 3, 0}, "Focus23"},
      {"(obj)", {24, 3, 0}, "24"},
      {"(obj)", {200, 3, 0}, "200"},
  };
  for (const auto& c : cases) {
    ScriptStatement statement = Statement(0, {c.operand});
    EXPECT_EQ(OperandText(vocabulary, statement, 0, c.placeholder), c.text)
        << c.placeholder << " kind " << int{c.operand.kind};
  }
}

TEST(StatementTextTest, anOperandTextThatIsExactlyLocalObjectShowsItsValueWhateverItsKind) {
  OpcodeVocabulary vocabulary = TestWords();
  vocabulary.value_words[1] = "Local";
  vocabulary.focus_words[0] = "Object";  // "Local Object" only through the blank between
  EXPECT_EQ(OperandText(vocabulary, Statement(0, {{1, 0, 0}}), 0, "(num)"), "Local 0");
  // Kind 0 normally shows its word without a value, as "Self" does above. Once the word reads
  // "Local Object" the 9 is appended, so the finished text decides this and not kind 5.
  vocabulary.focus_words[0] = "Local Object";
  EXPECT_EQ(OperandText(vocabulary, Statement(0, {{0, 9, 0}}), 0, "(obj)"), "Local Object 9");
}

TEST(StatementTextTest, whatTheTemplateAndTheTextDoNotShare) {
  OpcodeVocabulary vocabulary = TestWords();
  vocabulary.action_templates[20] = "give_(num)_to_(obj)";
  vocabulary.action_templates[11] = "set (num) to (num) plus (num)";
  // Filling takes the leftmost placeholder of either sort, even inside a longer word. For the text
  // "(obj) x(num)" the first operand, read as (num), gives 4 and lands on "(obj)"; the second,
  // read as (obj), gives Listener and lands in "x(num)".
  vocabulary.action_templates[12] = "(num) (obj)";
  ScriptStatement three = Statement(11, {GlobalVar(1), Num(2), Num(3)});

  // Underscores join the template's words, so it has no placeholders to fill.
  EXPECT_EQ(StatementText(vocabulary, Statement(20, {Num(5), Obj(0)}), "[2] give_(num)_to_(obj)", "action"),
            "[2] give (num) to (obj)");
  // A text with fewer placeholders than the template: the rest change nothing.
  EXPECT_EQ(StatementText(vocabulary, three, "THEN set (num)", "action"), "THEN set Global Variable 1");
  // The template decides the placeholder word; the text only where it goes.
  EXPECT_EQ(StatementText(vocabulary, Statement(12, {Num(4), Obj(1)}), "(obj) x(num)", "action"),
            "4 xListener");
  // An opcode without a template fills nothing and keeps the text.
  EXPECT_EQ(StatementText(vocabulary, Statement(99), "THEN a_(num)", "action"), "THEN a (num)");
  // Opcode 11 has an action template but no condition template here, so the same statement fills
  // nothing once the other table is named.
  EXPECT_EQ(StatementText(vocabulary, three, "(num) (num) (num)", "condition"), "(num) (num) (num)");
}

TEST(StatementTextTest, anOperandTextHoldingAPlaceholderIsFilledByTheNextOperand) {
  OpcodeVocabulary vocabulary = TestWords();
  vocabulary.focus_words[9] = "box of (num)";
  // The first fill leaves "open box of (num) then (num)", and the second operand takes the
  // leftmost placeholder, the one that came in with the word. The template counts two
  // placeholders, so nothing is left for the last.
  vocabulary.action_templates[5] = "open (obj) then (num)";
  EXPECT_EQ(StatementText(vocabulary, Statement(5, {Obj(9), Num(7)}), "open (obj) then (num)", "action"),
            "open box of 7 then (num)");
}

TEST(StatementTextTest, placeholdersPastTheEighthStayAsWritten) {
  OpcodeVocabulary vocabulary = TestWords();
  std::string nine = "(num) (num) (num) (num) (num) (num) (num) (num) (num)";
  vocabulary.action_templates[6] = nine;
  ScriptStatement statement = Statement(6, {Num(1), Num(2), Num(3), Num(4), Num(5), Num(6), Num(7), Num(8)});
  EXPECT_EQ(StatementText(vocabulary, statement, nine, "action"), "1 2 3 4 5 6 7 8 (num)");
}

// A positive value gives the prefix and then a name with a trailing blank for each named bit. 512
// and 1024 have no name, so 512 leaves the bare prefix. Zero and negative values give an empty
// text, even though -1 has all the named bits set.
TEST(FlagsTextTest, namesTheSetBitsWithBitTwoFirst) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {3, "flags MAGICAL_TRAP NONMAGICAL_TRAP "},
      {512, "flags "},
      {0, ""},
      {-1, ""},
      {INT32_MIN, ""},
      {4 | 256 | 1024, "flags AUTO_REMOVE TELEPORT_TRIGGER "},
      {511,
       "flags MAGICAL_TRAP NONMAGICAL_TRAP AUTO_REMOVE DEATH_SPEECH SURRENDER_SPEECH RADIUS_TWO RADIUS_THREE "
       "RADIUS_FIVE TELEPORT_TRIGGER "},
  };
  for (const auto& [flags, text] : cases) EXPECT_EQ(ScriptFlagsText(flags), text) << flags;
}

class LineTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vocabulary_ = TestWords();
    vocabulary_.condition_templates[10] = "(obj) has met the player";
    vocabulary_.action_templates[4] = "open the dialogue at line (num)";
    vocabulary_.action_templates[1] = "end the script";
    script_.line_count = 3;
    // Line 0: a condition with both actions.
    script_.lines[0] = {Statement(10, {Obj(1)}), Statement(4, {Num(20)}), Statement(4, {Num(10)})};
    // Line 1: a condition without an alternative.
    script_.lines[1] = {Statement(10, {Obj(5, 3)}), Statement(1), Statement(0)};
    // Line 2: no condition; its alternative is never shown.
    script_.lines[2] = {Statement(0), Statement(4, {GlobalVar(12)}), Statement(1)};
  }

  OpcodeVocabulary vocabulary_;
  GameScript script_;
};

// The texts of a script line end with an empty string, so the listing is the plain concatenation
// of them, with a blank row after each line.
TEST_F(LineTextsTest, linesReadAsTheScriptWindowShowsThem) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(ScriptLineTexts(vocabulary_, script_, 0),
            (Lines{"[0] IF Listener has met the player", "THEN open the dialogue at line 20",
                   "ELSE open the dialogue at line 10", ""}));
  EXPECT_EQ(ScriptLineTexts(vocabulary_, script_, 1),
            (Lines{"[1] IF Local Object 3 has met the player", "THEN end the script", ""}));
  EXPECT_EQ(ScriptLineTexts(vocabulary_, script_, 2),
            (Lines{"[2] open the dialogue at line Global Variable 12", ""}));
  EXPECT_EQ(ScriptListing(vocabulary_, script_),
            (Lines{"[0] IF Listener has met the player", "THEN open the dialogue at line 20",
                   "ELSE open the dialogue at line 10", "", "[1] IF Local Object 3 has met the player",
                   "THEN end the script", "", "[2] open the dialogue at line Global Variable 12", ""}));
}

TEST_F(LineTextsTest, missingTemplatesShowNothingOrTheirOpcodeNumbers) {
  using Lines = std::vector<std::string>;
  OpcodeVocabulary empty;
  EXPECT_EQ(ScriptLineTexts(empty, script_, 0), (Lines{"[0] IF ", "THEN ", "ELSE ", ""}));
  EXPECT_EQ(ScriptLineTexts(empty, script_, 0, MissingTemplate::kOpcodeNumber),
            (Lines{"[0] IF condition 10", "THEN action 4", "ELSE action 4", ""}));
  EXPECT_EQ(ScriptLineTexts(vocabulary_, script_, 2, MissingTemplate::kOpcodeNumber),
            (Lines{"[2] open the dialogue at line Global Variable 12", ""}));
}

TEST_F(LineTextsTest, onlyValidLinesCanBeShown) {
  EXPECT_THROW(ScriptLineTexts(vocabulary_, script_, 3), LimitError);
  EXPECT_THROW(ScriptLineTexts(vocabulary_, script_, -1), LimitError);
  script_.line_count = -2;
  EXPECT_THROW(ScriptLineTexts(vocabulary_, script_, 0), LimitError);
  EXPECT_TRUE(ScriptListing(vocabulary_, script_).empty());
}

}  // namespace
}  // namespace quorrin
