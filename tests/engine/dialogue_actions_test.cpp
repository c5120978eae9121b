// Result actions: what an action field does to the world variables, the
// reaction and the screen, item by item.

#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "platform/errors.h"

namespace quorrin {
namespace {

using testing::EngineFixture;
using Rows = std::vector<std::string>;

// The rows the cases look at, and their values before each case.
const Rows kRowsBefore = {"Global Flag 1=0", "Global Flag 12=0", "Global Variable 5=0", "Rumor 3=0",
                          "Rumor 4=1",       "Quest 7=1",        "Local flag 2=0",      "Counter 1=0"};

// An engine with a dialogue of line 30 and its option, the watched rows
// registered and set as in kRowsBefore, and a reaction of 50.
struct ActionBench {
  ActionBench() {
    f.Load("{30}{Thirty.}{Thirty.}{}{}{}{}\n{301}{On.}{}{1}{}{0}{}\n");
    engine.load_state().npc_name = "Ida";
    engine.vars().AddRowsNamedIn("gf 1, gf 12, gv 5, ru 3, ru 4, qu 7, lf 2, lc 1");
    for (const std::string& row : kRowsBefore) {
      engine.vars().SetIfPresent(row.substr(0, row.find('=')), row.substr(row.find('=') + 1));
    }
    engine.character().reaction = 50;
  }

  Rows Watched() const {
    Rows rows;
    for (const std::string& row : kRowsBefore) {
      const std::string name = row.substr(0, row.find('='));
      rows.push_back(name + "=" + engine.vars().GetOrWarn(name));
    }
    return rows;
  }

  EngineFixture f;
  DialogueEngine& engine = f.engine_;
};

// `item` repeated `times` times, separated by commas.
std::string Repeated(const std::string& item, int times) {
  std::string field;
  for (int k = 0; k < times; ++k) field += (k == 0 ? "" : ", ") + item;
  return field;
}

struct ActionCase {
  const char* name;
  std::string field;
  Rows changed;  // "name=value" of the watched rows that change
  std::int32_t reaction;
  const char* error;  // the message the actions stop with, or nullptr
};

TEST(DialogueActionsTest, eachCodeChangesItsRowOrTheReaction) {
  const ActionCase cases[] = {
      {"two_items", "gf 12 1, gv 5 3", {"Global Flag 12=1", "Global Variable 5=3"}, 50, nullptr},
      {"code_without_blank", "gf12 1,gv5 3", {"Global Flag 12=1", "Global Variable 5=3"}, 50, nullptr},
      {"rumor_known", "ru 3", {"Rumor 3=1"}, 50, nullptr},
      {"rumor_forgotten", "ru -4", {"Rumor 4=0"}, 50, nullptr},
      {"quest_state", "qu 7 3", {"Quest 7=3"}, 50, nullptr},
      {"value_kept_as_written", "lc 1 05", {"Counter 1=05"}, 50, nullptr},
      {"value_missing", "lf 2", {"Local flag 2="}, 50, nullptr},
      {"reaction_down_and_up", "re -10, re 4", {}, 44, nullptr},
      {"missing_row", "gf 99 1", {}, 50, nullptr},
      {"unknown_code", "xx 1, pa 3 1", {}, 50, nullptr},
      {"flash_not_spaced_out", "fl30", {}, 50, nullptr},
      {"reaction_no_number_after_earlier_items",
       "gf 1 1, re x, gf 12 1",
       {"Global Flag 1=1"},
       50,
       "'x' is not a valid integer value"},
      {"flash_no_number", "ru 3, fl x", {"Rumor 3=1"}, 50, "'x' is not a valid integer value"},
      // Only the first twenty items of a field are read.
      {"twenty_items_read", Repeated("re 1", 20) + ", re 100", {}, 70, nullptr},
      {"twenty_first_item_ignored", Repeated("xx", 20) + ", gf 1 1", {}, 50, nullptr},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ActionBench bench;
    std::string error;
    try {
      bench.engine.RunActions(c.field, 7);
    } catch (const ConversionError& conversion) {
      error = conversion.what();
    }
    EXPECT_EQ(error, c.error == nullptr ? "" : c.error);
    Rows expected = kRowsBefore;
    for (const std::string& change : c.changed) {
      const std::string name = change.substr(0, change.find('=') + 1);
      for (std::string& row : expected) {
        if (row.rfind(name, 0) == 0) row = change;
      }
    }
    EXPECT_EQ(bench.Watched(), expected);
    EXPECT_EQ(bench.engine.character().reaction, c.reaction);
    EXPECT_FALSE(bench.engine.vars().Has("Global Flag 99"));
    EXPECT_EQ(bench.f.ui_.messages(), Rows{});
    // One tracer line for the whole field, whatever it does.
    EXPECT_EQ(bench.engine.tracer().lines(), Rows{"(Line 7) Action: " + c.field});
    // Nothing was presented.
    EXPECT_EQ(bench.engine.npc_line().text(), "");
  }
}

TEST(DialogueActionsTest, anEmptyFieldWritesNoTracerLine) {
  ActionBench bench;
  bench.engine.RunActions("", 7);
  EXPECT_EQ(bench.engine.tracer().lines(), Rows{});
  EXPECT_EQ(bench.Watched(), kRowsBefore);
}

TEST(DialogueActionsTest, aFlashPresentsTheLineWithoutOptionsAndTheFieldGoesOn) {
  ActionBench bench;
  DialogueEngine& engine = bench.engine;
  engine.options().Append("an option of the line before");
  engine.RunActions("fl 30, gf 1 1", 101);
  EXPECT_EQ(engine.npc_line().text(), "Thirty.");
  EXPECT_EQ(engine.options().lines(), Rows{});
  EXPECT_EQ(engine.option_count(), 0);
  EXPECT_EQ(bench.f.folder_.Read("dialog_transcript.txt"), "Ida: Thirty.\r\n");
  EXPECT_EQ(engine.vars().GetOrWarn("Global Flag 1"), "1");
  EXPECT_EQ(engine.tracer().lines(), Rows{"(Line 101) Action: fl 30, gf 1 1"});
}

TEST(DialogueActionsTest, theDescriptionsAreRebuiltAfterEveryFieldOnceTheFlagNamesAreFound) {
  ActionBench bench;
  DialogueEngine& engine = bench.engine;
  bench.f.folder_.Write("semes/globalflags.mes", "{1}{The well is dry}\n");
  bench.f.folder_.Write("semes/globalvars.mes", "{5}{Coins in the well}\n");
  bench.f.folder_.Write("mes/gamequestlog.mes", "{7}{The dry well}\n");
  bench.f.folder_.Write("mes/game_rd_npc_m2m.mes", "{80}{The well was poisoned}\n");
  engine.RunActions("gf 1 1", 7);
  EXPECT_EQ(engine.vars().descriptions().lines(), Rows{});  // no name files were found at the load

  DialogueFiles files = DialogueFiles::InOneFolder(bench.f.folder_.path(), "test.dlg");
  files.semes_folder = bench.f.folder_.path() / "semes";
  files.mes_folder = bench.f.folder_.path() / "mes";
  engine.load_state().name_files = files.FindNameFiles();
  engine.RunActions("", 7);
  EXPECT_EQ(engine.vars().descriptions().lines(),
            (Rows{"Quest 7: The dry well - Mentioned", "Rumor_4: The well was poisoned",
                  "GV_5: Coins in the well", "GF_1: The well is dry"}));
}

}  // namespace
}  // namespace quorrin
