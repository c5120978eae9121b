// The static analyses of a dialogue with its script: what is reached, the
// findings, the shortest way to a line, the DOT graph.

#include "analysis/dialogue_graph.h"
#include "analysis/speech_check.h"
#include "analysis/way_text.h"

#include <gtest/gtest.h>

#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "support/dialogue_fixture.h"
#include "text/numbers.h"

namespace quorrin {
namespace {

// One record per physical line, so a record's source line is its index.
const char* const kDialogue =
    "{5}{Orphan.}{}{1}{}{1}{}\n"                   // 0  an option before any NPC line
    "{1}{Hello.}{Hello.}{}{}{}{}\n"                // 1  opened by script line 2
    "{101}{Ask.}{1}{5}{gf 2 1}{2}{fl 40}\n"        // 2  leads to 2, flashes 40
    "{102}{Leave.}{}{1}{}{0}{}\n"                  // 3
    "{106}{Back.}{}{1}{}{-3}{}\n"                  // 4  returns to script line 3
    "{2}{G: x, 9 fl 50}{G: x, 9 fl 50}{}{}{}{}\n"  // 5  hands over to 50, hidden
    "{103}{Unlisted.}{}{1}{}{60}{}\n"              // 6  never listed: line 2 hands over
    "{40}{Flashed.}{Flashed.}{}{}{}{}\n"           // 7
    "{50}{Handed.}{Handed.}{}{}{}{}\n"             // 8
    "{109}{Farewell.}{}{1}{}{0}{}\n"               // 9  the only way on from 50 ends it
    "{60}{Behind.}{Behind.}{}{}{}{}\n"             // 10
    "{70}{Island a.}{Island a.}{}{}{}{}\n"         // 11 70 and 71 lead only to each other
    "{104}{On.}{}{1}{}{71}{}\n"                    // 12
    "{71}{Island b.}{Island b.}{}{}{}{}\n"         // 13
    "{105}{Back.}{}{1}{}{70}{}\n"                  // 14
    "{3}{Returned.}{Returned.}{}{}{}{}\n"          // 15 opened by script line 3
    "{107}{Bye.}{}{1}{}{0}{}\n"                    // 16
    "{108}{Again.}{}{1}{}{-4}{}\n"                 // 17 into a goto held in a variable
    "{110}{Lost.}{}{1}{}{-9}{}\n"                  // 18 the script has no line 9
    "{1}{Duplicate.}{Duplicate.}{}{}{}{}\n"        // 19
    "{80}{Alone.}{Alone.}{}{}{}{}\n";              // 20

const char* const kScript =
    "line then 3 n2\n"                   // 0
    "line then 4 n99\n"                  // 1 skipped; opens a line the dialogue lacks
    "line if 10 | then 4 n1 | else 1\n"  // 2 met before: open at 1, else end
    "line then 4 n3\n"                   // 3
    "line then 3 gv5\n";                 // 4

// Builds a graph from dialogue text and script source through real files in a temporary folder, so
// the lookup of the script beside the dialogue is exercised too.
class DialogueGraphTest : public ::testing::Test {
 protected:
  // A null script writes no file, while an empty string writes a script that has no lines; the
  // analysis treats the two differently. This method deletes nothing, so a null script does not
  // take away a file that an earlier call in the same test wrote.
  DialogueGraph Graph(const std::string& dialogue, const char* script) {
    // The script is looked for in the scr folder next to dlg, under the same stem, so 00042Tam has
    // to match here, in the script's file name and in the path given to Beside.
    fixture_.Load(dialogue, "dlg/00042Tam.dlg");
    if (script != nullptr) {
      std::filesystem::create_directories(fixture_.folder_.path() / "scr");
      WriteGameScriptFile(fixture_.folder_.path() / "scr" / "00042Tam.scr", CompileGameScriptSource(script));
    }
    // The last argument is the name that findings and the DOT label show, which keeps the expected
    // texts free of the temporary folder's path.
    return DialogueGraph(DialogueSourceFromTable(
        fixture_.dialogue_library_, DialogueFiles::Beside(fixture_.folder_.path() / "dlg" / "00042Tam.dlg"),
        "x.dlg"));
  }

  std::string Path(const DialogueGraph& graph, std::int32_t line) {
    auto path = graph.ShortestPath(line);
    if (!path) return "(none)";
    return IntToStr(path->choices) + " choices\n" +
           ShortestPathText(graph, *path, line, vocabulary_);
  }

  testing::DialogueFixture fixture_;
  // Left as constructed, with no game texts loaded; the exact wording expected of script steps
  // depends on that.
  OpcodeVocabulary vocabulary_;
};

// Findings are compared as one ordered list: those of the dialogue by record index, then those of
// the script. The number after x.dlg is the record index, not the dialogue line number, so
// inserting a record in the table shifts the expectations below it.
TEST_F(DialogueGraphTest, findsWhatNothingReachesAndWhereTheWalkStops) {
  DialogueGraph graph = Graph(kDialogue, kScript);
  const std::string script = graph.source().script_path;
  // An empty script path would fail here, before the long comparison, and show that the script was
  // not found at all.
  EXPECT_NE(script.find("scr"), std::string::npos);
  std::vector<std::string> found;
  for (const auto& f : graph.Findings()) found.push_back(f.file + ":" + IntToStr(f.line) + ": " + f.text);
  EXPECT_EQ(found,
            (std::vector<std::string>{
                "x.dlg:0: Player option 5 stands before the first NPC line and is never listed.",
                "x.dlg:9: Player option 109 ends the dialogue, and NPC line 50 has no other way on.",
                "x.dlg:10: NPC line 60 is never reached: what leads to it is never reached itself.",
                "x.dlg:11: NPC line 70 is never reached: what leads to it is never reached itself.",
                "x.dlg:13: NPC line 71 is never reached: what leads to it is never reached itself.",
                "x.dlg:18: Player option 110 returns to script line 9, which the script does not have "
                "(it has 5 lines): the dialogue just stops.",
                "x.dlg:19: NPC line 1 is never reached: an earlier record has the same line number, and "
                "links lead there.",
                "x.dlg:20: NPC line 80 is never reached: no option links to it and the script does not "
                "open the dialogue there.",
                script + ":1: Script line 1 opens the dialogue at line 99, which the dialogue does not have.",
            }));
  EXPECT_EQ(graph.notes(),
            std::vector<std::string>{
                "Script line 4 goes to a script line held in a variable; that way is not followed."});
  // Flashed and handed-over lines are reached; the options of a line that
  // hands over are not listed.
  for (int index : {1, 5, 7, 8, 15}) EXPECT_TRUE(graph.Reached(index)) << index;
  for (int index : {6, 9, 10}) EXPECT_FALSE(graph.Reached(index)) << index;
}

TEST_F(DialogueGraphTest, theShortestWayNamesTheScriptLinesAndTheChoicesWithTheirRestrictions) {
  DialogueGraph graph = Graph(kDialogue, kScript);
  // Without the game's vocabulary the script lines are told in the rules' words.
  EXPECT_EQ(Path(graph, 3),
            "1 choices\n"
            "1. The test begins in the script at line 0.\n"
            "2. Script line 0: [0] go on at script line 2. The script goes to line 2.\n"
            "3. Script line 2: [2] IF the NPC has met the player THEN open the dialogue at line 1 ELSE end the "
            "script. Its condition must hold. The dialogue opens at line 1 \"Hello.\".\n"
            "4. At line 1, choose option 106 \"Back.\"; it returns to script line 3. Needs: minimum IQ 1 (IN "
            "1 or more).\n"
            "5. Script line 3: [3] open the dialogue at line 3. The dialogue opens at line 3 \"Returned.\".\n");
  EXPECT_EQ(Path(graph, 50),
            "1 choices\n"
            "1. The test begins in the script at line 0.\n"
            "2. Script line 0: [0] go on at script line 2. The script goes to line 2.\n"
            "3. Script line 2: [2] IF the NPC has met the player THEN open the dialogue at line 1 ELSE end the "
            "script. Its condition must hold. The dialogue opens at line 1 \"Hello.\".\n"
            "4. At line 1, choose option 101 \"Ask.\"; it leads to line 2 \"G: x, 9 fl 50\". Needs: gender 1 "
            "(male); minimum IQ 5 (IN 5 or more); 'gf 2 1' (Global Flag 2 equals 1).\n"
            "5. Line 2 hands its presentation to line 50 \"Handed.\", without options.\n");
  // For an option the way ends with choosing it, which counts: 106 and then 108 make 2. What the
  // option leads to is left out of its step.
  auto to_option = graph.ShortestPath(108);
  ASSERT_TRUE(to_option);
  EXPECT_EQ(to_option->choices, 2);
  // Comparing everything from step 6 to the end also proves that it is the last step. Were there
  // no step 6, substr would throw out_of_range and the test would fail.
  EXPECT_EQ(ShortestPathText(graph, *to_option, 108, vocabulary_)
                .substr(ShortestPathText(graph, *to_option, 108, vocabulary_)
                            .find("6. ")),
            "6. At line 3, choose option 108 \"Again.\". Needs: minimum IQ 1 (IN 1 or more).\n");
  auto to_flash = graph.ShortestPath(40);
  ASSERT_TRUE(to_flash);
  EXPECT_EQ(to_flash->edges.back().kind, DialogueGraph::EdgeKind::kChooseFlash);
  // Each fails for its own reason: 60 lies behind an unlisted option, 70 is on the island, 80 has
  // no link, 103 is never listed and 999 does not exist.
  for (std::int32_t line : {60, 70, 80, 103, 999}) EXPECT_FALSE(graph.ShortestPath(line)) << line;
}

TEST_F(DialogueGraphTest, withoutAScriptTheWalkStartsAtTheFirstNpcLine) {
  DialogueGraph graph =
      Graph("{7}{Hi.}{Hi.}{}{}{}{}\n{201}{Back.}{}{1}{}{-2}{}\n{8}{Then.}{Then.}{}{}{}{}\n", nullptr);
  // The note quotes the full path that was tried, so the expected text is put together from the
  // temporary folder.
  EXPECT_EQ(graph.notes(), std::vector<std::string>{
                               "No script (looked for " +
                               (fixture_.folder_.path() / "scr" / "00042Tam.scr").string() +
                               "): the walk is taken to start at the first NPC line, 7."});
  std::vector<std::string> found;
  for (const auto& f : graph.Findings()) found.push_back(f.text);
  EXPECT_EQ(found,
            (std::vector<std::string>{
                "Player option 201 returns to script line 2, but the dialogue has no script: the dialogue "
                "just stops.",
                "NPC line 8 is never reached: no option links to it and the script does not open the "
                "dialogue there."}));
  EXPECT_EQ(Path(graph, 201),
            "1 choices\n1. The test begins at line 7 (no script: pick it as the start line).\n"
            "2. At line 7, choose option 201 \"Back.\". Needs: minimum IQ 1 (IN 1 or more).\n");
}

TEST_F(DialogueGraphTest, anOptionNoLineListsButALinkPresentsHasTheWayToItsPresentation) {
  // Option 5 stands before the first NPC line, so nothing lists it, but
  // option 101 links to it, which presents it.
  DialogueGraph graph =
      Graph("{5}{Orphan.}{}{1}{}{1}{}\n{1}{Hello.}{Hello.}{}{}{}{}\n{101}{Ask.}{}{1}{}{5}{}\n", nullptr);
  // Reached takes a record index and ShortestPath a dialogue line number, so option 5 is 0 here
  // and 5 below.
  EXPECT_TRUE(graph.Reached(0));
  // The one choice is option 101. Option 5 is the target of its link and is presented, not chosen,
  // so its own restriction is not among the needs.
  EXPECT_EQ(
      Path(graph, 5),
      "1 choices\n"
      "1. The test begins at line 1 (no script: pick it as the start line).\n"
      "2. At line 1, choose option 101 \"Ask.\"; it leads to line 5 \"Orphan.\". Needs: minimum IQ 1 (IN 1 "
      "or more).\n");
}

TEST_F(DialogueGraphTest, aScriptWithoutLinesOpensNothing) {
  // The script exists but is empty, so the walk must not fall back to the first NPC line as it
  // does when there is no script.
  DialogueGraph graph = Graph("{7}{Hi.}{Hi.}{}{}{}{}\n", "");
  EXPECT_NE(graph.notes().at(0).find("has no lines: it never opens the dialogue."), std::string::npos);
  EXPECT_FALSE(graph.Reached(0));
}

TEST_F(DialogueGraphTest, theGraphDrawsLinesOptionsLinksAndTheScript) {
  const std::string dot = GraphDot(Graph(kDialogue, kScript));
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(dot.rfind("digraph dialogue {\n  graph [label=\"x.dlg\"", 0), 0u) << dot;
  for (const char* expected : {
           "  r1 [shape=box, label=\"1: Hello.\", style=\"rounded,filled\", fillcolor=\"#fff2cc\"];\n",
           "  r1 -> r2;\n",
           "  r2 [shape=ellipse, label=\"101: Ask.\\n[male, IQ 5, gf 2 1]\", style=filled, "
           "fillcolor=\"#dae8fc\"];\n",
           "  r2 -> r5;\n",
           "  r2 -> r7 [style=dashed, label=\"flashes\"];\n",
           "  r3 -> end;\n",
           "  r4 -> s3 [label=\"returns\"];\n",
           "  r5 -> r8 [style=bold, label=\"hands over\"];\n",
           "  r10 [shape=box, label=\"60: Behind.\\n(never reached)\", style=\"rounded,dashed\", "
           "color=\"#cc0000\", "
           "fontcolor=\"#cc0000\"];\n",
           "  r6 [shape=ellipse, label=\"103: Unlisted.\", style=dashed, color=gray50, fontcolor=gray50];\n",
           "  r18 -> sx9 [label=\"returns\"];\n",
           "  s0 [shape=cds, style=filled, fillcolor=gray90, label=\"script line 0\\n(start)\"];\n",
           "  s0 -> r1 [label=\"opens (script line 2)\"];\n",
           "  s3 -> r15 [label=\"opens (script line 3)\"];\n",
           "  sx9 [shape=box, style=dashed, color=\"#cc0000\", fontcolor=\"#cc0000\", label=\"script line "
           "9\\n(missing)\"];\n",
           "  end [shape=doublecircle, label=\"end\", fontsize=9];\n}\n",
       }) {
    EXPECT_NE(dot.find(expected), std::string::npos) << expected << "\n" << dot;
  }
  // Texts are escaped and cut.
  const std::string quoted =
      GraphDot(Graph("{7}{Say \"hi\" \\ or a very long line that goes on and on}{x}{}{}{}{}\n", nullptr));
  // The text is cut to 37 characters plus three dots, 40 in all, counting a quote or backslash as
  // one character before it is escaped.
  EXPECT_NE(quoted.find("label=\"7: Say \\\"hi\\\" \\\\ or a very long line that g...\\n"), std::string::npos)
      << quoted;
}

TEST_F(DialogueGraphTest, voicedLinesNeedTheirSampleInTheSpeechFolderOfTheScript) {
  fixture_.Load(
      "{1}{Hi.}{Hi.}{}{11}{}{}\n{2}{Bye.}{Bye, madam.}{}{12}{}{}\n{3}{G:}{G:}{}{13}{}{}\n"
      "{4}{Quiet.}{Quiet.}{}{}{}{}\n",
      "dlg/01234Tam.dlg");
  // Filled by hand instead of through the file lookup, so the script and its id can be set step by
  // step below.
  DialogueSource source;
  source.path = "x.dlg";
  for (int i = 0; i < fixture_.dialogue_library_.record_count(); ++i)
    source.records.push_back(fixture_.dialogue_library_.record(i));
  EXPECT_TRUE(HasVoicedLines(source));
  EXPECT_FALSE(SpeechFolderOf(source));
  source.script = GameScript{};
  // The folder comes from the script's id and not from the dialogue's file name, which is 01234
  // from the start. Id 1000 gives no folder; 1234 gives one, padded to five digits.
  source.script->id = 1000;
  EXPECT_FALSE(SpeechFolderOf(source));
  source.script->id = 1234;
  ASSERT_EQ(SpeechFolderOf(source), std::optional<std::string>("sound\\speech\\01234"));

  DatArchive archive;
  DatEntry entry;
  // Written in mixed case on purpose of the check: it must still match the lower-case v11_m.mp3
  // wanted for speech 11.
  entry.name = "SOUND\\Speech\\01234\\V11_m.mp3";
  archive.Assign({entry});
  std::vector<std::string> findings;
  for (const auto& finding : MissingSpeechFindings(source, "sound\\speech\\01234", archive)) {
    findings.push_back(IntToStr(finding.line) + ": " + finding.text);
  }
  EXPECT_EQ(findings,
            std::vector<std::string>{"1: NPC line 2 is voiced (speech 12), but the speech archive has "
                                     "no sound\\speech\\01234\\v12_m.mp3."});
}

}  // namespace
}  // namespace quorrin
