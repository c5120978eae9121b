/*
 * Runs a whole Session in a temporary folder, with a scripted interface giving the answers a user
 * would give, and checks the files it leaves, its caption, the message boxes and the engine's load
 * state. A test writes dialogues and scripts under game/, starts the session and queues its
 * answers before it calls ChooseAndLoadDialogue, which uses them up. Sessions made one after
 * another in a test share the program folder and the interface, so the next one meets what the
 * last one left there. Message text is held in memory and written out for each new session, which
 * lets a test change a setting first.
 */
#include "engine/session.h"

#include <gtest/gtest.h>

#include "archive/dat_library.h"
#include "archive/dat_writer.h"
#include "audio/sdl_speech_player.h"
#include "engine/recording_player.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "platform/files.h"
#include "platform/scripted_ui.h"
#include "support/program_files.h"
#include "support/temp_folder.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {
namespace {

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() { messages_ = testing::TempFolder::ReadFile(testing::WriteProgramFiles(folder_)); }

  // The message file is written anew on each call, so a change to messages_ counts for sessions
  // made after it and not for one that already exists. All sessions of a test report into the same
  // ui_, where messages pile up until Clear is called.
  std::unique_ptr<Session> NewSession(std::unique_ptr<SpeechPlayer> player = nullptr) {
    folder_.Write("messages.scp", messages_);
    auto session = std::make_unique<Session>(
        ui_, clock_,
        SessionSetup{program_, folder_.path() / "messages.scp", game_.string(), std::move(player), false});
    return session;
  }

  // The script has to carry the dialogue's name with the extension .scr, and to lie in scr/ beside
  // dlg/, or the load will not find it. An existing folder is no error for create_directories, so
  // repeated calls are fine.
  void WriteScript(const std::string& name, const std::string& source) {
    std::filesystem::create_directories(game_ / "scr");
    WriteGameScriptFile(game_ / "scr" / name, CompileGameScriptSource(source));
  }

  // Members are initialised in the order of declaration, and program_ and game_ are built from
  // folder_.path(), so folder_ must stay above them.
  testing::TempFolder folder_;
  std::filesystem::path program_ = folder_.path() / "program";
  std::filesystem::path game_ = folder_.path() / "game";
  std::string messages_;
  ScriptedUi ui_;
  FixedClock clock_{LocalTime{2026, 12, 16, 12, 0, 0}};
};

TEST_F(SessionTest, startUpCreatesTheLogsAndDefaultsAndClosingKeepsTheLastFolder) {
  folder_.Write("program/dialog_transcript.txt", "an earlier run");
  auto session = NewSession();
  session->Start();
  EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
  for (const char* file : {"datlib.log", "debuglog.log", "SCRLog.log", "defaultvars.tmp"}) {
    EXPECT_TRUE(std::filesystem::exists(program_ / file)) << file;
  }
  // The transcript written before Start is gone: a new session does not append to an earlier run's
  // text.
  EXPECT_FALSE(std::filesystem::exists(program_ / "dialog_transcript.txt"));
  // With no LastDLGDir to go by, the open dialog begins in the program folder.
  EXPECT_EQ(session->dialogue_open_folder(), program_.string());
  EXPECT_TRUE(session->begin_test_enabled);
  EXPECT_EQ(session->caption.text(), "Quorrin");

  // A run that loads no dialogue has no folder to remember, and forgets none.
  session->Shutdown();
  EXPECT_EQ(folder_.Read("program/quorrin.ini"), "");
  folder_.Write("program/quorrin.ini", "[General]\r\nLastDLGDir=/home/writer/dialogues\r\n");
  auto idle = NewSession();
  idle->Start();
  EXPECT_EQ(idle->dialogue_open_folder(), "/home/writer/dialogues");
  idle->Shutdown();
  EXPECT_EQ(folder_.Read("program/quorrin.ini"), "[General]\r\nLastDLGDir=/home/writer/dialogues\r\n");

  // The ini file still holds the folder from the idle run, so the last check also shows that
  // loading a dialogue replaces the entry and does not add a second one.
  auto next = NewSession();
  next->Start();

  folder_.Write("game/dlg/00123Bob_the_Smith.dlg", "{1}{Hi}{Hi}{}{}{}{}");
  ui_.QueueFile((game_ / "dlg" / "00123Bob_the_Smith.dlg").string());
  next->ChooseAndLoadDialogue();
  next->Shutdown();
  EXPECT_EQ(folder_.Read("program/quorrin.ini"),
            "[General]\r\nLastDLGDir=" + (game_ / "dlg").string() + "\r\n");
}

TEST_F(SessionTest, theSkillTestSwitchIsKeptButAStartedSessionStillShowsTheBox) {
  // quorrin-cli and the exploration start sessions in program folders the
  // desktop program may share: only the desktop program turns the switch on.
  folder_.Write("program/quorrin.ini", "[Options]\r\nSkillTestNotes=1\r\n");
  auto session = NewSession();
  session->Start();
  EXPECT_FALSE(session->engine().skill_tests_as_notes());
  EXPECT_TRUE(session->SkillTestsAsNotesKept());

  // The setter changes the engine and the kept setting together. Switching off leaves
  // SkillTestNotes=0 in the file after Shutdown, where the entry is rewritten and not removed.
  session->SetSkillTestsAsNotes(true);
  EXPECT_TRUE(session->engine().skill_tests_as_notes());
  session->SetSkillTestsAsNotes(false);
  EXPECT_FALSE(session->engine().skill_tests_as_notes());
  EXPECT_FALSE(session->SkillTestsAsNotesKept());
  session->Shutdown();
  EXPECT_EQ(folder_.Read("program/quorrin.ini"), "[Options]\r\nSkillTestNotes=0\r\n");
}

TEST_F(SessionTest, anErrorInTheCreationStepSkipsItsRest) {
  // With sound on, the step loads the speech archive's directory from its
  // cache and then starts the audio library.
  messages_ = ReplaceAll("int INIT_SOUND = 0;", "int INIT_SOUND = 1;", messages_);
  std::vector<std::string> calls;
  // The session is a temporary and is gone at the end of this statement. The checks below
  // therefore look at things that outlive it: ui_, calls and the files.
  NewSession(std::make_unique<testing::RecordingPlayer>(calls))->Start();
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].kind, MessageKind::kError);
  EXPECT_NE(ui_.events()[0].text.find("morvane.inf"), std::string::npos) << ui_.events()[0].text;
  EXPECT_EQ(calls, std::vector<std::string>{});  // the cache was missing: the library was never started
  EXPECT_TRUE(std::filesystem::exists(program_ / "SCRLog.log"));

  // With the cache there, the step goes through to the end.
  {
    // Builds the missing cache: write an archive with one sample, read its directory back, and
    // store that directory as morvane.inf in the program folder, the name the error gave. The
    // inner scope ends the writer and the library before the next session starts.
    std::filesystem::create_directories(game_ / "modules");
    DatWriter writer(game_ / "modules" / "morvane.dat");
    writer.Add("sound\\speech\\01042\\v1_m.mp3", "mp3", false);
    writer.Finish();
    Env env(ui_, clock_, folder_.path());
    DatLibrary dat(env);
    DatArchive archive;
    dat.ReadDirectory(archive, (game_ / "modules" / "morvane.dat").string());
    DatWriteCache(archive, program_ / "morvane.inf");
  }
  // The first start's error is still in ui_ and would fail the next check. The list of calls needs
  // no such reset, as it was just found empty.
  ui_.Clear();
  NewSession(std::make_unique<testing::RecordingPlayer>(calls))->Start();
  EXPECT_EQ(ui_.messages(), std::vector<std::string>{});
  EXPECT_EQ(calls, (std::vector<std::string>{"bind " + std::string(kSpeechLibraryFileName), "start output"}));
}

TEST_F(SessionTest, loadingADialogueDerivesItsNamesAndPreparesItsScript) {
  folder_.Write("game/dlg/01042Ida_the_Tall.dlg",
                "{10}{Hi.}{Hi.}{}{}{}{}{101}{Bye.}{}{1}{gf 5 1}{0}{qu 3 1}{20}{Again.}{Again.}{}{}{}{}");
  WriteScript("01042Ida_the_Tall.scr",
              "counters 1 2 3 4\n"
              "line if 43 gf9 | then 54 n77 | else 7 n66\n"
              "line then 55 n88\n"
              "line then 4 n10\n");
  {
    std::filesystem::create_directories(game_ / "modules");
    DatWriter writer(game_ / "modules" / "morvane.dat");
    writer.Add("sound\\speech\\01042\\v1_m.mp3", "mp3", false);
    writer.Finish();
  }
  auto session = NewSession();
  session->Start();
  // INIT_SOUND is 0 in the message file, so the test fills the speech archive itself. It has to do
  // so before the dialogue is loaded, because has_speech is settled during the load.
  session->dat_library().ReadDirectory(session->speech_archive(),
                                       (game_ / "modules" / "morvane.dat").string());
  ui_.Clear();
  ui_.QueueFile((game_ / "dlg" / "01042Ida_the_Tall.dlg").string());
  session->ChooseAndLoadDialogue();

  EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
  const DialogueLoadState& load = session->engine().load_state();
  EXPECT_EQ(load.npc_name, "Ida the Tall");
  EXPECT_EQ(load.script_file_name, "01042Ida_the_Tall.scr");
  EXPECT_FALSE(load.no_script);
  EXPECT_TRUE(load.has_speech);
  EXPECT_EQ(load.speech_folder, "sound\\speech\\01042");
  EXPECT_EQ(session->caption.text(), "Quorrin - [01042Ida_the_Tall.dlg]");
  std::vector<std::string> start_lines;
  for (const StartLineRow& row : session->start_lines)
    start_lines.push_back(IntToStr(row.number) + " " + row.text);
  // Option 101 is missing here: the rows offer NPC lines alone.
  EXPECT_EQ(start_lines, (std::vector<std::string>{"10 Hi.", "20 Again."}));
  EXPECT_EQ(session->env().working_folder(), game_ / "dlg");
  // The script's calls of other scripts, the alternative action first.
  EXPECT_EQ(load.script_calls, (std::vector<std::pair<std::int32_t, int>>{{66, 0}, {77, 0}, {88, 1}}));
  WorldVariables& vars = session->engine().vars();
  // The script gives the counters as 1 2 3 4, and Counter 3 holds 4, so they are numbered from 0.
  EXPECT_EQ(vars.GetOrWarn("Counter 3"), "4");
  EXPECT_TRUE(vars.Has("Global Flag 9"));  // registered by the script's condition
  EXPECT_TRUE(vars.Has("Global Flag 5"));  // by the dialogue's condition
  EXPECT_TRUE(vars.Has("Quest 3"));
}

TEST_F(SessionTest, aDialogueWithoutScriptAsksForItsStartLine) {
  folder_.Write("game/dlg/00012Al.dlg",
                "{1}{One.}{One.}{}{}{}{}{101}{Hm.}{}{1}{}{0}{}{2}{Two.}{Two.}{}{}{}{}");
  auto session = NewSession();
  session->Start();
  ui_.QueueFile((game_ / "dlg" / "00012Al.dlg").string());
  ui_.QueueStartLine(1);
  session->ChooseAndLoadDialogue();
  EXPECT_EQ(ui_.messages(), std::vector<std::string>{"Oi! Wanker! No script! Select a start line."});
  EXPECT_TRUE(session->engine().load_state().no_script);
  EXPECT_EQ(session->engine().load_state().start_line, 2);
  EXPECT_EQ(session->engine().load_state().npc_name, "Al");
  EXPECT_EQ(session->game_script_library().script().line_count, 0);

  // Closed without a choice: the first NPC line.
  ui_.QueueFile((game_ / "dlg" / "00012Al.dlg").string());
  session->ChooseAndLoadDialogue();
  EXPECT_EQ(session->engine().load_state().start_line, 1);
  EXPECT_EQ(session->engine().tracer().lines().back(),
            "No start line was chosen; the test starts at line 1.");
}

TEST_F(SessionTest, aScriptNumberOf1000HasNoSpeechAndAMalformedScriptIsReported) {
  folder_.Write("game/dlg/01000Zed.dlg", "{1}{Hi.}{Hi.}{}{}{}{}");
  folder_.Write("game/scr/01000Zed.scr", std::string(80, '\0'));  // promises no lines but is fine
  folder_.Write("game/dlg/01001Yan.dlg", "{1}{Hi.}{Hi.}{}{}{}{}");
  // 52 bytes and one more make 53, the position at which the message below says the file ends.
  folder_.Write("game/scr/01001Yan.scr", std::string(52, '\x01') + "\x05");  // ends inside its header
  auto session = NewSession();
  session->Start();
  ui_.QueueFile((game_ / "dlg" / "01000Zed.dlg").string());
  session->ChooseAndLoadDialogue();
  EXPECT_FALSE(session->engine().load_state().has_speech);
  EXPECT_TRUE(ui_.messages().empty());

  ui_.QueueFile((game_ / "dlg" / "01001Yan.dlg").string());
  session->ChooseAndLoadDialogue();
  // The script is named by where it is.
  EXPECT_EQ(ui_.messages(),
            std::vector<std::string>{"Read beyond end of file: \"" + PathText(game_ / "scr" / "01001Yan.scr") +
                                     "\" ends at byte 53, in the header"});
  EXPECT_EQ(ui_.events().back().kind, MessageKind::kError);
  EXPECT_EQ(session->caption.text(), "Quorrin - [01001Yan.dlg]");  // the steps before stay done
}

TEST_F(SessionTest, scriptReferencesPastTheirListAreCountedNotStored) {
  folder_.Write("game/dlg/00012Al.dlg", "{1}{One.}{One.}{}{}{}{}");
  std::string source;
  for (int line = 0; line < 102; ++line) source += "line then 7 n" + std::to_string(line) + "\n";
  WriteScript("00012Al.scr", source);
  auto session = NewSession();
  session->Start();
  ui_.QueueFile((game_ / "dlg" / "00012Al.dlg").string());
  session->ChooseAndLoadDialogue();
  // The script calls script n on its line n; the first 101 calls are kept.
  std::vector<std::pair<std::int32_t, int>> kept;
  for (int line = 0; line <= 100; ++line) kept.emplace_back(line, line);
  EXPECT_EQ(session->engine().load_state().script_calls, kept);
  EXPECT_EQ(session->engine().tracer().lines().back(),
            "1 more references to other scripts are not listed (at most 101).");
}

TEST_F(SessionTest, theLineNumberBoxRenumbersTheShownLineOnlyWhileRunning) {
  folder_.Write("game/dlg/00012Al.dlg", "{7}{Seven.}{Seven.}{}{}{}{}{101}{Go.}{}{1}{}{0}{}");
  auto session = NewSession();
  session->Start();
  DialogueEngine& engine = session->engine();
  engine.SetShowLineNumbers(true);  // idle: nothing is presented
  EXPECT_EQ(engine.npc_line().text(), "");
  ui_.QueueFile((game_ / "dlg" / "00012Al.dlg").string());
  ui_.QueueStartLine(0);
  session->ChooseAndLoadDialogue();
  engine.BeginTest();
  EXPECT_EQ(engine.npc_line().text(), "(7) Seven.");
  engine.SetShowLineNumbers(false);
  EXPECT_EQ(engine.npc_line().text(), "Seven.");
  EXPECT_EQ(engine.options().lines(), std::vector<std::string>{"Go."});
  // The entry keeps the number it was written with. Switching numbers off changed the screen, but
  // neither rewrote this line nor added another.
  EXPECT_EQ(folder_.Read("program/dialog_transcript.txt"), "Al: (7) Seven.\r\n");
}

TEST(NpcNameTest, comesFromTheFileNameAfterTheScriptNumber) {
  // The folder, the extension in either case and the five characters of the number are dropped,
  // and underscores become spaces. A name with nothing after the number, or one shorter than the
  // number as in "ab", gives an empty string.
  EXPECT_EQ(NpcNameFromFile("00123Bob_the_Smith.dlg"), "Bob the Smith");
  EXPECT_EQ(NpcNameFromFile("/games/dlg/00042Tam.DLG"), "Tam");
  EXPECT_EQ(NpcNameFromFile("00012.dlg"), "");
  EXPECT_EQ(NpcNameFromFile("ab.dlg"), "");
}

TEST_F(SessionTest, cancellingTheDialogStillResetsWhatBelongsToThePreviousDialogue) {
  folder_.Write("game/dlg/00012Al.dlg", "{1}{One.}{One.}{}{}{}{}");
  auto session = NewSession();
  session->Start();
  ui_.QueueFile((game_ / "dlg" / "00012Al.dlg").string());
  ui_.QueueStartLine(0);
  session->ChooseAndLoadDialogue();
  session->engine().character().met_before = true;
  session->engine().load_state().name_files.Set(VariableFamily::kGlobalFlag, "globalflags.mes");
  session->ChooseAndLoadDialogue();  // cancelled
  EXPECT_FALSE(session->engine().character().met_before);
  EXPECT_FALSE(session->engine().load_state().name_files.Has(VariableFamily::kGlobalFlag));
  // The record loaded before is still there: cancelling resets the state around the dialogue and
  // not the dialogue itself.
  EXPECT_EQ(session->dialogue_library().record_count(), 1);
  EXPECT_TRUE(session->dialog_stats_enabled);
}

}  // namespace
}  // namespace quorrin
