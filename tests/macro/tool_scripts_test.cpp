/*
 * Runs the dialogue and character selector scripts against a scripted Ui and checks the returned
 * file name, the list box and the messages. A choice has to be queued before the run, because the
 * script asks for it while running. Runs within one test share the host and its tool_state, so a
 * later run can meet what an earlier one left there.
 */
#include "macro/tool_scripts.h"

#include <gtest/gtest.h>

#include <functional>

#include "macro/variables.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "run_fixture.h"

namespace quorrin {
namespace {

using Lines = std::vector<std::string>;
using EventType = ScriptedUi::EventType;

class ToolScriptsTest : public testing::RunFixture {
 protected:
  // The shipped scripts, as the session finds them.
  std::string Shipped(std::string_view name) { return (DataFolder() / name).string(); }

  // Gives the first list box shown, or null if there was none. The result points at a recorded
  // event, so fetch it again after ui_.Clear() or another run.
  const ScriptedUi::Event* ListShown() const {
    for (const auto& event : ui_.events()) {
      if (event.type == EventType::kList) return &event;
    }
    return nullptr;
  }
};

TEST_F(ToolScriptsTest, theFileSelectorOffersEveryDialogueAndReturnsTheChoice) {
  // The choice counts from 0, so 2 picks the third file.
  ui_.QueueListChoice({true, 2});
  auto chosen = RunDialogueSelectorScript(Shipped("fileselector.scp"),
                                          {"dlg\\00010a.dlg", "dlg\\00011b.dlg", "dlg\\00012c.dlg"}, host_);
  EXPECT_EQ(chosen, "dlg\\00012c.dlg");
  const auto* list = ListShown();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->text, "Choose a dialogue file");
  EXPECT_EQ(list->items, (Lines{"dlg\\00010a.dlg", "dlg\\00011b.dlg", "dlg\\00012c.dlg"}));
  EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(ToolScriptsTest, cancellingTheFileSelectorGivesNothingAndASecondRunStartsAfresh) {
  // The index 0 would be valid for this list, so it is the false flag alone that makes the run
  // return nothing.
  ui_.QueueListChoice({false, 0});
  EXPECT_EQ(RunDialogueSelectorScript(Shipped("fileselector.scp"), {"one.dlg"}, host_), std::nullopt);
  ui_.QueueListChoice({true, 0});
  EXPECT_EQ(RunDialogueSelectorScript(Shipped("fileselector.scp"), {"one.dlg", "two.dlg"}, host_), "one.dlg");
  EXPECT_TRUE(ui_.messages().empty());  // nothing of the first run was left to define twice
}

TEST_F(ToolScriptsTest, anArchiveWithoutDialoguesShowsNoListBox) {
  EXPECT_EQ(RunDialogueSelectorScript(Shipped("fileselector.scp"), {}, host_), std::nullopt);
  EXPECT_EQ(ListShown(), nullptr);
  EXPECT_EQ(ui_.messages(), Lines{"This archive holds no dialogue files."});
}

// A lister of fixed file names that notes whether tool_state held the
// script when it was asked.
class Lister {
 public:
  // Keeps a pointer to the state, not a copy, so that the check in operator() sees the state as it
  // is at the moment of the call.
  Lister(Lines files, const MacroState& tools) : files_(std::move(files)), tools_(&tools) {}
  Lines operator()() {
    // The script's own variable "selection" serves as the sign that the script has been read.
    script_read_first_ = VariableExists("selection", *tools_);
    return files_;
  }
  bool script_read_first() const { return script_read_first_; }

 private:
  Lines files_;
  const MacroState* tools_;
  bool script_read_first_ = false;
};

TEST_F(ToolScriptsTest, theCharacterSelectorShowsNamesAndReturnsTheFileName) {
  ui_.QueueListChoice({true, 1});
  Lister three({"Ann.chr", "Bo.Dwarf.chr", "7.chr"}, host_.tool_state());
  // Passed by std::ref so that the flag is set on this object; a copied Lister would leave it
  // false here.
  auto chosen = RunCharacterSelectorScript(Shipped("charselect.scp"), std::ref(three), host_);
  EXPECT_EQ(chosen, "Bo.Dwarf.chr");
  EXPECT_TRUE(three.script_read_first());
  const auto* list = ListShown();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->text, "Choose a test character");
  // The list shows names without their last extension, yet the result is the full file name: index
  // 1 shows "Bo.Dwarf" and returns "Bo.Dwarf.chr".
  EXPECT_EQ(list->items, (Lines{"Ann", "Bo.Dwarf", "7"}));

  ui_.Clear();
  ui_.QueueListChoice({false, -1});
  EXPECT_EQ(
      RunCharacterSelectorScript(Shipped("charselect.scp"), Lister({"Ann.chr"}, host_.tool_state()), host_),
      std::nullopt);
}

TEST_F(ToolScriptsTest, theCharacterSelectorReadsItsScriptButRunsNothingWithoutCharacterFiles) {
  Lister none({}, host_.tool_state());
  EXPECT_EQ(RunCharacterSelectorScript(Shipped("charselect.scp"), std::ref(none), host_), std::nullopt);
  EXPECT_TRUE(none.script_read_first());
  EXPECT_TRUE(ui_.events().empty());
  // chars_cnt is absent although "selection" was found, which tells reading the script apart from
  // running it.
  EXPECT_FALSE(VariableExists("chars_cnt", host_.tool_state()));

  // A missing script is reported all the same.
  EXPECT_EQ(RunCharacterSelectorScript("missing.scp", Lister({}, host_.tool_state()), host_), std::nullopt);
  EXPECT_EQ(ui_.messages(), Lines{"Cannot find macroscript file 'missing.scp'!"});
}

// The script defines only "selection". Looking up the missing listboxresult reports it and yields
// empty text, which does not convert, hence the ConversionError after the message.
TEST_F(ToolScriptsTest, aScriptThatNeverDefinesTheResultFailsTheHost) {
  folder_.Write("quiet.scp", "char selection;");
  EXPECT_THROW(RunDialogueSelectorScript("quiet.scp", {"a.dlg"}, host_), ConversionError);
  EXPECT_EQ(ui_.messages(), Lines{"GetVarData: listboxresult failed!"});
}

TEST_F(ToolScriptsTest, aMissingScriptRunsWhatToolScriptsHeldBefore) {
  ui_.QueueListChoice({true, 0});
  ASSERT_EQ(RunDialogueSelectorScript(Shipped("fileselector.scp"), {"a.dlg"}, host_), "a.dlg");
  // Drops the first run's events so that the messages below belong to the second run alone.
  ui_.Clear();
  ui_.QueueListChoice({true, 0});
  // With no script read in its place, the first script runs again. "b.dlg" is defined as a second
  // datfiles[0] behind "a.dlg", and a lookup takes the earlier one, so the old file comes back.
  EXPECT_EQ(RunDialogueSelectorScript("missing.scp", {"b.dlg"}, host_), "a.dlg");
  // The variables the first run left shadow the new list and the new result.
  EXPECT_EQ(ui_.messages(), (Lines{"Cannot find macroscript file 'missing.scp'!",
                                   "Parse error: Variable \"datfiles[0]\" is already defined!",
                                   "Parse error: Variable \"datfiles_cnt\" is already defined!",
                                   "Parse error: Variable \"listboxresult\" is already defined!"}));
}

// In "dir.d\name" the only dot lies before the backslash, in the folder part, so nothing is cut. A
// name that is all extension, ".chr", becomes empty.
TEST(NameWithoutExtensionTest, cutsTheLastExtensionOfTheFileNameOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"Ann.chr", "Ann"}, {"Bo.Dwarf.chr", "Bo.Dwarf"}, {"plain", "plain"}, {"dir.d\\name", "dir.d\\name"},
      {".chr", ""},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(NameWithoutExtension(name), expected) << name;
}

}  // namespace
}  // namespace quorrin
