/*
 * Checks how entries of the form {number}{text} are counted and looked up in .mes files. Each test
 * writes its file into a fresh temporary folder and reads it through an Env whose working folder
 * is that folder. The scripted UI records the messages shown, so tests can also check what the
 * user was told.
 */
#include "text/mes_file.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

class MesFileTest : public ::testing::Test {
 protected:
  testing::TempFolder folder_;
  ScriptedUi ui_;
  FixedClock clock_{LocalTime{}};
  // Declared last because it is built from the three members above, which must exist before it and
  // outlive it.
  Env env_{ui_, clock_, folder_.path()};
};

// The count takes in only entry 0: the note, the empty text and the trailing blanks each keep a
// line out. Reading drops the note, so entry 1 is still "One", but entry 3 with its bare trailing
// blanks reads as empty.
TEST_F(MesFileTest, countsEntryLinesAsTheyStandButReadsThroughComments) {
  folder_.Write("names.mes", "{0}{Zero}\r\n// header\r\n{1}{One}  // note\r\n{2}{}\r\n{3}{Three}  \r\n");
  EXPECT_EQ(CountMesFileEntries("names.mes", env_), 1);
  EXPECT_EQ(ReadMesFileEntry(0, "names.mes", env_), "Zero");
  EXPECT_EQ(ReadMesFileEntry(1, "names.mes", env_), "One");
  EXPECT_EQ(ReadMesFileEntry(2, "names.mes", env_), "");
  EXPECT_EQ(ReadMesFileEntry(3, "names.mes", env_), "");
  EXPECT_TRUE(ui_.messages().empty());
}

// The first of two entries with the same number wins, and the opening brace may be missing. "//"
// cuts even inside the text, so {a//b} gives "a". Six blanks before the text are accepted and
// seven are not; $A is read as hexadecimal 10, and an indented entry is not found.
TEST_F(MesFileTest, entryRulesOfTheFormat) {
  folder_.Write("rules.mes",
                "{7}{first}\n{7}{second}\n12}bare\n{5}{a//b}\n{6}{x\ry}\n"
                "{8}      {six blanks} // c\n{9}       {seven blanks} // c\n"
                "{$A}{ten}\n  {11}{indented}\n");
  EXPECT_EQ(ReadMesFileEntry(7, "rules.mes", env_), "first");
  EXPECT_EQ(ReadMesFileEntry(12, "rules.mes", env_), "bare");
  EXPECT_EQ(ReadMesFileEntry(5, "rules.mes", env_), "a");
  EXPECT_EQ(ReadMesFileEntry(6, "rules.mes", env_), "xy");
  EXPECT_EQ(ReadMesFileEntry(8, "rules.mes", env_), "six blanks");
  EXPECT_EQ(ReadMesFileEntry(9, "rules.mes", env_), "");
  EXPECT_EQ(ReadMesFileEntry(10, "rules.mes", env_), "ten");
  EXPECT_EQ(ReadMesFileEntry(11, "rules.mes", env_), "");
}

// Entry 1 stands before the bad line and is found; the search for entry 4 has to pass {x} and
// fails there.
TEST_F(MesFileTest, anEntryNumberThatIsNotAnIntegerStopsTheLookup) {
  folder_.Write("bad.mes", "{1}{one}\n{x}{y}\n{4}{four}\n");
  EXPECT_EQ(ReadMesFileEntry(1, "bad.mes", env_), "one");
  try {
    ReadMesFileEntry(4, "bad.mes", env_);
    FAIL() << "no error";
  } catch (const ConversionError& error) {
    EXPECT_STREQ(error.what(), "'x' is not a valid integer value");
  }
}

TEST_F(MesFileTest, aMissingFileIsReportedOnceThenCountsZeroOrFailsTheRead) {
  const std::string expected =
      "Couldn't find \"nothere.mes\"\n\rI was looking for it in " + folder_.path().string();
  EXPECT_EQ(CountMesFileEntries("nothere.mes", env_), 0);
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].kind, MessageKind::kError);
  EXPECT_EQ(ui_.events()[0].text, expected);

  // Without this the message from the count would still be in the list, and the read could not be
  // shown to add exactly one.
  ui_.Clear();
  EXPECT_THROW(ReadMesFileEntry(1, "nothere.mes", env_), IoError);
  EXPECT_EQ(ui_.messages(), std::vector<std::string>{expected});
}

TEST_F(MesFileTest, namesAreResolvedAgainstTheWorkingFolderIgnoringCase) {
  folder_.Write("Semes/GlobalFlags.mes", "{3}{The gate is open}\n");
  EXPECT_EQ(ReadMesFileEntry(3, "semes\\globalflags.mes", env_), "The gate is open");
  EXPECT_EQ(CountMesFileEntries("SEMES\\GLOBALFLAGS.MES", env_), 1);
}

}  // namespace
}  // namespace quorrin
