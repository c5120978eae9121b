// The server's definition, references and hover against the walk, on
// records that are easy to read wrongly: generic parameters, the item limit
// of a field, returns into the script, comments, blanks and tabs inside
// fields. For each case the walk plays the dialogue headless and records
// where the record led it (the line a generic line handed over to, the lines
// an "fl" presented, where a choice went, the script line a return resumed)
// and which parameters and condition items it read; the server is then asked
// at the places marked in the dialogue and must say the same.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "analysis/headless_session.h"
#include "engine/walk_events.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "lsp/dialogue_document.h"
#include "lsp/hover.h"
#include "lsp/line_references.h"
#include "platform/clock.h"
#include "platform/scripted_ui.h"
#include "support/dialogue_fixture.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Marks a place the server is asked about; taken out of the dialogue before
// either side reads it.
constexpr char kCursor = '^';

// Script line 0 opens the dialogue at line 1; script line k (1 to 3) opens
// it at line 100 + k. The line a return into the script presents thus tells
// the script line the walk resumed at.
constexpr const char* kScript =
    "line then 4 n1\n"
    "line then 4 n101\n"
    "line then 4 n102\n"
    "line then 4 n103\n";
constexpr LineNumber kScriptOpensAbove = 100;

// The program's texts: the test texts of the reports, and what the walk
// reads at start-up and for a generic line.
std::string ProgramTexts() {
  return std::string(testing::kTestMessages) +
         "int EXTENDED_DLGTRACE_INFO = 0;\n"
         "int INIT_SOUND = 0;\n"
         "defarray G_default_notmet_m = (\"Well?\");\n"
         "defarray G_default_notmet_f = (\"Well?\");\n"
         "defarray G_default_met_m = (\"You.\");\n"
         "defarray G_default_met_f = (\"You.\");\n";
}

// Lines a record may lead to, each NPC line with an option under it, so
// that a line presented with its options lists one.
const std::string kTargets =
    "{25}{Later.}{Later.}{}{}{}{}\n"
    "{251}{Fine}{}{1}{}{0}{}\n"
    "{30}{Gone.}{Gone.}{}{}{}{}\n"
    "{301}{Ok}{}{1}{}{0}{}\n";

// The lines a return into the script presents (kScript).
const std::string kResumed =
    "{101}{One.}{One.}{}{}{}{}\n"
    "{102}{Two.}{Two.}{}{}{}{}\n"
    "{103}{Three.}{Three.}{}{}{}{}\n";

// One place the server is asked about.
struct Probe {
  // The line the number under the cursor names, as written (negative: a
  // return into the script); 0 where no number is to be followed.
  LineNumber names = 0;
  // The generic parameter under the cursor, counted from 2 as the walk's
  // test boxes count them; 0 for none.
  int parameter = 0;
  // The condition item under the cursor, from 1; 0 for none.
  int condition_item = 0;
  // What the hover says, besides what the walk decides; nullptr: not checked.
  const char* hover = nullptr;
};

struct Case {
  Case(const char* case_name, std::string marked, LineNumber its_record, LineNumber walk_start,
       bool with_script, std::vector<Probe> its_probes,
       std::optional<std::vector<LineNumber>> listed_options = std::nullopt)
      : name(case_name),
        dialogue(std::move(marked)),
        record(its_record),
        start(walk_start),
        script(with_script),
        probes(std::move(its_probes)),
        listed(std::move(listed_options)) {}

  const char* name;
  std::string dialogue;  // kCursor marks each probe, in order
  // The record every probe stands in. An NPC line is where the walk begins;
  // an option is chosen under the line the walk begins at.
  LineNumber record = 0;
  // Where the walk begins without a script; with one, the script opens the
  // dialogue at line 1.
  LineNumber start = 0;
  bool script = false;
  std::vector<Probe> probes;
  // The options the walk lists where it begins, when the case rests on it.
  std::optional<std::vector<LineNumber>> listed;
};

// What the walk did with the record.
struct WalkOutcome {
  RecordIndex index = -1;  // the record's place in the walk's table
  bool began = false;      // the test began without an error
  bool presented_itself = false;
  // The lines the record led to, in the order presented: a generic line's
  // hand-off, the lines its or the chosen option's actions presented, the
  // line the choice went to. Lines the script presented are not among them.
  std::vector<LineNumber> led_to;
  std::optional<int> resumed_script_line;
  // The walk's test boxes of the generic parameters, in order.
  std::vector<std::string> parameter_boxes;
  int options_listed = 0;  // when the test had begun
  std::vector<LineNumber> listed;
  std::optional<OptionEvaluation> evaluation;  // of the record, an option
  std::map<LineNumber, RecordIndex> index_of;  // the walk's table index of each line a probe names
};

std::string Unmarked(const std::string& marked, std::vector<std::size_t>& cursors) {
  std::string text;
  for (const char c : marked) {
    if (c == kCursor) {
      cursors.push_back(text.size());
    } else {
      text += c;
    }
  }
  return text;
}

WalkOutcome Walk(const std::filesystem::path& program, const std::filesystem::path& dialogue, const Case& c) {
  WalkOutcome out;
  ScriptedUi ui;
  FixedClock clock{LocalTime{2026, 12, 18, 9, 0, 0}};
  HeadlessSession::Setup setup;
  setup.session.program_folder = program;
  setup.session.messages_file = program / "messages.scp";
  setup.session.game_folder = std::string();
  setup.session.vocabulary_optional = true;
  setup.dialogue = dialogue;
  if (!c.script) setup.start_line = c.start;
  HeadlessSession walk(ui, clock, std::move(setup));
  DialogueEngine& engine = walk.engine();

  // Each presented line with how many script lines the walk had shown by then.
  std::vector<std::pair<LineNumber, std::size_t>> presented;
  engine.line_presented.Subscribe(
      [&](LineNumber n) { presented.emplace_back(n, engine.script_execution().size()); });
  engine.events.Subscribe([&](const WalkEvent& event) {
    const BoxShown* box = std::get_if<BoxShown>(&event);
    if (box != nullptr && box->box == WalkBox::kGenericParameter) out.parameter_boxes.push_back(box->text);
  });

  walk.Start();
  walk.LoadDialogue();
  const DialogueLibrary& table = walk.session().dialogue_library();
  out.index = table.IndexOfLine(c.record);
  if (out.index == DialogueLibrary::kNotFound) {
    ADD_FAILURE() << "the walk has no line " << c.record;
    return out;
  }
  for (const Probe& probe : c.probes) {
    if (probe.names > 0) {
      const RecordIndex found = table.IndexOfLine(probe.names);
      out.index_of[probe.names] = found == DialogueLibrary::kNotFound ? -1 : found;
    }
  }
  const bool option = table.record(out.index).is_option();

  out.began = walk.BeginTest();
  out.options_listed = engine.option_count();
  for (int k = 0; k < engine.option_count(); ++k) {
    out.listed.push_back(engine.listed_options()[static_cast<std::size_t>(k)].number);
  }
  if (!option) {
    for (const auto& entry : presented) {
      if (entry.first == c.record) {
        out.presented_itself = true;
      } else {
        out.led_to.push_back(entry.first);
      }
    }
    return out;
  }
  if (const OptionEvaluation* evaluation = engine.EvaluationOf(out.index)) out.evaluation = *evaluation;
  const ListPosition position = walk.PositionOfOption(c.record);
  if (position < 0) return out;  // not listed: it leads nowhere
  presented.clear();
  const std::size_t script_shown = engine.script_execution().size();
  walk.ChooseOption(position);
  for (const auto& [line, shown] : presented) {
    if (shown > script_shown) {
      if (!out.resumed_script_line) out.resumed_script_line = line - kScriptOpensAbove;
    } else {
      out.led_to.push_back(line);
    }
  }
  return out;
}

// The server's answer at a probe against what the walk did.
void CheckProbe(const DocumentAnalysis& analysis, const HoverSources& sources, std::size_t offset,
                const Probe& probe, const WalkOutcome& walk, LineNumber record) {
  EXPECT_EQ(analysis.RecordAt(offset), walk.index) << "the cursor stands in line " << record;
  const std::optional<DefinitionTarget> definition = DefinitionAt(analysis, offset);
  const std::optional<LineNumberPlace> number = LineNumberAt(analysis, offset);
  const std::optional<HoverAnswer> hover = HoverAt(analysis, offset, sources);
  const std::string hover_text = hover ? hover->text : std::string("(no hover)");

  if (probe.names > 0) {
    const bool followed = std::find(walk.led_to.begin(), walk.led_to.end(), probe.names) != walk.led_to.end();
    if (followed) {
      ASSERT_TRUE(definition) << "the walk went to line " << probe.names << "; the server leads nowhere";
      EXPECT_EQ(definition->record, walk.index_of.at(probe.names));
      EXPECT_EQ(definition->script_line, -1);
      ASSERT_TRUE(number) << "the walk went to line " << probe.names;
      EXPECT_EQ(number->number, probe.names);
      EXPECT_FALSE(number->own_number);
    } else {
      EXPECT_FALSE(definition) << "the walk never went to line " << probe.names
                               << ", the server leads to record " << definition->record;
      EXPECT_FALSE(number) << "the walk never went to line " << probe.names;
    }
  } else if (probe.names < 0) {
    if (walk.resumed_script_line) {
      ASSERT_TRUE(definition) << "the walk resumed the script at line " << *walk.resumed_script_line;
      EXPECT_EQ(definition->record, -1);
      EXPECT_EQ(definition->script_line, *walk.resumed_script_line);
    } else {
      EXPECT_FALSE(definition) << "the walk resumed no script; the server leads to script line "
                               << definition->script_line;
    }
    EXPECT_FALSE(number) << "a return into the script names no line of the dialogue";
  }

  if (probe.parameter > 0) {
    // The walk showed a box for each parameter it read, the last being
    // where it stopped or handed over.
    const int last = static_cast<int>(walk.parameter_boxes.size()) + 1;
    if (probe.parameter <= last) {
      EXPECT_THAT(walk.parameter_boxes.at(static_cast<std::size_t>(probe.parameter - 2)),
                  StartsWith("Test " + std::to_string(probe.parameter) + " = "));
    }
    EXPECT_THAT(hover_text, StartsWith("Parameter " + std::to_string(probe.parameter) + ": "));
    const bool handed_over = walk.began && !walk.presented_itself && !walk.led_to.empty();
    if (probe.parameter > last) {
      EXPECT_THAT(hover_text, HasSubstr("never read: the walk stops at parameter " + std::to_string(last)));
    } else if (probe.parameter == last && !walk.began) {
      EXPECT_THAT(hover_text, HasSubstr("the walk stops here with an error"));
    } else if (probe.parameter == last && handed_over) {
      EXPECT_THAT(hover_text,
                  HasSubstr("hands the presentation to line " + std::to_string(walk.led_to.front()) +
                            (walk.options_listed > 0 ? ", with its options" : ", without its options")));
    } else {
      EXPECT_THAT(hover_text, HasSubstr("shows a test box"));
    }
  }

  if (probe.condition_item > 0) {
    ASSERT_TRUE(walk.evaluation) << "the walk did not evaluate line " << record;
    const std::vector<RestrictionOutcome>& restrictions = walk.evaluation->restrictions;
    const auto tested =
        std::find_if(restrictions.begin(), restrictions.end(), [&](const RestrictionOutcome& r) {
          return r.kind == RestrictionOutcome::Kind::kItem && r.item == probe.condition_item;
        });
    if (tested != restrictions.end()) {
      EXPECT_THAT(hover_text, StartsWith(tested->text + ": "))
          << "the walk read the item as '" << tested->text << "'";
      if (tested->test && !tested->test->subject.is_member()) {
        EXPECT_THAT(hover_text, HasSubstr(tested->test->subject.row))
            << "the walk tested " << tested->test->subject.row;
      }
    } else if (!walk.evaluation->error) {
      // The walk went through the field without reading this item.
      EXPECT_GT(walk.evaluation->item_count, kMaxFieldItems);
      EXPECT_THAT(hover_text, HasSubstr("not read"));
    }
  }

  if (probe.hover != nullptr) {
    EXPECT_EQ(hover_text, probe.hover);
  }
}

std::string Repeated(const std::string& item, int times) {
  std::string field;
  for (int k = 0; k < times; ++k) field += item + ", ";
  return field;
}

// The text at a cursor, up to the end of its physical line, for a failure's trace.
std::string TextAt(const std::string& text, std::size_t offset) {
  const std::size_t end = std::min(text.find('\n', offset), offset + 8);
  return text.substr(offset, end - offset);
}

// Plays each case and asks the server about it.
void ExpectAgreement(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::size_t> cursors;
    const std::string dialogue = Unmarked(c.dialogue, cursors);
    ASSERT_EQ(cursors.size(), c.probes.size()) << "one cursor for each probe";

    testing::TempFolder folder;
    folder.Write("program/messages.scp", ProgramTexts());
    std::filesystem::create_directories(folder.path() / "game" / "scr");
    const std::string name = c.script ? "01234Ern" : "00042Ada";
    const std::filesystem::path file = folder.Write("game/dlg/" + name + ".dlg", dialogue);
    if (c.script) {
      WriteGameScriptFile(folder.path() / "game" / "scr" / (name + ".scr"), CompileGameScriptSource(kScript));
    }

    const WalkOutcome walk = Walk(folder.path() / "program", file, c);
    if (c.listed) {
      EXPECT_EQ(walk.listed, *c.listed) << "the walk lists other options than the case rests on";
    }

    DialogueAnalyzer analyzer(AnalyzerSettings{folder.path() / "program", "/nowhere"});
    const DocumentText text(dialogue);
    const DocumentAnalysis analysis = analyzer.Analyze(file, text);
    EXPECT_EQ(analysis.script_file.empty(), !c.script);
    HoverSources sources;
    sources.program_texts = &analyzer.program_texts();

    // The references from the record are exactly the lines the walk went to from it.
    std::vector<LineNumber> referenced;
    for (const LineReference& reference : LineReferences(analysis)) {
      if (reference.record == walk.index) referenced.push_back(reference.target);
    }
    std::vector<LineNumber> led_to = walk.led_to;
    std::sort(referenced.begin(), referenced.end());
    std::sort(led_to.begin(), led_to.end());
    EXPECT_EQ(referenced, led_to) << "the server's references from line " << c.record
                                  << " against the lines the walk went to from it";

    for (std::size_t k = 0; k < c.probes.size(); ++k) {
      SCOPED_TRACE("cursor " + std::to_string(k + 1) + " at '" + TextAt(dialogue, cursors[k]) + "'");
      CheckProbe(analysis, sources, cursors[k], c.probes[k], walk, c.record);
    }
  }
}

const std::string kGenericEnd = "{G:}{}{}{}{}\n";
const std::string kOpening = "{10}{Well?}{Well?}{}{}{}{}\n";
const std::string kScriptStart = "{1}{Hi}{Hi}{}{}{}{}\n";

// A generic line's parameters are read in order, to the first code 9 or the
// first word that is no number.
TEST(ServerAgreement, genericParametersAsFarAsTheWalkReadsThem) {
  ExpectAgreement({
      {"a code that is no number stops the walk before code 9",
       "{20}{G: Hi, ^x 5, 9 ^25}" + kGenericEnd + kTargets, 20, 20, false,
       {{.parameter = 2,
         .hover = "Parameter 2: the walk stops here with an error: its code 'x' is not a number"},
        {.names = 25, .parameter = 3, .hover = "Parameter 3: never read: the walk stops at parameter 2"}}},
      {"a code other than 9 only shows its box",
       "{20}{G: Hi, 4 ^30, 9 ^25}" + kGenericEnd + kTargets, 20, 20, false,
       {{.names = 30,
         .parameter = 2,
         .hover = "Parameter 2: code 4 shows a test box; only code 9 hands the presentation on"},
        {.names = 25,
         .parameter = 3,
         .hover = "Parameter 3: code 9 hands the presentation to line 25, with its options\n"
                  "Line 25: Later."}}},
      {"only the first code 9 counts",
       "{20}{G: Hi, 9 fl ^25, 9 ^30}" + kGenericEnd + kTargets, 20, 20, false,
       {{.names = 25,
         .parameter = 2,
         .hover = "Parameter 2: code 9 hands the presentation to line 25, without its options\n"
                  "Line 25: Later."},
        {.names = 30, .parameter = 3, .hover = "Parameter 3: never read: the walk stops at parameter 2"}}},
      {"a target that is no number stops the walk",
       "{20}{G: Hi, 4 ^x, 9 ^25}" + kGenericEnd + kTargets, 20, 20, false,
       {{.parameter = 2,
         .hover = "Parameter 2: the walk stops here with an error: its target 'x' is not a number"},
        {.names = 25, .parameter = 3, .hover = "Parameter 3: never read: the walk stops at parameter 2"}}},
      {"a comment between code 9 and its target",
       "{20}{G: Hi, 9 / over to the ferry\n^25}" + kGenericEnd + kTargets, 20, 20, false,
       {{.names = 25,
         .parameter = 2,
         .hover = "Parameter 2: code 9 hands the presentation to line 25, with its options\n"
                  "Line 25: Later."}}},
      {"a comma inside a comment starts no parameter",
       "{20}{G: Hi / well, 9 30\n, 9 ^25}" + kGenericEnd + kTargets, 20, 20, false,
       {{.names = 25,
         .parameter = 2,
         .hover = "Parameter 2: code 9 hands the presentation to line 25, with its options\n"
                  "Line 25: Later."}}},
      {"a tab the reader drops joins code and target",
       "{20}{G: Hi, 9\t^25}" + kGenericEnd + kTargets, 20, 20, false,
       {{.names = 25,
         .parameter = 2,
         .hover = "Parameter 2: the walk stops here with an error: its target '' is not a number"}}},
      {"parameters in the female text are never read",
       "{20}{Hi.}{G: Hi, 9 ^25}{}{}{}{}\n" + kTargets, 20, 20, false,
       {{.names = 25}}},
      {"a generic line with no words before its parameters",
       "{20}{G:, 9 ^25}" + kGenericEnd + kTargets, 20, 20, false,
       {{.names = 25}}},
      {"G: standing before the target",
       "{20}{G: Hi, 9 G: ^25}" + kGenericEnd + kTargets, 20, 20, false,
       {{.names = 25}}},
  });
}

// The walk presents a line without its options for each "fl N" of an actions
// field it carries out.
TEST(ServerAgreement, flashesTheWalkCarriesOut) {
  ExpectAgreement({
      {"an fl past the 20th action item is not read",
       "{10}{Hm.}{Hm.}{}{}{}{" + Repeated("re 0", 19) + "fl ^25, fl ^30}\n" + kTargets, 10, 10, false,
       {{.names = 25, .hover = "fl 25: present line 25 without options\nLine 25: Later."},
        {.names = 30, .hover = "Item 21: not read; the walk reads at most 20 items of a field"}}},
      {"an fl whose number follows a comment",
       "{10}{Hm.}{Hm.}{}{}{}{fl / the ferry\n^30}\n" + kTargets, 10, 10, false,
       {{.names = 30, .hover = "fl 30: present line 30 without options\nLine 30: Gone."}}},
      {"two commas with nothing between are one",
       "{10}{Hm.}{Hm.}{}{}{}{re 1,,fl ^30}\n" + kTargets, 10, 10, false,
       {{.names = 30, .hover = "fl 30: present line 30 without options\nLine 30: Gone."}}},
      {"an action item of blanks only is skipped",
       "{10}{Hm.}{Hm.}{}{}{}{re 1, ,fl ^30}\n" + kTargets, 10, 10, false,
       {{.names = 30, .hover = "fl 30: present line 30 without options\nLine 30: Gone."}}},
      {"a tab the reader drops joins fl and its number",
       "{10}{Hm.}{Hm.}{}{}{}{fl\t^30}\n" + kTargets, 10, 10, false,
       {{.names = 30, .hover = "fl30: 'fl30' is not an action code: ignored"}}},
      {"a code without its blank, and doubled blanks before a number",
       "{10}{Hm.}{Hm.}{}{}{}{^gf12 1, fl   ^30 }\n" + kTargets, 10, 10, false,
       {{.hover = "gf 12 1: set Global Flag 12 to 1"},
        {.names = 30, .hover = "fl 30: present line 30 without options\nLine 30: Gone."}}},
      {"a chosen option's fl",
       kOpening + "{101}{Go}{}{1}{}{0}{re 2,\tfl ^30}\n" + kTargets, 101, 10, false,
       {{.names = 30, .hover = "fl 30: present line 30 without options\nLine 30: Gone."}}},
  });
}

// Actions the walk never gets to: those of a line that hands its
// presentation over or stops at a parameter, and those after an item that
// is no number.
TEST(ServerAgreement, actionsTheWalkNeverGetsToLeadNowhere) {
  ExpectAgreement({
      {"the actions of a line that hands over",
       "{20}{G: Hi, 9 ^25}{G:}{}{}{}{fl ^30}\n" + kTargets, 20, 20, false,
       {{.names = 25, .parameter = 2}, {.names = 30}}},
      {"the actions of a line whose parameter stops the walk",
       "{20}{G: Hi, x 5}{G:}{}{}{}{fl ^30}\n" + kTargets, 20, 20, false,
       {{.names = 30}}},
      {"an fl after an action that is no number",
       "{10}{Hm.}{Hm.}{}{}{}{re x, fl ^30}\n" + kTargets, 10, 10, false,
       {{.names = 30}}},
  });
}

// A chosen option goes to the line its link names.
TEST(ServerAgreement, linksAsTheWalkFollowsThem) {
  ExpectAgreement({
      {"a link followed by a comment",
       kOpening + "{101}{Go}{}{1}{}{^30 / to the ferry\n}{}\n" + kTargets, 101, 10, false,
       {{.names = 30, .hover = "Line 30: Gone."}}},
      {"a link after a comment line",
       kOpening + "{101}{Go}{}{1}{}{/ to the ferry\n^30}{}\n" + kTargets, 101, 10, false,
       {{.names = 30, .hover = "Line 30: Gone."}}},
      {"a link among blanks and tabs",
       kOpening + "{101}{Go}{}{1}{}{\t ^30 \t}{}\n" + kTargets, 101, 10, false,
       {{.names = 30, .hover = "Line 30: Gone."}}},
      // The reader takes one of the two blanks away; the walk cannot list
      // the option, and its line is presented with an error.
      {"two blanks after a link leave one: the link is no number",
       kOpening + "{101}{Go}{}{1}{}{^30  }{}\n" + kTargets, 101, 10, false,
       {{.names = 30, .hover = "'30 ' is not a line number"}},
       std::vector<LineNumber>{}},
      {"a link written in hexadecimal",
       kOpening + "{101}{Go}{}{1}{}{^$1E}{}\n" + kTargets, 101, 10, false,
       {{.names = 30, .hover = "Line 30: Gone."}}},
  });
}

// A negative link goes back into the script at that script line, never to a
// line of the dialogue (line 2 and line 3 are there to be mistaken for it).
TEST(ServerAgreement, returnsIntoTheScript) {
  const std::string kTwo = "{2}{Two?}{Two?}{}{}{}{}\n";
  ExpectAgreement({
      {"a return into the script",
       kScriptStart + "{5}{Back}{}{1}{}{^-2}{}\n" + kTwo + kResumed, 5, 0, true,
       {{.names = -2, .hover = "-2: back into the NPC's game script at script line 2"}}},
      {"a return without a script",
       kScriptStart + "{5}{Back}{}{1}{}{^-2}{}\n" + kTwo + kResumed, 5, 1, false,
       {{.names = -2, .hover = "-2: back into the NPC's game script at script line 2"}}},
      {"a return followed by a comment",
       kScriptStart + "{5}{Back}{}{1}{}{^-3 / to the captain\n}{}\n{3}{Three?}{Three?}{}{}{}{}\n" + kResumed,
       5, 0, true,
       {{.names = -3, .hover = "-3: back into the NPC's game script at script line 3"}}},
  });
}

// The items of a condition field as the walk evaluates them.
TEST(ServerAgreement, conditionItemsAsTheWalkEvaluatesThem) {
  ExpectAgreement({
      // Option 102 shows that the 21st item would block 101 if it were read.
      {"a condition item past the 20th is not read",
       kOpening + "{101}{Go}{}{1}{" + Repeated("$$ 0", 19) + "^$$ 0, ^$$ 500}{0}{}\n" +
           "{102}{No}{}{1}{$$ 500}{0}{}\n",
       101, 10, false,
       {{.condition_item = 20, .hover = "$$ 0: money at least 0"},
        {.condition_item = 21, .hover = "Item 21: not read; the walk reads at most 20 items of a field"}},
       std::vector<LineNumber>{101}},
      {"a comment inside a condition item",
       kOpening + "{101}{Go}{}{1}{^gf / the gate\n^12 1}{0}{}\n", 101, 10, false,
       {{.condition_item = 1, .hover = "gf 12 1: Global Flag 12 equals 1"},
        {.condition_item = 1, .hover = "gf 12 1: Global Flag 12 equals 1"}}},
      {"a comma inside a comment parts no condition items",
       kOpening + "{101}{Go}{}{1}{^gf 12 1 / the gate, the bridge\n, ^$$ 0}{0}{}\n", 101, 10, false,
       {{.condition_item = 1, .hover = "gf 12 1: Global Flag 12 equals 1"},
        {.condition_item = 2, .hover = "$$ 0: money at least 0"}}},
      {"codes without their blank, and a tab the reader drops",
       kOpening + "{101}{Go}{}{1}{^gf12 1,\t^ma5}{0}{}\n", 101, 10, false,
       {{.condition_item = 1, .hover = "gf 12 1: Global Flag 12 equals 1"},
        {.condition_item = 2, .hover = "ma 5: magical aptitude at least 5"}}},
      {"two commas with nothing between part two condition items",
       kOpening + "{101}{Go}{}{1}{^gf12 1,,^$$ 0}{0}{}\n", 101, 10, false,
       {{.condition_item = 1, .hover = "gf 12 1: Global Flag 12 equals 1"},
        {.condition_item = 2, .hover = "$$ 0: money at least 0"}}},
      {"an empty condition item stops the walk",
       kOpening + "{101}{Go}{}{1}{^gf12 1, , ^$$ 0}{0}{}\n", 101, 10, false,
       {{.condition_item = 1, .hover = "gf 12 1: Global Flag 12 equals 1"},
        {.condition_item = 3,
         .hover = "Item 3: not read: the walk stops at item 2, which it cannot read, and blocks the option"}},
       std::vector<LineNumber>{}},
      {"blanks and tabs around condition items",
       kOpening + "{101}{Go}{}{1}{\t^gf 12 1 , \t^re 5 }{0}{}\n", 101, 10, false,
       {{.condition_item = 1, .hover = "gf 12 1: Global Flag 12 equals 1"},
        {.condition_item = 2, .hover = "re 5: the NPC's reaction at least 5"}}},
  });
}

}  // namespace
}  // namespace quorrin
