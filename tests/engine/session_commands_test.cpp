/*
 * Drives a complete Session through the commands a user would give, with a scripted user interface
 * answering its dialogs and a temporary folder as the disk. Answers are queued before a command
 * runs, and the test then looks at the recorded events, the engine's load state, the library
 * contents and the files left behind. Opening an archive copies the chosen dialogue with its
 * script and name files next to the archive, and later opens and the shutdown have to clear those
 * copies away without touching the user's own files. Several tests go on to walk the dialogue,
 * which shows whether the right script is in force.
 */
#include <gtest/gtest.h>

#include <functional>

#include "archive/dat_writer.h"
#include "engine/default_rows.h"
#include "engine/session.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "platform/files.h"
#include "platform/scripted_ui.h"
#include "support/program_files.h"
#include "support/temp_folder.h"
#include "text/words.h"

namespace quorrin {
namespace {

// session_ is declared last because its initialiser uses the folder, the interface and the clock.
// It is therefore also destroyed first, while they still exist.
class SessionCommandsTest : public ::testing::Test {
 protected:
  SessionCommandsTest() {
    // The stats text receives its numbers in the order lines, NPC average, option average, longest
    // option, longest NPC line.
    testing::WriteProgramFiles(folder_, "program",
                               "char DialogStats = \"%d lines, NPC %d, option %d, longest option %d, "
                               "longest NPC %d\";\nchar AboutBoxText = \"About us\";\n");
    session_.Start();
    // Drops whatever starting up has shown, so tests can count events from zero.
    ui_.Clear();
  }

  // Builds an archive in the mods folder from pairs of inner path and contents and returns its
  // full path, ready to be queued as the user's choice. Two archives of one test need different
  // file names.
  std::string Archive(const std::vector<std::pair<std::string, std::string>>& entries,
                      const std::string& file = "tales.dat") {
    const auto archive = folder_.path() / "mods" / file;
    std::filesystem::create_directories(archive.parent_path());
    DatWriter writer(archive);
    for (const auto& [name, bytes] : entries) writer.Add(name, bytes, true);
    // The archive has to be finished before a session opens it.
    writer.Finish();
    return archive.string();
  }

  testing::TempFolder folder_;
  ScriptedUi ui_;
  FixedClock clock_{LocalTime{2026, 12, 16, 13, 0, 0}};
  Session session_{
      ui_, clock_,
      SessionSetup{folder_.path() / "program", folder_.path() / "messages.scp", "", nullptr, false}};
};

TEST(OpenDatFileTest, theGamesModulesFolderIsOfferedBesideTheFolderTheDialogStartsIn) {
  testing::TempFolder folder;
  testing::WriteProgramFiles(folder);
  std::filesystem::create_directories(folder.path() / "game" / "modules");
  // Runs with and without a game folder; the empty text stands for an unknown one, and then no
  // additional place may be offered.
  for (const bool game_known : {true, false}) {
    ScriptedUi ui;
    FixedClock clock{LocalTime{2026, 12, 16, 13, 0, 0}};
    Session session(ui, clock,
                    SessionSetup{folder.path() / "program", folder.path() / "messages.scp",
                                 game_known ? PathText(folder.path() / "game") : "", nullptr, false});
    // No file has been queued, so the dialog gets no answer and nothing is loaded; the event it
    // records is all the test needs.
    session.OpenDatArchive();  // cancelled
    ASSERT_EQ(ui.events().size(), 1u);
    EXPECT_EQ(ui.events()[0].items[1], session.archive_open_folder());  // where it starts stays the same
    EXPECT_EQ(ui.last_file_places(), game_known ? std::vector<std::string>{PathText(folder.path() / "game" / "modules")}
                                                : std::vector<std::string>{});
  }
}

TEST_F(SessionCommandsTest, aDialogueIsChosenFromAnArchiveWithItsScriptAndNameFiles) {
  // Contains more than the session should offer: a dialogue whose name lacks the leading number,
  // and message files of several kinds. Nothing but the first dialogue has a script.
  const std::string archive =
      Archive({{"dlg\\00050Pim_Pol.dlg", "{1}{Hi.}{Hi.}{}{}{}{}{101}{Bye.}{}{1}{gf 4 1}{0}{}"},
               {"dlg\\OTHER.DLG", "{1}{x}{x}{}{}{}{}"},
               {"dlg\\00051Quin.dlg", "{5}{Yes?}{Yes?}{}{}{}{}"},
               {"scr\\00050Pim_Pol.scr", EncodeGameScript(CompileGameScriptSource("line then 4 n1\n"))},
               {"semes\\globalflags.mes", "{4}{The bell rang}\n"},
               {"semes\\globalvars.mes", "{1}{x}\n"},
               {"mes\\gamequestlog.mes", "{1}{x}\n"}});
  // The answers match the order of the dialogs: first the archive file, then the position in its
  // list of dialogues.
  ui_.QueueFile(archive);
  ui_.QueueListChoice({true, 0});
  session_.OpenDatArchive();

  // File dialog and list, and no third event: with a script present there is no question about the
  // start line.
  ASSERT_EQ(ui_.events().size(), 2u) << ui_.events().back().text;
  EXPECT_EQ(ui_.events()[1].type, ScriptedUi::EventType::kList);
  // OTHER.DLG is left out of the list, yet the status text below counts it among the 7 files.
  EXPECT_EQ(ui_.events()[1].items, (std::vector<std::string>{"dlg\\00050Pim_Pol.dlg", "dlg\\00051Quin.dlg"}));
  EXPECT_TRUE(session_.dat_menu_visible);
  EXPECT_EQ(session_.caption.text(), "Quorrin - [tales.dat\\00050Pim_Pol.dlg]");
  EXPECT_EQ(session_.status.text(), "7 files in tales.dat");
  // A reference to the engine's own state, so the checks after the second load see the new values
  // through it.
  const DialogueLoadState& load = session_.engine().load_state();
  // Made from the file name 00050Pim_Pol: the number is dropped and the underscore becomes a
  // space.
  EXPECT_EQ(load.npc_name, "Pim Pol");
  EXPECT_FALSE(load.no_script);
  EXPECT_TRUE(load.name_files.Has(VariableFamily::kGlobalFlag));
  EXPECT_EQ(session_.game_script_library().script().line_count, 1);
  // The dialogue's effect "gf 4 1" mentions flag 4, which globalflags.mes describes. Entry 1 of
  // globalvars.mes is not used by the dialogue and adds no line.
  EXPECT_EQ(session_.engine().vars().descriptions().lines(), std::vector<std::string>{"GF_4: The bell rang"});
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / "mods" / "00050Pim_Pol.scr"));

  session_.engine().BeginTest();
  EXPECT_EQ(session_.engine().npc_line().text(), "Hi.");

  // The same archive again: the other dialogue has no script, so its start line is asked.
  ui_.Clear();
  ui_.QueueListChoice({true, 1});
  ui_.QueueStartLine(0);
  session_.ChooseAnotherArchiveDialogue();
  EXPECT_TRUE(load.no_script);
  EXPECT_EQ(load.start_line, 5);
  // The first dialogue's script must be gone, or it would start Quin at a line that dialogue does
  // not have.
  EXPECT_EQ(session_.game_script_library().script().line_count, 0);
  EXPECT_TRUE(load.name_files.Has(VariableFamily::kGlobalFlag));  // the same archive holds the name files
  EXPECT_EQ(load.npc_name, "Quin");
  EXPECT_EQ(session_.engine().npc_line().text(), "");  // the previous walk ended
}

TEST_F(SessionCommandsTest, cancellingTheArchivesListLoadsNothing) {
  // A file is queued but no list choice, so the list counts as cancelled.
  ui_.QueueFile(Archive({{"dlg\\00050Pim.dlg", "{1}{Hi.}{Hi.}{}{}{}{}"}}));
  session_.OpenDatArchive();
  EXPECT_EQ(session_.dialogue_library().record_count(), 0);
  EXPECT_EQ(session_.caption.text(), "Quorrin");
  // The archive itself stays open, so its menu remains and a dialogue can still be picked from it.
  EXPECT_TRUE(session_.dat_menu_visible);
}

TEST_F(SessionCommandsTest, archivesInOneFolderShareNameFilesAndAFailedOpenLeavesNoOtherScriptInForce) {
  // Makes an archive with one dialogue, its script and one name file. The script's start line is
  // the digit after the opening brace, so "{3}{Rue here.}..." gives "line then 4 n3"; this works
  // for single-digit lines only.
  auto module = [&](const std::string& file, const std::string& npc, const std::string& line,
                    const std::string& name_file) {
    return Archive({{"dlg\\" + npc + ".dlg", line + "{101}{Bye.}{}{1}{gf 4 1}{0}{}"},
                    {"scr\\" + npc + ".scr",
                     EncodeGameScript(CompileGameScriptSource("line then 4 n" + line.substr(1, 1) + "\n"))},
                    {name_file, "{4}{Horn of " + npc + "}\n"}},
                   file);
  };
  const auto mods = folder_.path() / "mods";
  const std::string first =
      module("first.dat", "00050Pim", "{1}{Pim here.}{Pim here.}{}{}{}{}", "semes\\globalflags.mes");
  const std::string second =
      module("second.dat", "00060Rue", "{3}{Rue here.}{Rue here.}{}{}{}{}", "semes\\globalflags.mes");
  // Both archives lie in mods and hold the same name file, so the second open must replace the
  // first one's copies instead of failing on them.
  for (const std::string& archive : {first, second}) {
    ui_.QueueFile(archive);
    ui_.QueueListChoice({true, 0});
    session_.OpenDatArchive();
  }
  EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
  // Copies from the first archive are removed, not merely ignored, once the second is opened.
  EXPECT_FALSE(std::filesystem::exists(mods / "00050Pim.dlg"));
  EXPECT_FALSE(std::filesystem::exists(mods / "00050Pim.scr"));
  EXPECT_EQ(folder_.Read("mods/globalflags.mes"), "{4}{Horn of 00060Rue}\n");
  EXPECT_EQ(session_.engine().vars().descriptions().lines(),
            std::vector<std::string>{"GF_4: Horn of 00060Rue"});
  session_.engine().BeginTest();
  EXPECT_EQ(session_.engine().npc_line().text(), "Rue here.");

  // A third archive fails at a name file the writer keeps in that folder:
  // Rue's script must not start Ida's dialogue.
  folder_.Write("mods/globalvars.mes", "the writer's own");
  const std::string third =
      module("third.dat", "00070Ida", "{8}{Ida here.}{Ida here.}{}{}{}{}", "semes\\globalvars.mes");
  ui_.QueueFile(third);
  ui_.QueueListChoice({true, 0});
  // The file already in the folder did not come from an archive, so the open throws instead of
  // overwriting it.
  EXPECT_THROW(session_.OpenDatArchive(), CopyInTheWayError);
  EXPECT_EQ(folder_.Read("mods/globalvars.mes"), "the writer's own");
  // The failure comes after the previous copies were cleared and Ida's dialogue was loaded. What
  // remains must be consistent: her dialogue, an empty script and no_script set.
  EXPECT_FALSE(std::filesystem::exists(mods / "00060Rue.scr"));
  EXPECT_EQ(session_.game_script_library().script().line_count, 0);
  EXPECT_TRUE(session_.engine().load_state().no_script);
  session_.engine().BeginTest();
  EXPECT_EQ(session_.engine().npc_line().text(), "Ida here.");

  // Shutting down deletes the session's copies, even those of an open that failed halfway, and
  // leaves the user's name file as it was.
  session_.Shutdown();
  EXPECT_FALSE(std::filesystem::exists(mods / "00070Ida.dlg"));
  EXPECT_EQ(folder_.Read("mods/globalvars.mes"), "the writer's own");
}

TEST_F(SessionCommandsTest, scriptDependenciesNameTheScriptFilesThatExist) {
  folder_.Write("game/dlg/00012Al.dlg", "{1}{One.}{One.}{}{}{}{}");
  std::filesystem::create_directories(folder_.path() / "game" / "scr");
  WriteGameScriptFile(
      folder_.path() / "game" / "scr" / "00012Al.scr",
      CompileGameScriptSource("line then 1\nline then 1\nline then 1\nline then 1\nline then 7 n123\n"
                              "line then 55 n99\n"));
  // An empty file is enough, since the reference is matched by the number in the file name.
  folder_.Write("game/scr/00123guard.scr", "");
  ui_.QueueFile((folder_.path() / "game" / "dlg" / "00012Al.dlg").string());
  session_.ChooseAndLoadDialogue();
  session_.ShowScriptReferences();
  // Number 123 finds a file and is shown with its full name; 99 has none and is shown as a number
  // padded to five digits.
  EXPECT_EQ(session_.script_references.lines(),
            (std::vector<std::string>{"script 00123guard.scr on line 4", "script 00099 on line 5"}));
  EXPECT_EQ(session_.script_references_window.count(), 1);

  session_.ShowWholeScript();
  EXPECT_EQ(session_.engine().script_execution().lines().front(), "[0] stop the script");
  // Line 5's action has no text in the vocabulary.
  EXPECT_EQ(
      session_.engine().script_execution().lines(),
      (std::vector<std::string>{"[0] stop the script", "", "[1] stop the script", "", "[2] stop the script",
                                "", "[3] stop the script", "", "[4] call script 123", "", "[5] ", ""}));
}

TEST_F(SessionCommandsTest, dialogStatsAverageAndMeasureTheLines) {
  // The options are 10, 20 and 31 characters long: 61 / 3 is 20.33, shown as 20, and the longest
  // is 31.
  folder_.Write("game/dlg/00012Al.dlg",
                "{101}{0123456789}{}{1}{}{}{}{102}{01234567890123456789}{}{1}{}{}{}"
                "{103}{0123456789012345678901234567890}{}{1}{}{}{}");
  ui_.QueueFile((folder_.path() / "game" / "dlg" / "00012Al.dlg").string());
  session_.ChooseAndLoadDialogue();
  // Removes messages from loading, so the statistics are the one message left.
  ui_.Clear();
  session_.ShowDialogueStats();
  // With no NPC line in the file, their average and longest length must come out as 0 instead of
  // dividing by zero.
  EXPECT_EQ(ui_.messages(),
            std::vector<std::string>{"3 lines, NPC 0, option 20, longest option 31, longest NPC 0"});
}

TEST_F(SessionCommandsTest, smallCommands) {
  session_.ShowAbout();
  EXPECT_EQ(session_.about_text.text(), "About us");
  EXPECT_EQ(session_.about_window.count(), 1);

  // Changes the table in three ways, with an added row, a changed value and a description, so the
  // restore has to undo all of them.
  session_.engine().vars().AddRowsNamedIn("gf 1");
  session_.engine().vars().SetIfPresent("Counter 2", "7");
  session_.engine().vars().descriptions().Append("GF_1: something");
  session_.RestoreDefaultVariables();
  std::vector<std::string> rows;
  // Joins name and value so that one comparison covers the rows' order, names and values, and
  // would catch the leftover Global Flag 1.
  for (const auto& row : session_.engine().vars().rows()) rows.push_back(row.name + "=" + row.value);
  std::vector<std::string> defaults;
  for (const std::string& name : testing::DefaultRowNames()) defaults.push_back(name + "=0");
  EXPECT_EQ(rows, defaults);
  EXPECT_TRUE(session_.engine().vars().descriptions().empty());

  session_.StopSpeech();  // sound is off: nothing happens
  session_.OpenScriptLog();
  session_.OpenDialogueLog();
  // Two events for three commands: stopping speech while sound is off shows nothing.
  ASSERT_EQ(ui_.events().size(), 2u);
  EXPECT_EQ(ui_.events()[0].text, (folder_.path() / "program" / "SCRLog.log").string());
  EXPECT_EQ(ui_.events()[1].text, (folder_.path() / "program" / "debuglog.log").string());

  // The record has no line number, so loading it produces an error that the error log window then
  // refers to.
  folder_.Write("game/dlg/00012Al.dlg", "{}{One.}{One.}{}{}{}{}");
  ui_.Clear();
  ui_.QueueFile((folder_.path() / "game" / "dlg" / "00012Al.dlg").string());
  session_.ChooseAndLoadDialogue();
  ui_.Clear();
  // Opens an editor for the faulty dialogue, not for the log; the event carries the file name and,
  // separately, its folder.
  session_.EditErrorLogFile();
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].type, ScriptedUi::EventType::kEditor);
  EXPECT_EQ(ui_.events()[0].text, "00012Al.dlg");
  EXPECT_EQ(ui_.events()[0].items, std::vector<std::string>{(folder_.path() / "game" / "dlg").string()});
}

// The name files of a dialogue may be incomplete, out of an archive or on
// disk: here there is no rumor file. Learning a rumor still takes the choice,
// shows no box and describes what the files there describe.
TEST_F(SessionCommandsTest, aRumorLearntWithoutARumorFileIsTakenQuietly) {
  const std::string dialogue =
      "{1}{Heard anything?}{Heard anything?}{}{}{}{}\n"
      "{101}{The miller hides grain.}{}{1}{}{2}{ru 3, gf 4 1}\n"
      "{2}{Do tell.}{Do tell.}{}{}{}{}\n";
  const std::string flags = "{4}{The bell rang}\n";
  struct Way {
    const char* name;
    std::function<void()> open;
  };
  const std::vector<Way> ways = {
      {"archive",
       [&] {
         ui_.QueueFile(Archive({{"dlg\\00060Ness.dlg", dialogue}, {"semes\\globalflags.mes", flags}}));
         ui_.QueueListChoice({true, 0});
         ui_.QueueStartLine(0);
         session_.OpenDatArchive();
       }},
      {"files",
       [&] {
         folder_.Write("game/dlg/00060Ness.dlg", dialogue);
         folder_.Write("game/semes/globalflags.mes", flags);
         ui_.QueueFile((folder_.path() / "game" / "dlg" / "00060Ness.dlg").string());
         ui_.QueueStartLine(0);
         session_.ChooseAndLoadDialogue();
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // The transcript is compared as a whole, so the first route's text must not precede the
    // second's. Removing a file that is not there yet is no error.
    std::filesystem::remove(folder_.path() / "program" / "dialog_transcript.txt");
    way.open();
    DialogueEngine& engine = session_.engine();
    EXPECT_TRUE(engine.load_state().name_files.Has(VariableFamily::kGlobalFlag));
    EXPECT_FALSE(engine.load_state().name_files.Has(VariableFamily::kRumor));
    // Limits the check for messages to the walk itself, leaving out anything shown while loading.
    ui_.Clear();
    engine.BeginTest();
    engine.ChooseOption(0);
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
    EXPECT_EQ(engine.npc_line().text(), "Do tell.");
    // The rumor's value is set although nothing describes it, and the description list below holds
    // the flag's line alone.
    EXPECT_EQ(engine.vars().GetOrWarn("Rumor 3"), "1");
    EXPECT_EQ(engine.vars().descriptions().lines(), std::vector<std::string>{"GF_4: The bell rang"});
    // The chosen option's line begins with a bare colon, because the test character has no name.
    EXPECT_EQ(folder_.Read("program/dialog_transcript.txt"),
              "Ness: Heard anything?\r\n: The miller hides grain.\r\nNess: Do tell.\r\n");
  }

  // A dialogue without any name file keeps no description of the one before.
  folder_.Write("plain/dlg/00061Odo.dlg", "{1}{Hm.}{Hm.}{}{}{}{}\n");
  ui_.QueueFile((folder_.path() / "plain" / "dlg" / "00061Odo.dlg").string());
  ui_.QueueStartLine(0);
  session_.ChooseAndLoadDialogue();
  EXPECT_FALSE(session_.engine().load_state().name_files.Has(VariableFamily::kGlobalFlag));
  // The walk before left "GF_4: The bell rang" here, so an empty list shows that loading cleared
  // it.
  EXPECT_TRUE(session_.engine().vars().descriptions().lines().empty());
}

}  // namespace
}  // namespace quorrin
