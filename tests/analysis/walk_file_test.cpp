/*
 * Checks the text form of a recorded walk in both directions: ParseWalk turns text into a
 * WalkRecord, WalkText writes one back, and text that is no walk is refused with a message naming
 * the file and, where there is one, the line. Further tests cover what a walk's settings rely on,
 * which is setting character members by name and keeping paths relative to the walk file. The last
 * two tests cover UnifiedDiff, which compares two lists of lines. The tests share no state but the
 * constant sample walk.
 */
#include "analysis/walk_file.h"

#include <gtest/gtest.h>

#include "analysis/line_diff.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

// The sample mixes CRLF and LF line ends, an equals sign with and without spaces, and option
// numbers separated by a comma or only a space. Its seed is above 2147483647, so it does not fit a
// signed 32-bit integer.
const char* const kWalk =
    "# the ferry, female\r\n"
    "dialogue: ../dlg/00042Tam.dlg\r\n"
    "character: chars/ann.chr\n"
    "member: stat_intelligence = 9\n"
    "member: skills[11]=40\n"
    "set: Global Flag 12=1\n"
    "seed: 4000000000\n"
    "start: 1\n"
    "choose: 101\n"
    "choose: 104, 105 106\n"
    "transcript:\n"
    "| Tam: Morning.\n"
    "|\n"
    "| | a bar stays\n"
    "variables:\n"
    "| Global Flag 12=1\n";

TEST(WalkFileTest, readsEverySettingAndTheRecordedSections) {
  WalkRecord walk = ParseWalk(kWalk, "ferry.walk");
  EXPECT_EQ(walk.dialogue, "../dlg/00042Tam.dlg");
  EXPECT_EQ(walk.character_file, "chars/ann.chr");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(walk.members, (Pairs{{"stat_intelligence", "9"}, {"skills[11]", "40"}}));
  EXPECT_EQ(walk.sets, (Pairs{{"Global Flag 12", "1"}}));
  EXPECT_EQ(walk.seed, 4000000000u);
  EXPECT_EQ(walk.start, 1);
  // Choices from several choose lines are joined in file order: 101 from the first, then the three
  // from the second.
  EXPECT_EQ(walk.choices, (std::vector<std::int32_t>{101, 104, 105, 106}));
  // Both sections are optional values, so this must be fatal: the lines below dereference them.
  ASSERT_TRUE(walk.transcript && walk.variables);
  // Only the first bar and the one space after it are taken off. A lone bar is an empty line, and
  // "| | a bar stays" keeps its second bar.
  EXPECT_EQ(*walk.transcript, (std::vector<std::string>{"Tam: Morning.", "", "| a bar stays"}));
  EXPECT_EQ(*walk.variables, (std::vector<std::string>{"Global Flag 12=1"}));
}

TEST(WalkFileTest, recordingAgainKeepsTheSettingsAsWrittenAndReplacesTheSections) {
  WalkRecord walk = ParseWalk(kWalk, "ferry.walk");
  walk.transcript = std::vector<std::string>{"Tam: Evening.", ""};
  // A section without a value is left out altogether, heading included, which is why the text
  // below ends after the transcript.
  walk.variables.reset();
  const std::string text = WalkText(walk);
  // Line ends come out as LF.
  EXPECT_EQ(text.substr(0, text.find("transcript:")),
            "# the ferry, female\n"
            "dialogue: ../dlg/00042Tam.dlg\n"
            "character: chars/ann.chr\n"
            "member: stat_intelligence = 9\n"
            "member: skills[11]=40\n"
            "set: Global Flag 12=1\n"
            "seed: 4000000000\n"
            "start: 1\n"
            "choose: 101\n"
            "choose: 104, 105 106\n");
  // The empty transcript line is written as a bare bar with no space after it.
  EXPECT_EQ(text.substr(text.find("transcript:")), "transcript:\n| Tam: Evening.\n|\n");
  // What was written reads back the same.
  WalkRecord again = ParseWalk(text, "ferry.walk");
  EXPECT_EQ(again.transcript, walk.transcript);
  EXPECT_EQ(again.choices, walk.choices);
}

// With no earlier text to keep, the settings come from the fields: a heading comment is added,
// each choice gets its own line, and the character file, sets and start that were not given are
// left out.
TEST(WalkFileTest, aNewWalkIsWrittenFromItsMembers) {
  WalkRecord walk;
  walk.dialogue = "dlg/x.dlg";
  walk.members = {{"metbefore", "1"}};
  walk.seed = 7;
  walk.choices = {3, 5};
  walk.transcript = std::vector<std::string>{"X: Hi."};
  // An empty list differs from no value: the "variables:" heading is still written, with no lines
  // under it.
  walk.variables = std::vector<std::string>{};
  EXPECT_EQ(WalkText(walk),
            "# A walk through a dialogue, recorded by quorrin-cli play --record.\n"
            "# quorrin-cli replay plays it again and compares what comes out.\n"
            "dialogue: dlg/x.dlg\nmember: metbefore=1\nseed: 7\nchoose: 3\nchoose: 5\n"
            "transcript:\n| X: Hi.\nvariables:\n");
}

// The first case has no line number, because a missing dialogue belongs to no single line.
TEST(WalkFileTest, refusesWhatIsNoWalkNamingTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"choose: 1\n", "x.walk: it names no dialogue (dialogue: FILE)"},
      {"dialogue: a.dlg\nwalk on\n", "x.walk:2: 'walk on' is not a setting (NAME: VALUE)"},
      {"dialogue: a.dlg\nspeed: 3\n", "x.walk:2: unknown setting 'speed'"},
      {"dialogue: a.dlg\nchoose: 1 two\n", "x.walk:2: the option line 'two' is not a whole number"},
      {"dialogue: a.dlg\nseed: -1\n", "x.walk:2: the seed '-1' is not a whole number from 0 to 4294967295"},
      {"dialogue: a.dlg\nmember: wisdom=3\n", "x.walk:2: 'wisdom' is no member of the test character"},
      {"dialogue: a.dlg\nmember: gender=male\n", "x.walk:2: 'male' is not a valid integer value"},
      {"dialogue: a.dlg\nset: Global Flag 1\n", "x.walk:2: 'Global Flag 1' is not NAME=VALUE"},
      {"dialogue: a.dlg\ntranscript:\n| a\nchoose: 3\n", "x.walk:4: the setting 'choose' stands after"},
      {"dialogue: a.dlg\ntranscript:\ntranscript:\n", "x.walk:3: a second 'transcript:'"},
      {"dialogue: a.dlg\ntranscript: a\n", "x.walk:2: the lines of 'transcript:' follow it"},
  };
  for (const auto& c : cases) {
    try {
      ParseWalk(c.text, "x.walk");
      ADD_FAILURE() << c.text;
    } catch (const WalkFileError& error) {
      // rfind with position 0 can match only at the start, so each message in the table may be
      // just the beginning of the full one.
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
    }
  }
}

TEST(WalkFileTest, setsTheCharacterByMemberName) {
  TestCharacter character;
  SetCharacterMember(character, "charname", "Ann Vell");
  SetCharacterMember(character, "gender", "1");
  SetCharacterMember(character, "metbefore", "1");
  SetCharacterMember(character, "daytime", "0");
  SetCharacterMember(character, "skills[15]", "30");
  SetCharacterMember(character, "stat_charisma", "-2");
  EXPECT_EQ(character.name, "Ann Vell");
  EXPECT_EQ(character.gender, 1);
  EXPECT_TRUE(character.met_before);
  EXPECT_FALSE(character.daytime);
  EXPECT_EQ(character.skills[15], 30);
  EXPECT_EQ(character.stat_charisma, -2);
  // Index 15 is accepted above and 16 is refused, as is "stat", which is only the beginning of
  // real names. The value "1" was accepted for other members, so the name is what gets refused.
  for (const char* name : {"skills[16]", "skills[-1]", "skills[]", "stat", ""}) {
    EXPECT_THROW(SetCharacterMember(character, name, "1"), InvalidOperation) << name;
  }
}

TEST(WalkFileTest, pathsAreKeptRelativeToTheWalkFile) {
  testing::TempFolder folder;
  // Neither file is created, so both functions have to work on paths that do not exist. The
  // relative path starts from the walk's folder, hence a single "..".
  const auto walk = folder.path() / "walks" / "a.walk";
  const auto dialogue = folder.path() / "dlg" / "00042Tam.dlg";
  EXPECT_EQ(WalkRelativePath(dialogue, walk), "../dlg/00042Tam.dlg");
  EXPECT_EQ(WalkResolvePath("../dlg/00042Tam.dlg", walk), dialogue);
  EXPECT_EQ(WalkResolvePath("..\\dlg\\00042Tam.dlg", walk), dialogue);  // as written on Windows
}

TEST(LineDiffTest, showsChangedLinesWithThreeLinesAroundThem) {
  const std::vector<std::string> before = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
  std::vector<std::string> after = before;
  after[1] = "B";
  after.insert(after.begin() + 10, "new");
  EXPECT_EQ(UnifiedDiff(before, before, "x", "y"), "");
  EXPECT_EQ(UnifiedDiff(before, after, "recorded", "replayed"),
            "--- recorded\n+++ replayed\n"
            "@@ -1,5 +1,5 @@\n a\n-b\n+B\n c\n d\n e\n"
            "@@ -8,5 +8,6 @@\n h\n i\n j\n+new\n k\n l\n");
}

TEST(LineDiffTest, nearChangesShareAHunkAndEmptyListsDiffAtLineZero) {
  // Only "c" stands between the two changes, so their surrounding lines meet and one hunk holds
  // both.
  EXPECT_EQ(UnifiedDiff({"a", "b", "c"}, {"a", "x", "c", "y"}, "1", "2"),
            "--- 1\n+++ 2\n@@ -1,3 +1,4 @@\n a\n-b\n+x\n c\n+y\n");
  // A side without lines is given as start 0 and count 0, and a count of 1 is written out.
  EXPECT_EQ(UnifiedDiff({}, {"only"}, "1", "2"), "--- 1\n+++ 2\n@@ -0,0 +1,1 @@\n+only\n");
  EXPECT_EQ(UnifiedDiff({"gone"}, {}, "1", "2"), "--- 1\n+++ 2\n@@ -1,1 +0,0 @@\n-gone\n");
}

}  // namespace
}  // namespace quorrin
