/*
 * Drives a list of named text values through its life: default rows, rows added from script field
 * text, access by name or row number, saving, resetting, restoring, and descriptions taken from
 * name files. A temporary folder and a scripted UI stand behind the list, so saved files, messages
 * and change notices can be compared exactly. New rows go in at the top, so expected names run
 * newest first, ahead of the defaults.
 */
#include "engine/world_variables.h"

#include <gtest/gtest.h>

#include "engine/default_rows.h"
#include "platform/errors.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

// Members are built in declaration order, and that order matters: env_ takes ui_, clock_ and the
// folder path, and vars_ takes env_. The constructor body runs after them, so each test begins
// with the default rows.
class WorldVariablesTest : public ::testing::Test {
 protected:
  WorldVariablesTest() { vars_.SetDefaultRows(); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& row : vars_.rows()) names.push_back(row.name);
    return names;
  }

  testing::TempFolder folder_;
  ScriptedUi ui_;
  FixedClock clock_{LocalTime{}};
  Env env_{ui_, clock_, folder_.path()};
  WorldVariables vars_{env_};

  // Every name file, where the folder has it.
  NameFiles AllNameFiles() const {
    NameFiles files;
    // Gives each family a path whether or not its file exists; a test that wants a file treated as
    // not found must clear that family's entry itself.
    for (const NameFile& file : kNameFiles) {
      files.Set(file.family, folder_.path() / (file.folder == NameFileFolder::kSemes ? "semes" : "mes") /
                                 std::string(file.file));
    }
    return files;
  }
};

TEST_F(WorldVariablesTest, startsWithTheDefaultRowsAndSavesThem) {
  EXPECT_EQ(Names(), testing::DefaultRowNames());
  for (const auto& row : vars_.rows()) EXPECT_EQ(row.value, "0") << row.name;

  vars_.SaveDefaults(folder_.path());
  std::string saved;
  for (const std::string& name : testing::DefaultRowNames()) saved += name + "=0\r\n";
  EXPECT_EQ(folder_.Read("defaultvars.tmp"), saved);
}

TEST_F(WorldVariablesTest, registeringAFieldInsertsItsVariablesAtTheTop) {
  // "ru -2" asks for the row of rumor 2, which the walk reads; never "Rumor -2".
  vars_.AddRowsNamedIn("gf 12 1, gv5 3, ru 7, ru -2, qa 4 2, lf 3 1, pa -6, rp 2, xx 1");
  // Seven of the nine items make rows; lf 3 and xx 1 make none. Each new row goes above the last,
  // so rp 2 ends up first and gf 12 lands just over the defaults. The space after the code is
  // optional (gv5), and pa -6 loses its sign like ru -2.
  std::vector<std::string> names = {"Reputation 2", "Party Member 6", "Quest 4",       "Rumor 2",
                                    "Rumor 7",      "Global Variable 5", "Global Flag 12"};
  const std::vector<std::string> defaults = testing::DefaultRowNames();
  names.insert(names.end(), defaults.begin(), defaults.end());
  EXPECT_EQ(Names(), names);
  for (const auto& row : vars_.rows()) EXPECT_EQ(row.value, "0") << row.name;

  // A second registration adds nothing.
  vars_.AddRowsNamedIn("gf 12 1, gv5 3, ru 7, qa 4 2");
  EXPECT_EQ(Names(), names);
  // Names keep the number as written.
  vars_.AddRowsNamedIn("qu 05 1");
  EXPECT_EQ(vars_.rows()[0].name, "Quest 05");
}

TEST_F(WorldVariablesTest, onlyTwentyItemsOfAFieldAreRegistered) {
  std::string field;
  // Twenty-one items, one past the limit: gf 21 is dropped.
  for (int n = 1; n <= 21; ++n) field += "gf " + std::to_string(n) + " 1,";
  vars_.AddRowsNamedIn(field);
  EXPECT_TRUE(vars_.Has("Global Flag 20"));
  EXPECT_FALSE(vars_.Has("Global Flag 21"));
}

TEST_F(WorldVariablesTest, readsIgnoreMinusSignsAndReportMissingRows) {
  vars_.AddRowsNamedIn("ru 7");
  vars_.SetIfPresent("Rumor 7", "1");
  EXPECT_EQ(vars_.GetOrWarn("Rumor -7"), "1");
  EXPECT_TRUE(ui_.messages().empty());
  // Reading a missing row gives an empty string and one message, while the write to the same row
  // below is silent and adds nothing.
  EXPECT_EQ(vars_.GetOrWarn("Global Flag 99"), "");
  EXPECT_EQ(ui_.messages(), std::vector<std::string>{"Get Value: Global Flag 99 NOT FOUND!"});
  vars_.SetIfPresent("Global Flag 99", "1");
  EXPECT_FALSE(vars_.Has("Global Flag 99"));
  EXPECT_EQ(ui_.messages(), std::vector<std::string>{"Get Value: Global Flag 99 NOT FOUND!"});  // no new one
}

TEST_F(WorldVariablesTest, resetZeroesEveryValueAndRestoreBringsBackTheSavedRows) {
  // Saved before Global Variable 5 is added, so the restore has to drop that row as well as bring
  // back the values.
  vars_.SaveDefaults(folder_.path());
  vars_.AddRowsNamedIn("gv 5");
  vars_.SetIfPresent("Global Variable 5", "40");
  vars_.SetIfPresent("Counter 2", "7");
  vars_.ResetValues();
  std::vector<std::string> names = testing::DefaultRowNames();
  names.insert(names.begin(), "Global Variable 5");
  EXPECT_EQ(Names(), names);
  for (const auto& row : vars_.rows()) EXPECT_EQ(row.value, "0") << row.name;

  // Moves the counter off zero again; otherwise its 0 after the restore could be left over from
  // the reset.
  vars_.SetIfPresent("Counter 2", "7");
  vars_.RestoreDefaults(folder_.path());
  EXPECT_EQ(Names(), testing::DefaultRowNames());
  EXPECT_EQ(vars_.GetOrWarn("Counter 2"), "0");

  std::filesystem::remove(folder_.path() / "defaultvars.tmp");
  EXPECT_THROW(vars_.RestoreDefaults(folder_.path()), IoError);
}

TEST_F(WorldVariablesTest, viewsAreToldWhatChanged) {
  std::vector<std::pair<WorldVariables::Change, std::size_t>> changes;
  vars_.changed.Subscribe(
      [&](WorldVariables::Change change, std::size_t row) { changes.emplace_back(change, row); });
  vars_.AddRowsNamedIn("gf 1");
  vars_.SetIfPresent("Counter 0", "2");
  vars_.SetValueAt(0, "1");  // typed into the grid
  EXPECT_EQ(vars_.GetOrWarn("Global Flag 1"), "1");
  using Change = WorldVariables::Change;
  // Counter 0 sits at 42 among the default rows but is reported at 43, because the flag's row was
  // inserted above it.
  EXPECT_EQ(changes,
            (std::vector<std::pair<Change, std::size_t>>{
                {Change::kInsertedAtTop, 0}, {Change::kValueChanged, 43}, {Change::kValueChanged, 0}}));
}

TEST_F(WorldVariablesTest, aTypedValueMustBeAWholeNumberAndIsKeptInDecimal) {
  vars_.AddRowsNamedIn("gv 12");
  vars_.SetIfPresent("Global Variable 12", "40");
  int changes = 0;
  vars_.changed.Subscribe([&](WorldVariables::Change, std::size_t) { ++changes; });

  // A refused value leaves the row alone, sends no change notice and shows one warning.
  EXPECT_FALSE(vars_.SetValueAt(0, "abc"));
  EXPECT_EQ(vars_.GetOrWarn("Global Variable 12"), "40");
  EXPECT_EQ(ui_.messages(), std::vector<std::string>{"\"abc\" is not a whole number from -2147483648 to "
                                                     "2147483647: Global Variable 12 keeps its value 40."});
  EXPECT_EQ(ui_.events()[0].kind, MessageKind::kWarning);
  EXPECT_FALSE(vars_.SetValueAt(0, "99999999999"));
  EXPECT_EQ(changes, 0);

  // The leading blank is skipped and $ marks hexadecimal: 1F is 1 * 16 + 15, kept as the text 31.
  EXPECT_TRUE(vars_.SetValueAt(0, " $1F"));
  EXPECT_EQ(vars_.GetOrWarn("Global Variable 12"), "31");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ui_.messages().size(), 2u);
}

TEST_F(WorldVariablesTest, descriptionsComeFromTheNameFiles) {
  folder_.Write("semes/globalvars.mes", "{5}{Gold paid to the ferryman}\n");
  folder_.Write("semes/globalflags.mes", "{12}{The gate is open}\n");
  folder_.Write("mes/gamequestlog.mes", "{4}{The lost ring}\n{8}{A letter}\n{9}{Odd jobs}\n");
  folder_.Write("mes/game_rd_npc_m2m.mes", "{40}{The miller hides grain}\n{60}{Unused}\n");
  vars_.AddRowsNamedIn("gv 5, gv 6, gf 12, gf 13, ru 2, ru 3, qu 4, qu 8, qu 9");
  vars_.SetIfPresent("Rumor 2", "1");
  vars_.SetIfPresent("Quest 4", "3");
  vars_.SetIfPresent("Quest 9", "9");
  vars_.Describe(AllNameFiles());
  // Rows are described from the top down. Variable 6 has no entry yet gets a line; flag 13, also
  // without one, gets none. Rumor 2 takes entry 40, while rumor 3, whose value is 0, gets no line.
  // Quest 4 has value 3 and ends in Accomplished; the 0 of quest 8 and the 9 of quest 9 add no
  // state.
  EXPECT_EQ(
      vars_.descriptions().lines(),
      (std::vector<std::string>{"Quest 9: Odd jobs", "Quest 8: A letter",
                                "Quest 4: The lost ring - Accomplished", "Rumor_2: The miller hides grain",
                                "GF_12: The gate is open", "GV_6: ", "GV_5: Gold paid to the ferryman"}));
  EXPECT_TRUE(ui_.messages().empty());

  // SetIfPresent stores text unchecked, unlike SetValueAt, so a quest value that is no number
  // fails only when Describe converts it.
  vars_.SetIfPresent("Quest 4", "done");
  EXPECT_THROW(vars_.Describe(AllNameFiles()), ConversionError);
}

// A load that did not find a name file leaves it out; the rows of
// that file are then not described, and the missing file is never looked for.
TEST_F(WorldVariablesTest, aNameFileTheLoadDidNotFindDescribesNothingAndShowsNoBox) {
  vars_.AddRowsNamedIn("gv 5, gf 12, ru 2, qu 4");
  vars_.SetIfPresent("Rumor 2", "1");
  struct Case {
    const char* missing;
    VariableFamily family;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"mes/game_rd_npc_m2m.mes",
       VariableFamily::kRumor,
       {"Quest 4: The lost ring", "GF_12: The gate is open", "GV_5: Gold paid to the ferryman"}},
      {"mes/gamequestlog.mes",
       VariableFamily::kQuest,
       {"Rumor_2: The miller hides grain", "GF_12: The gate is open", "GV_5: Gold paid to the ferryman"}},
      {"semes/globalvars.mes",
       VariableFamily::kGlobalVariable,
       {"Quest 4: The lost ring", "Rumor_2: The miller hides grain", "GF_12: The gate is open"}},
      {"semes/globalflags.mes",
       VariableFamily::kGlobalFlag,
       {"Quest 4: The lost ring", "Rumor_2: The miller hides grain", "GV_5: Gold paid to the ferryman"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    // Written afresh for each case because the previous case deleted one of the files. The rows
    // are shared by the cases, so Describe must replace the lines of its last call.
    folder_.Write("semes/globalvars.mes", "{5}{Gold paid to the ferryman}\n");
    folder_.Write("semes/globalflags.mes", "{12}{The gate is open}\n");
    folder_.Write("mes/gamequestlog.mes", "{4}{The lost ring}\n");
    folder_.Write("mes/game_rd_npc_m2m.mes", "{40}{The miller hides grain}\n");
    std::filesystem::remove(folder_.path() / c.missing);
    NameFiles files = AllNameFiles();
    // An empty path is how a family is marked as not found.
    files.Set(c.family, {});
    ui_.Clear();
    vars_.Describe(files);
    EXPECT_EQ(vars_.descriptions().lines(), c.lines);
    // front() is evaluated only when the expectation fails, which is when there is a message to
    // show.
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
  }
}

}  // namespace
}  // namespace quorrin
