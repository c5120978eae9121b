/*
 * Loads the action, condition, focus and value words of the game scripts from their .mes files and
 * checks which slots are filled, which boxes are shown and which error ends a load. The tables are
 * read in that order, so a failure leaves the earlier ones filled and the later ones empty. A
 * second, slower loader serves as the yardstick for odd file contents: both must give the same
 * tables, error and boxes. The remaining tests cover placeholder splitting, template lookup and
 * the game folder taken from the registry.
 */
#include "gamescripts/vocabulary.h"

#include <gtest/gtest.h>

#include <optional>

#include "gamescripts/script_fixtures.h"
#include "platform/errors.h"
#include "platform/scripted_ui.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "text/mes_file.h"

namespace quorrin {
namespace {

// The boxes show paths with the platform's separator, so the expected texts are put together with
// it instead of a fixed slash.
const std::string kSep(1, static_cast<char>(std::filesystem::path::preferred_separator));

using testing::MesText;
using Lines = std::vector<std::string>;

class VocabularyTest : public ::testing::Test {
 protected:
  testing::TempFolder folder_;
  ScriptedUi ui_;
  FixedClock clock_{LocalTime{}};
  // Built from the three members above it, so it has to be declared after them. Relative folders
  // such as "game" are looked up below this temporary folder.
  Env env_{ui_, clock_, folder_.path()};
  OpcodeVocabulary vocabulary_;
};

TEST_F(VocabularyTest, theFourTablesLoadFromTheSemesFolder) {
  testing::WriteTestVocabulary(folder_, "game/semes");
  // Replaces the fixture's condition file with one that has entries on both sides of the loaded
  // range. Numbers 1 to 52 are taken; 0 and 53 are in the file but their slots stay empty.
  folder_.Write(
      "game/semes/condition.mes",
      MesText({{0, "no condition"}, {1, "it is daytime"}, {52, "last"}, {53, "beyond the loaded range"}}));
  LoadOpcodeVocabulary("game", env_, vocabulary_);
  EXPECT_TRUE(ui_.messages().empty());
  EXPECT_EQ(vocabulary_.action_templates[0], "do nothing");
  EXPECT_EQ(vocabulary_.action_templates[20], "give_(num)_to_(obj)");
  EXPECT_EQ(vocabulary_.action_templates[21], "");
  EXPECT_EQ(vocabulary_.condition_templates[0], "");
  EXPECT_EQ(vocabulary_.condition_templates[1], "it is daytime");
  EXPECT_EQ(vocabulary_.condition_templates[52], "last");
  EXPECT_EQ(vocabulary_.condition_templates[53], "");
  EXPECT_EQ(vocabulary_.focus_words[5], "Local Object");
  EXPECT_EQ(vocabulary_.focus_words[23], "Focus23");
  EXPECT_EQ(vocabulary_.value_words[6], "PC Flag");
}

TEST_F(VocabularyTest, withoutASemesFolderTheDataSemesFolderIsTriedAfterOneMessage) {
  testing::WriteTestVocabulary(folder_, "game/data/semes");
  LoadOpcodeVocabulary("game", env_, vocabulary_);
  // A single event also shows that all four files were found in the second folder, since a file
  // that is not found would add a box of its own.
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].kind, MessageKind::kPlain);
  // Paths are shown with the system's separator.
  EXPECT_EQ(ui_.events()[0].text, "game" + kSep + "semes doesn't exist. Trying game" + kSep + "data" + kSep + "semes");
  EXPECT_EQ(vocabulary_.action_templates[4], "open the dialogue at line (num)");
  EXPECT_EQ(vocabulary_.condition_templates[10], "(obj) has met the player");
  EXPECT_EQ(vocabulary_.focus_words[0], "Self");
  EXPECT_EQ(vocabulary_.value_words[0], "Counter");
}

TEST_F(VocabularyTest, actionsAreTakenByNumberUpToTheCountOfEntryLines) {
  testing::WriteTestVocabulary(folder_);
  // Four entries make the loader ask for the numbers 0 to 3. Number 3 is not in the file and gives
  // an empty text, and number 5 lies beyond the count and is never asked for.
  folder_.Write("semes/action.mes", MesText({{0, "a0"}, {1, "a1"}, {2, "a2"}, {5, "a5"}}));
  LoadOpcodeVocabulary(folder_.path().string(), env_, vocabulary_);
  EXPECT_EQ(vocabulary_.action_templates[2], "a2");
  EXPECT_EQ(vocabulary_.action_templates[3], "");
  EXPECT_EQ(vocabulary_.action_templates[5], "");
}

// Without the file there are no entries to count, so the action table stays empty after one box
// and the load goes on. The other tables behave differently: a missing focus or condition file
// throws.
TEST_F(VocabularyTest, aMissingActionFileLoadsNoActionsButTheRest) {
  testing::WriteTestVocabulary(folder_);
  std::filesystem::remove(folder_.path() / "semes" / "action.mes");
  LoadOpcodeVocabulary(folder_.path().string(), env_, vocabulary_);
  EXPECT_EQ(ui_.messages(),
            Lines{"Couldn't find \"" + folder_.path().string() + kSep + "semes" + kSep +
                  "action.mes\"\n\rI was looking for it in " + folder_.path().string()});
  EXPECT_EQ(vocabulary_.action_templates[0], "");
  EXPECT_EQ(vocabulary_.value_words[3], "Number");
}

TEST_F(VocabularyTest, aMissingFocusFileStopsTheLoadWithTheTablesBeforeFilled) {
  testing::WriteTestVocabulary(folder_);
  std::filesystem::remove(folder_.path() / "semes" / "focus.mes");
  // A leftover in the last table shows that the tables are emptied before reading begins. The load
  // stops at the focus words and never reaches the value words, yet this text is gone afterwards.
  vocabulary_.value_words[0] = "from an earlier load";
  EXPECT_THROW(LoadOpcodeVocabulary(folder_.path().string(), env_, vocabulary_), IoError);
  EXPECT_EQ(ui_.messages(),
            Lines{"Couldn't find \"" + folder_.path().string() + kSep + "semes" + kSep +
                  "focus.mes\"\n\rI was looking for it in " + folder_.path().string()});
  EXPECT_EQ(vocabulary_.action_templates[1], "end the script");
  EXPECT_EQ(vocabulary_.condition_templates[1], "it is daytime");
  EXPECT_EQ(vocabulary_.focus_words[0], "");
  EXPECT_EQ(vocabulary_.value_words[0], "");
}

// The boxes come from the folder fallback, the action file and the condition file. The missing
// action file does not end the load, the missing condition file does, so nothing is said about the
// focus and value files.
TEST_F(VocabularyTest, noVocabularyAtAllShowsThreeBoxesThenFails) {
  EXPECT_THROW(LoadOpcodeVocabulary("nowhere", env_, vocabulary_), IoError);
  const std::string where = "\"\n\rI was looking for it in " + folder_.path().string();
  const std::string semes = "nowhere" + kSep + "data" + kSep + "semes" + kSep;
  EXPECT_EQ(ui_.messages(), (Lines{"nowhere" + kSep + "semes doesn't exist. Trying nowhere" + kSep + "data" + kSep + "semes",
                                   "Couldn't find \"" + semes + "action.mes" + where,
                                   "Couldn't find \"" + semes + "condition.mes" + where}));
}

// The tables, the error and the boxes of one vocabulary load.
struct LoadOutcome {
  OpcodeVocabulary tables;
  // Empty when the load threw nothing. Otherwise it holds the error's class and message in one
  // string, so that a comparison covers both.
  std::string error;
  std::vector<std::string> messages;
};

// The prefix keeps the class in the text: the same message thrown as another class counts as a
// difference.
std::string Describe(const QuorrinError& error) {
  if (dynamic_cast<const ConversionError*>(&error) != nullptr)
    return std::string("conversion: ") + error.what();
  if (dynamic_cast<const IoError*>(&error) != nullptr) return std::string("io: ") + error.what();
  return std::string("other: ") + error.what();
}

// The load done the plain way, one ReadMesFileEntry per slot in table order.
void LoadEntryByEntry(const std::string& folder, const Env& env, OpcodeVocabulary& v) {
  const std::string semes = folder + "\\semes\\";
  // Two limits hold for the actions: the count of entries in the file and the number of slots. The
  // file in the "gaps" case has the numbers 0, 1, 2 and 5, so n is 4 and 5 is not read.
  int n = CountMesFileEntries(semes + "action.mes", env);
  for (int i = 0; i < n && i < kActionTemplateSlots; ++i)
    v.action_templates[i] = ReadMesFileEntry(i, semes + "action.mes", env);
  // Reading stops at the first entry that throws, and the slots before it stay filled. That makes
  // the partly filled tables comparable as well.
  for (int j = 1; j <= 52; ++j) v.condition_templates[j] = ReadMesFileEntry(j, semes + "condition.mes", env);
  for (int j = 0; j <= 23; ++j) v.focus_words[j] = ReadMesFileEntry(j, semes + "focus.mes", env);
  for (int j = 0; j <= 6; ++j) v.value_words[j] = ReadMesFileEntry(j, semes + "value.mes", env);
}

// Gives each load its own user interface, clock and environment, so the boxes of one cannot show
// up in the other. Errors outside the QuorrinError family are not caught and fail the test.
template <typename Load>
LoadOutcome LoadIn(const testing::TempFolder& folder, Load load) {
  ScriptedUi ui;
  FixedClock clock{LocalTime{}};
  Env env{ui, clock, folder.path()};
  LoadOutcome outcome;
  try {
    load("vocab", env, outcome.tables);
  } catch (const QuorrinError& error) {
    outcome.error = Describe(error);
  }
  // Copied after the catch, so boxes shown before a failure are part of the outcome.
  outcome.messages = ui.messages();
  return outcome;
}

struct VocabularyFiles {
  const char* name;
  // No value means that the file is not written at all; an empty string means a file without
  // content. Both are among the cases.
  std::optional<std::string> action, condition, focus, value;
};

// Writes one entry per line, both ends included: Numbered(0, 1, "a") gives "{0}{a0}" and
// "{1}{a1}", each followed by CR LF.
std::string Numbered(int from, int to, const char* prefix) {
  std::string text;
  for (int n = from; n <= to; ++n)
    text += "{" + std::to_string(n) + "}{" + prefix + std::to_string(n) + "}\r\n";
  return text;
}

TEST(VocabularyEquivalenceTest, readingEachFileOnceGivesWhatReadingEntryByEntryGives) {
  const std::string actions = Numbered(0, 30, "a");
  const std::string conditions = Numbered(0, 60, "c");
  const std::string focus = Numbered(0, 23, "f");
  const std::string values = Numbered(0, 6, "v");
  // No expected tables are written down here; the claim is that both loaders agree. The cases are
  // therefore chosen for contents where reading a file once could differ from reading up to a
  // wanted entry: repeated numbers, gaps, comments, and unreadable numbers before, between and
  // after the wanted ones.
  const VocabularyFiles cases[] = {
      {"complete", actions, conditions, focus, values},
      {"gaps", "{0}{a0}\n{1}{a1}\n{2}{a2}\n{5}{a5}\n", "{1}{c1}\n{3}{c3}\n{52}{c52}\n",
       "{0}{f0}\n{23}{f23}\n", "{6}{v6}\n"},
      {"duplicates", "{0}{first}\n{0}{second}\n{1}{one}\n{1}{again}\n", "{4}{c4}\n{4}{c4 again}\n", focus,
       "{2}{v2}\n{2}{other}\n"},
      {"commented lines", "{0}{zero} // note\n// just a note\n{1}{one}\n{2}{two}  // n\n{3}{three}\n",
       "{1}{c1}      // six blanks\n{2}{c2}       // seven blanks\n{3}{a//b}\n", focus, values},
      {"number forms and odd lines",
       "{$1}{hex one}\n{ 2}{padded}\n{0x3}{hex three}\n{-1}{minus}\n{0}{}\n  {0}{x}\n{4} {x}\n{4}{x}  "
       "\n{0}{zero}",
       "{1}{c1}\r\n{2}{c\rr}\r{3}{c3}\r\n", focus, values},
      {"a bad number before the wanted entries", "{y}{bad}\n{0}{a0}\n", conditions, focus, values},
      {"a bad number after some actions", "{0}{a0}\n{1}{a1}\n{z}{bad}\n", conditions, focus, values},
      {"a bad number in the middle of the conditions", actions, "{1}{c1}\n{2}{c2}\n{x}{bad}\n{3}{c3}\n",
       focus, values},
      {"a bad number after every wanted value", actions, conditions, focus, values + "{bad}{x}\n"},
      {"a bad number that only a comment hides", actions, conditions, focus,
       "{0}{v0}\n{q}{w} // commented\n{1}{v1}\n"},
      {"more actions than slots", Numbered(0, 170, "a"), conditions, focus, values},
      {"a missing action file", std::nullopt, conditions, focus, values},
      {"a missing condition file", actions, std::nullopt, focus, values},
      {"a missing value file", actions, conditions, focus, std::nullopt},
      {"empty files", "", "", "", ""},
  };
  for (const auto& files : cases) {
    testing::TempFolder folder;
    // Makes the semes folder exist whichever files a case leaves out. LoadEntryByEntry knows no
    // other folder, so a fallback taken by the other loader would make the two differ for the
    // wrong reason.
    folder.Write("vocab/semes/keep.txt", "");
    if (files.action) folder.Write("vocab/semes/action.mes", *files.action);
    if (files.condition) folder.Write("vocab/semes/condition.mes", *files.condition);
    if (files.focus) folder.Write("vocab/semes/focus.mes", *files.focus);
    if (files.value) folder.Write("vocab/semes/value.mes", *files.value);

    LoadOutcome once = LoadIn(folder, [](const std::string& f, const Env& env, OpcodeVocabulary& v) {
      LoadOpcodeVocabulary(f, env, v);
    });
    LoadOutcome by_entry = LoadIn(folder, LoadEntryByEntry);
    // Whole tables are compared, after a failed load too, so a loader that kept fewer or more
    // slots before throwing is noticed.
    EXPECT_EQ(once.tables.action_templates, by_entry.tables.action_templates) << files.name;
    EXPECT_EQ(once.tables.condition_templates, by_entry.tables.condition_templates) << files.name;
    EXPECT_EQ(once.tables.focus_words, by_entry.tables.focus_words) << files.name;
    EXPECT_EQ(once.tables.value_words, by_entry.tables.value_words) << files.name;
    EXPECT_EQ(once.error, by_entry.error) << files.name;
    EXPECT_EQ(once.messages, by_entry.messages) << files.name;
  }
}

TEST(PlaceholderTest, placeholdersAreWholeWordsBetweenBlanksAndColons) {
  struct Case {
    const char* template_text;
    int count;
    const char* first;
    const char* second;
  };
  // A placeholder has to match a complete word in lower case. In "(NUM) x(num) (num)x (obj)." each
  // word has another case or an extra character, so the count is 0, while runs of colons and
  // blanks around "(obj)" add no words.
  const Case cases[] = {
      {"(num):(obj)", 2, "(num)", "(obj)"},      {"(obj) has (num) of (num)", 3, "(obj)", "(num)"},
      {"(NUM) x(num) (num)x (obj).", 0, "", ""}, {"give_(num)_to_(obj)", 0, "", ""},
      {"  ::(obj)::  ", 1, "(obj)", ""},         {"", 0, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceholderCount(c.template_text), c.count) << c.template_text;
    EXPECT_EQ(PlaceholderAt(0, c.template_text), c.first) << c.template_text;
    EXPECT_EQ(PlaceholderAt(1, c.template_text), c.second) << c.template_text;
  }
  EXPECT_EQ(PlaceholderAt(2, "(num):(obj)"), "");
  // An index below zero or past the last placeholder gives an empty text and no error.
  EXPECT_EQ(PlaceholderAt(-1, "(num):(obj)"), "");
}

// The action table ends at 160 and the condition table at 80. The word has to match exactly, so
// "Action" and "elseAction" name no table and give an empty text, as do opcodes outside the range.
TEST(TemplateTest, templatesComeFromTheTableTheWordNamesAndNeverFromOutsideIt) {
  OpcodeVocabulary vocabulary;
  vocabulary.action_templates[0] = "first action";
  vocabulary.action_templates[160] = "last action";
  vocabulary.condition_templates[80] = "last condition";
  EXPECT_EQ(vocabulary.Template(0, "action"), "first action");
  EXPECT_EQ(vocabulary.Template(160, "action"), "last action");
  EXPECT_EQ(vocabulary.Template(80, "condition"), "last condition");
  EXPECT_EQ(vocabulary.Template(0, "Action"), "");
  EXPECT_EQ(vocabulary.Template(0, "elseAction"), "");
  for (int opcode : {-1, 161, INT32_MAX, INT32_MIN}) EXPECT_EQ(vocabulary.Template(opcode, "action"), "");
  for (int opcode : {-1, 81}) EXPECT_EQ(vocabulary.Template(opcode, "condition"), "");
}

// Where the registry file is and how keys are matched is the registry's
// business; here, what becomes of the value.
TEST(GameFolderTest, theInstallFolderComesFromTheRegistryWithoutItsLastCharacter) {
#ifdef _WIN32
  // The skip leaves the test body at once, so on Windows none of the lines below run.
  GTEST_SKIP() << "Windows has its own registry and no registry file; RegistryWindowsTest reads it";
#endif
  testing::TempFolder folder;
  struct Case {
    const char* file;
    const char* folder;
  };
  // The last character is dropped whatever it is: "D:\Game\" loses its separator, and "x" becomes
  // empty. A missing entry, an empty value and a missing file give an empty folder as well.
  const Case cases[] = {
      {"[Software\\Halvek\\Morvane]\ninstalled_to=D:\\Game\\\n", "D:\\Game"},
      {"[Software\\Halvek\\Morvane]\ninstalled_to=/home/me/games/morvane/\n", "/home/me/games/morvane"},
      {"[Software\\Halvek\\Morvane]\ninstalled_to=x\n", ""},
      {"[Software\\Halvek\\Morvane]\nother=1\n", ""},
      {"[Software\\Halvek\\Morvane]\ninstalled_to=\n", ""},
  };
  for (const auto& c : cases) {
    // Set anew in each round and given back at its end, so no case sees the registry file of
    // another.
    testing::ScopedEnv registry("QUORRIN_REGISTRY", folder.Write("registry.ini", c.file).string());
    EXPECT_EQ(GameFolderFromRegistry(), c.folder) << c.file;
  }
  testing::ScopedEnv registry("QUORRIN_REGISTRY", (folder.path() / "missing.ini").string());
  EXPECT_EQ(GameFolderFromRegistry(), "");
}

}  // namespace
}  // namespace quorrin
