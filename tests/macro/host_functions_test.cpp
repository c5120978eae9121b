/*
 * Runs short scripts that call the macro host's functions and checks the effects on script
 * variables, on the host's tables and on what the user would see. User answers are queued on ui_
 * before Run(); afterwards Value() reads the variables, while ui_ and log_ hold the recorded
 * output. A new Run() starts with fresh variables, but host_ keeps its section tables from run to
 * run, so the order of runs inside a test matters.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/errors.h"
#include "run_fixture.h"

namespace quorrin {
namespace {

using V = ScriptValue;
using Lines = std::vector<std::string>;
using EventType = ScriptedUi::EventType;

class HostFunctionsTest : public testing::RunFixture {
 protected:
  // The upper bound of for is exclusive, so with three array elements i takes 0, 1 and 2. Each
  // element serves as both value and caption, and selection starts as "none" so that a test can
  // tell whether ShowListBox wrote to it.
  static constexpr const char* kListScript =
      "defarray datfiles = (a.dlg, b.dlg, c.dlg); int i; char selection = none; InitItems(); "
      "for (i = 0 to datfiles_cnt) { AddListBoxItem(datfiles[i], datfiles[i]); } "
      "ShowListBox(selection, \"Pick one\");";
};

TEST_F(HostFunctionsTest, theListBoxStoresTheChosenValueOrOnlyTheResultAfterCancel) {
  ui_.QueueListChoice({true, 1});
  Run(kListScript);
  EXPECT_EQ(Value("listboxresult"), V::Integer(1));
  EXPECT_EQ(Value("selection"), V::Text("b.dlg"));
  const auto& shown = ui_.events().back();
  EXPECT_EQ(shown.type, EventType::kList);
  EXPECT_EQ(shown.text, "Pick one");
  EXPECT_EQ(shown.items, (Lines{"a.dlg", "b.dlg", "c.dlg"}));
  EXPECT_FALSE(host_.ListBoxPending());

  // Row 2 comes with the cancelled answer to show that the index is ignored: selection keeps
  // "none" and just listboxresult changes, to 0.
  ui_.QueueListChoice({false, 2});
  Run(kListScript);
  EXPECT_EQ(Value("listboxresult"), V::Integer(0));
  EXPECT_EQ(Value("selection"), V::Text("none"));
  EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(HostFunctionsTest, listBoxItemsUseTheTextOfTheVariablesTheyName) {
  ui_.QueueListChoice({true, 0});
  // The first argument is the value to store and the second the caption to show. v and c are
  // replaced by their contents, 7 and Seven, while x and y name no variable and stand for
  // themselves.
  Run("int v = 7; char c = Seven; int chosen; InitItems(); AddListBoxItem(v, c); AddListBoxItem(x, y); "
      "ShowListBox(chosen, c);");
  EXPECT_EQ(ui_.events().back().items, (Lines{"Seven", "y"}));
  EXPECT_EQ(ui_.events().back().text, "c");   // the caption is the word itself
  EXPECT_EQ(Value("chosen"), V::Integer(7));  // typed by its text
}

TEST_F(HostFunctionsTest, okWithNoRowSelectedStopsTheRunWithTheListIndexError) {
  // An index of -1 with ok set is what the real dialog answers when OK is clicked on an empty
  // list.
  ui_.QueueListChoice({true, -1});
  try {
    Run(kListScript);
    FAIL() << "the run went on";
  } catch (const InvalidOperation& error) {
    EXPECT_STREQ(error.what(), "List index out of bounds (-1)");
  }
  // The error leaves the list box pending and the target variable unwritten.
  EXPECT_TRUE(host_.ListBoxPending());
  EXPECT_EQ(Value("selection"), V::Text("none"));
}

TEST_F(HostFunctionsTest, theListBoxFunctionsNeedAPendingInitItems) {
  // The third script shows that ShowListBox ends the pending list, so adding another item needs a
  // new InitItems().
  const std::pair<const char*, const char*> cases[] = {
      {"AddListBoxItem(a, b);", "AddListBoxItem: no list box is pending; call InitItems() first"},
      {"char s; ShowListBox(s, t);", "ShowListBox: no list box is pending; call InitItems() first"},
      {"char s; InitItems(); ShowListBox(s, t); AddListBoxItem(a, b);",
       "AddListBoxItem: no list box is pending; call InitItems() first"},
  };
  for (const auto& [script, message] : cases) {
    try {
      Run(script);
      // ADD_FAILURE() lets the remaining cases run, where FAIL() would return from the test.
      ADD_FAILURE() << script << " ran";
    } catch (const InvalidOperation& error) {
      EXPECT_EQ(error.what(), std::string(message));
    }
  }
}

TEST_F(HostFunctionsTest, aSecondInitItemsInOneRunReportsListboxresultTwice) {
  // The first call defines listboxresult, so the second one's definition is reported as a
  // duplicate. That is a message and not an exception: the run goes on and a list box is still
  // pending at the end.
  Run("InitItems(); InitItems();");
  EXPECT_EQ(ui_.messages(), Lines{"Parse error: Variable \"listboxresult\" is already defined!"});
  EXPECT_TRUE(host_.ListBoxPending());
}

TEST_F(HostFunctionsTest, aCallWithTooFewArgumentsIsRefused) {
  try {
    // InitItems() comes first so that the missing argument, and not the lack of a pending list
    // box, is what gets refused.
    Run("InitItems(); ShowListBox();");
    FAIL() << "the run went on";
  } catch (const InvalidOperation& error) {
    EXPECT_STREQ(error.what(), "ShowListBox: argument 1 is missing");
  }
}

struct MessageCase {
  const char* script;
  const char* shown;
};

TEST_F(HostFunctionsTest, showMessageJoinsUpToThreePartsByThePlusRule) {
  // With four arguments nothing is joined and the first part alone is shown, as the third case has
  // it.
  const MessageCase cases[] = {
      {R"(ShowMessage("a", "b", "c");)", "abc"},
      {R"(char n = Ann; ShowMessage("Hello ", n);)", "Hello Ann"},
      {R"(ShowMessage("only", "the", "first", "of four");)", "only"},
      {R"(char a = 2; char b = 3; ShowMessage(a, b);)", "23"},  // two texts join
  };
  for (const MessageCase& c : cases) {
    // Messages pile up over the runs, so they are cleared to compare just the one from this case.
    ui_.Clear();
    Run(c.script);
    EXPECT_EQ(ui_.messages(), Lines{c.shown}) << c.script;
  }
  // A number among the parts turns the joining numeric, which fails.
  EXPECT_THROW(Run(R"(int n = 3; ShowMessage("Count: ", n);)"), ConversionError);
  // A number fails even as the single part, with nothing after it to join.
  EXPECT_THROW(Run(R"(ShowMessage(5);)"), ConversionError);
}

TEST_F(HostFunctionsTest, debugprintJoinsVariablesAsTextIntoTheMessageLog) {
  // Variables are taken as text here, so n and n give "33" where ShowMessage would fail on the
  // integer. No arguments, or four of them, still write a line, but an empty one.
  Run(R"(int n = 3; debugprint("n=", n); debugprint(); debugprint(a, b, c, d); debugprint(n, n);)");
  EXPECT_EQ(log_.lines(), (Lines{"n=3", "", "", "33"}));
  // A text joined with a number fails, but only where there is a log to
  // write to: without one the arguments are not even evaluated.
  EXPECT_THROW(Run(R"(debugprint("x", 5);)"), ConversionError);
  host_.AttachMessageLog(nullptr);
  EXPECT_NO_THROW(Run(R"(debugprint("x", 5);)"));
  EXPECT_EQ(log_.lines(), (Lines{"n=3", "", "", "33"}));
}

TEST_F(HostFunctionsTest, inputBoxesStoreTheTypedText) {
  // The answers are used up in this order, one for each input box; nullopt stands for Cancel.
  ui_.QueueInput("Ann");
  ui_.QueueInput(std::nullopt);
  ui_.QueueInput(" 12");
  Run(R"(char name; char other = x; int age; InputBox("New character", "Name:", name);
         InputBox("Again", "Other:", other); InputBoxINT("New character", "Age:", age);)");
  EXPECT_EQ(Value("name"), V::Text("Ann"));
  EXPECT_EQ(Value("other"), V::Text(""));  // Cancel gives the empty text
  EXPECT_EQ(Value("age"), V::Integer(12));
  EXPECT_EQ(ui_.events()[0].text, "New character");
  EXPECT_EQ(ui_.events()[0].items, Lines{"Name:"});

  ui_.QueueInput("twelve");
  EXPECT_THROW(Run(R"(int age; InputBoxINT("c", "p", age);)"), ConversionError);
  // Nothing is queued any more, which counts as Cancel, and the resulting empty text is no number.
  EXPECT_THROW(Run(R"(int age; InputBoxINT("c", "p", age);)"), ConversionError);  // Cancel
}

TEST_F(HostFunctionsTest, registerScriptReadsTheFileIntoTheMacroScriptState) {
  folder_.Write("macros/one.scp", "int first = 1;");
  folder_.Write("macros/two.scp", "int second = 2;");
  Run(R"(RegisterScript("One", "macros/one.scp", "the first"); RegisterScript(Two, "macros/two.scp", x);
         RegisterScript(Gone, "macros/gone.scp", x);)");
  // The script whose file is missing takes no place in the table, so two entries are expected from
  // three calls.
  std::vector<std::array<std::string, 3>> registered;
  for (int i = 0; i < host_.MacroScriptCount(); ++i) {
    const auto& script = host_.MacroScripts()[static_cast<std::size_t>(i)];
    registered.push_back({script.name, script.file, script.description});
  }
  EXPECT_EQ(registered, (std::vector<std::array<std::string, 3>>{{"One", "macros/one.scp", "the first"},
                                                                 {"Two", "macros/two.scp", "x"}}));
  // Each registration replaces the variables of the one before.
  EXPECT_FALSE(VariableExists("first", host_.registered_scripts_state()));
  EXPECT_EQ(GetVariableOrWarn("second", host_.registered_scripts_state()), V::Integer(2));
  EXPECT_EQ(ui_.messages(), Lines{"MacroScript \"macros/gone.scp\" does not exist! It has been ignored."});
}

TEST_F(HostFunctionsTest, registeringMoreThan101ScriptsIsRefused) {
  folder_.Write("m.scp", "int m = 1;");
  // The loop makes 102 calls, i from 0 to 101. The first 101 succeed, although they repeat the
  // same name and file, and the last one throws.
  EXPECT_THROW(Run("int i; for (i = 0 to 102) { RegisterScript(m, \"m.scp\", d); }"), LimitError);
  EXPECT_EQ(host_.MacroScriptCount(), 101);
}

TEST_F(HostFunctionsTest, shortcutSectionsAreFilledAndImported) {
  // SetRestriction takes the word, the opcode and the number of the word to replace. bye is entry
  // 1 of its section and gets 3 and 2; nope matches no entry.
  Run(R"(AddSectionDesc("Greetings"); AddReplaceString(hi, "Hello there", "a greeting");
         AddReplaceString(bye, Farewell, NULL); SetRestriction(bye, 3, 2); SetRestriction(nope, 9, 1);
         EndSection(); AddSectionDesc(Empty); EndSection(); Import_Shortcuts(); Import_Shortcuts();)");
  // Each EndSection() moves current_section on by one, so after two of them it equals the number
  // of finished sections.
  ASSERT_EQ(host_.current_section(), 2);
  const ShortcutSection& first = host_.shortcut_sections()[0];
  EXPECT_EQ(first.description, "Greetings");
  ASSERT_EQ(first.count, 2);
  EXPECT_EQ(first.entries[1].description, "");  // NULL leaves no description
  EXPECT_TRUE(first.entries[1].restricted);
  EXPECT_EQ(first.entries[1].restriction_opcode, 3);
  // A word no entry holds marks entry 0.
  EXPECT_TRUE(first.entries[0].restricted);
  EXPECT_EQ(first.entries[0].restriction_opcode, 9);

  EXPECT_EQ(Value("sectioncnt"), V::Integer(2));
  EXPECT_EQ(Value("macrosectiondesc[0]"), V::Text("Greetings"));
  EXPECT_EQ(Value("macro[0]"), V::Text("hi"));
  EXPECT_EQ(Value("macrodata[0]"), V::Text("Hello there"));
  EXPECT_EQ(Value("macrodesc[0]"), V::Text("a greeting"));
  EXPECT_EQ(Value("macrorestrict[1]"), V::Integer(1));
  EXPECT_EQ(Value("macroopcode[1]"), V::Integer(3));
  EXPECT_EQ(Value("macrowordtoreplace[1]"), V::Integer(2));
  // This count is indexed by section, unlike the macro arrays, whose number runs on across
  // sections: hi is 0, bye is 1, and the next section would begin at 2.
  EXPECT_EQ(Value("section[0]macro_cnt"), V::Integer(2));
  // The empty section's description sits at the running number of its
  // (absent) first entry.
  EXPECT_EQ(Value("macrosectiondesc[2]"), V::Text("Empty"));
  EXPECT_EQ(Value("section[1]macro_cnt"), V::Integer(0));
  EXPECT_TRUE(ui_.messages().empty());  // the second import defined nothing
}

TEST_F(HostFunctionsTest, replaceShortcutsRewritesTheScriptViewWithFinishedSections) {
  // BYE is replaced despite its case, yet Hi at the start of a line stays. The backslash and n
  // typed after the second hi come out as a real carriage return and line feed. x stays because
  // its section never reaches EndSection().
  view_.SetLines({"say hi and BYE", "Hi stays, hi\\n goes", "unfinished x"});
  Run(R"(AddSectionDesc(s); AddReplaceString(hi, hello, NULL); AddReplaceString(bye, "good bye", NULL); EndSection();
         AddSectionDesc(t); AddReplaceString(x, y, NULL); ReplaceShortcuts();)");
  EXPECT_EQ(ViewLines(), (Lines{"say hello and good bye", "Hi stays, hello\r\n goes", "unfinished x"}));
}

TEST_F(HostFunctionsTest, sectionTablesRefuseToGrowPastTheirEnd) {
  // The loop makes 502 calls: 501 entries fit into the section and the last call throws.
  EXPECT_THROW(Run("int i; AddSectionDesc(s); for (i = 0 to 502) { AddReplaceString(w, r, d); }"),
               LimitError);
  EXPECT_EQ(host_.shortcut_sections()[0].count, 501);
  // The section left open by the run before is still current, so the first call closes it. After
  // 251 calls the index is 251, and call 252 throws.
  EXPECT_THROW(Run("int i; for (i = 0 to 252) { EndSection(); }"), LimitError);
  EXPECT_EQ(host_.current_section(), 251);
  // With current_section at the end of the table, even a description has no section to go to.
  EXPECT_THROW(Run("AddSectionDesc(s);"), LimitError);
}

TEST_F(HostFunctionsTest, importScriptDataDefinesTheLoadedScriptsValues) {
  GameScriptData data;
  data.line_count = 12;
  data.id = 345;
  data.description_bytes = "Guard at the gate";
  data.flags = "flags magical trap";
  data.local_flags = 0x8001;
  data.max_line_alloc = 20;
  // The lambda captures data by reference, so the change to local_flags further down reaches the
  // host without setting it again.
  host_.set_script_data([&] { return data; });
  Run("ImportScriptData();");
  EXPECT_EQ(Value("script_linecount"), V::Integer(12));
  EXPECT_EQ(Value("script_id"), V::Integer(345));
  EXPECT_EQ(Value("script_desc"), V::Text("Guard at the gate"));
  EXPECT_EQ(Value("script_flags"), V::Text("flags magical trap"));
  EXPECT_EQ(Value("script_localflags"), V::Integer(0x8001));
  EXPECT_EQ(Value("script_maxlinealloc"), V::Integer(20));
  // The variable is declared as char although its value above compares equal to an integer: the
  // text decides the kind of the value, not the declared type.
  EXPECT_EQ(VariableTypeCode("script_maxlinealloc", tools()), kTypeChar);

  ui_.Clear();
  Run("ImportScriptData(); ImportScriptData();");
  Lines twice;  // every name is already defined the second time
  for (const char* name : {"script_linecount", "script_id", "script_desc", "script_flags",
                           "script_localflags", "script_maxlinealloc"}) {
    twice.push_back("Parse error: Variable \"" + std::string(name) + "\" is already defined!");
  }
  EXPECT_EQ(ui_.messages(), twice);

  // This is 2147483648, one more than a signed 32-bit integer can hold, while 0x8001 above is
  // 32769 and fits.
  data.local_flags = 0x80000000u;
  EXPECT_THROW(Run("ImportScriptData();"), ConversionError);
  // Without a source of script data the call fails as an invalid operation, not as a conversion
  // error.
  host_.set_script_data(nullptr);
  EXPECT_THROW(Run("ImportScriptData();"), InvalidOperation);
}

}  // namespace
}  // namespace quorrin
