// The demo module end to end. Each demo NPC is played to an end twice, with
// the same test character and the same choices: in the desktop program (on
// Qt's offscreen platform, every window real, the dialogs answered by a
// ScriptedUi) and with `quorrin-cli play`. Both transcripts must be the one
// kept beside this test. The game folder is found through the registry file
// and speech comes out of the speech archive, as `./run` sets them up; one
// walk plays that speech through SDL's disk driver.
//
// QUORRIN_SCREENSHOTS=<folder> saves the pictures of the README's guide.

#include <gtest/gtest.h>

#include <QAction>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

#include "app/program.h"
#include "audio/sdl_speech_player.h"
#include "cli/cli_runner.h"
#include "platform/files.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/window_helpers.h"

namespace quorrin {
namespace {

namespace fs = std::filesystem;
using testing::DoubleClickRow;
using testing::Rows;
using testing::Screenshot;

const fs::path kDemo = QUORRIN_DEMO_DIR;
const fs::path kTranscripts = fs::path(QUORRIN_E2E_DATA) / "transcripts";
constexpr std::uint32_t kSeed = 7;

// One walk: who is played, by whom, and the options chosen (list positions
// from 1, as `play --choose` takes them).
struct DemoWalk {
  const char* dialogue;
  const char* character;  // a character file of the demo's program folder
  std::vector<int> choices;
  const char* transcript;  // under tests/e2e/transcripts
};

const DemoWalk kMaud{"01207Maud_the_Lockkeeper.dlg", "Bryn.chr", {2, 1, 2, 1, 1, 1, 1}, "maud_bryn.txt"};
const DemoWalk kCorvin{"00482Corvin_the_Tinker.dlg", "Hollis.chr", {1, 2, 2, 1}, "corvin_hollis.txt"};

// Transcript lines end in CR LF; the kept copies are plain text.
std::string Unix(std::string text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    plain += text[i];
  }
  return plain;
}

bool EveryLineEndsInCrLf(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return !text.empty() && text.back() == '\n';
}

// The position of a character file in "Load Char"'s list: the program
// folder's .chr files in name order.
int CharacterRow(const fs::path& program_folder, const std::string& file) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(program_folder)) {
    if (entry.path().extension() == ".chr") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return static_cast<int>(std::find(names.begin(), names.end(), file) - names.begin());
}

// Copies what the build made of the demo module, leaving out what a run of
// ./run may have left there: logs, settings, transcripts, copies taken out
// of the archives.
void CopyBuilt(const fs::path& from, const fs::path& to) {
  static const std::set<std::string> kBuilt = {".dlg", ".scr", ".txt", ".mes",
                                               ".dat", ".inf", ".chr", ".scp"};
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const fs::path relative = entry.path().lexically_relative(from);
    const bool taken_out = relative.parent_path() == "modules" && entry.path().extension() != ".dat";
    if (!entry.is_regular_file() || taken_out || !kBuilt.contains(entry.path().extension().string()) ||
        relative == "dialog_transcript.txt") {
      continue;
    }
    fs::create_directories((to / relative).parent_path());
    fs::copy_file(entry.path(), to / relative);
  }
}

// A copy of the built demo module: its game folder, named in a registry file,
// and one program folder per program, so the two walks share nothing but the
// game.
class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::is_regular_file(kDemo / "game" / "modules" / "morvane.dat"))
        << "the demo module is not built";
    CopyBuilt(kDemo / "game", game());
    for (const char* program : {"gui", "cli"}) CopyBuilt(kDemo / "program", folder_.path() / program);
    const fs::path registry = folder_.Write(
        "registry.ini", "[Software\\Halvek\\Morvane]\r\ninstalled_to=" + game().string() + "/\r\n");
    setenv("QUORRIN_REGISTRY", registry.c_str(), 1);
    // No sound card needed: SDL's dummy driver, unless a test picks another.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  fs::path game() const { return folder_.path() / "game"; }
  fs::path gui_folder() const { return folder_.path() / "gui"; }
  fs::path cli_folder() const { return folder_.path() / "cli"; }

  // The walk in the terminal; answers its transcript.
  std::string PlayInTerminal(const DemoWalk& walk) {
    std::string choices;
    for (int choice : walk.choices) choices += (choices.empty() ? "" : ",") + std::to_string(choice);
    const auto run = testing::RunCliWith({"--program-folder", cli_folder().string(), "play",
                                          (game() / "dlg" / walk.dialogue).string(), "--character",
                                          (cli_folder() / walk.character).string(), "--seed",
                                          std::to_string(kSeed), "--choose", choices});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("(the dialogue has ended)"), std::string::npos) << run.out;
    cli_boxes_ = run.err;
    return ReadWholeFile(cli_folder() / "dialog_transcript.txt");
  }

  testing::TempFolder folder_;
  std::string cli_boxes_;
};

// The desktop program over the copy's "gui" program folder.
class Desktop {
 public:
  explicit Desktop(const fs::path& program_folder, std::unique_ptr<SpeechPlayer> player = nullptr)
      : session_(ui_, clock_, Setup(program_folder, std::move(player))), program_(session_, ui_) {
    program_.main_window().show();
    // The same generic lines as `play --seed`.
    session_.env().random().Seed(kSeed);
  }

  void Trigger(const char* action) { program_.main_window().findChild<QAction*>(action)->trigger(); }

  void LoadDialogue(const fs::path& file) {
    ui_.QueueFile(file.string());
    Trigger("LoadDLGSCR1");
  }

  // "Edit Character", "Load Char" (the list offers the program folder's
  // character files), OK.
  void LoadCharacter(const std::string& file) {
    QTest::mouseClick(program_.main_window().edit_character(), Qt::LeftButton);
    ui_.QueueListChoice({true, CharacterRow(session_.ProgramFolder(), file)});
    TCharcreatewnd& editor = program_.character_window();
    QTest::mouseClick(editor.button("Load Char"), Qt::LeftButton);
    Screenshot(&editor, "demo-character.png");
    QTest::mouseClick(editor.button("OK"), Qt::LeftButton);
  }

  // Begins the test and double-clicks the chosen options; the dialogue must
  // come to its end with the last one.
  void Play(const std::vector<int>& choices, const char* screenshot_after = nullptr, std::size_t at = 0) {
    Tmainwindow& window = program_.main_window();
    QTest::mouseClick(window.begin_test(), Qt::LeftButton);
    for (std::size_t i = 0; i < choices.size(); ++i) {
      if (screenshot_after != nullptr && i == at) Screenshot(&window, screenshot_after);
      ASSERT_LE(choices[i], window.options()->model()->rowCount())
          << "choice " << i + 1 << " of " << window.npc_line()->toPlainText().toStdString();
      DoubleClickRow(window.options(), choices[i] - 1);
    }
    EXPECT_EQ(window.options()->model()->rowCount(), 0);
    EXPECT_EQ(Rows(program_.command_tracer().list()->model()).last(), "dialogue stopped.");
  }

  std::string Transcript() const { return ReadWholeFile(session_.ProgramFolder() / "dialog_transcript.txt"); }

  ScriptedUi& ui() { return ui_; }
  Session& session() { return session_; }
  Program& program() { return program_; }

 private:
  static SessionSetup Setup(const fs::path& program_folder, std::unique_ptr<SpeechPlayer> player) {
    SessionSetup setup;
    setup.program_folder = program_folder;
    setup.player = std::move(player);
    return setup;
  }

  ScriptedUi ui_;
  FixedClock clock_{LocalTime{2026, 12, 16, 10, 0, 0}};
  Session session_;
  Program program_;
};

TEST_F(DemoTest, bothDialoguesLoadWithoutReports) {
  const auto run = testing::RunCliWith({"--program-folder", cli_folder().string(), "check",
                                        (game() / "dlg" / kMaud.dialogue).string(),
                                        (game() / "dlg" / kCorvin.dialogue).string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, (game() / "dlg" / kMaud.dialogue).string() + ": No errors.\n" +
                         (game() / "dlg" / kCorvin.dialogue).string() + ": No errors.\n");
}

TEST_F(DemoTest, maudIsPlayedAlikeInTheWindowAndInTheTerminal) {
  const std::string expected = ReadWholeFile(kTranscripts / kMaud.transcript);
  {
    Desktop desktop(gui_folder());
    desktop.LoadDialogue(game() / "dlg" / kMaud.dialogue);
    EXPECT_EQ(desktop.program().main_window().windowTitle(), "Quorrin - [01207Maud_the_Lockkeeper.dlg]");
    desktop.LoadCharacter(kMaud.character);
    desktop.Play(kMaud.choices, "demo-main-window.png", 2);
    EXPECT_EQ(desktop.ui().messages(), std::vector<std::string>{});

    // What the walk did to the world, and how the windows show it.
    WorldVariables& vars = desktop.session().engine().vars();
    EXPECT_EQ(vars.WorldVarGet("Counter 0"), "1");           // the script counted the visit
    EXPECT_EQ(vars.WorldVarGet("Counter 1"), "8");           // the friend's toll
    EXPECT_EQ(vars.WorldVarGet("Global Variable 14"), "8");  // added to the takings by the script
    EXPECT_EQ(vars.WorldVarGet("Global Flag 21"), "1");
    EXPECT_EQ(vars.WorldVarGet("Quest 9"), "2");
    EXPECT_EQ(vars.WorldVarGet("Rumor 3"), "1");
    EXPECT_EQ(vars.WorldVarGet("Local flag 1"), "1");
    const QString descriptions = desktop.program().variables().descriptions()->toPlainText();
    EXPECT_TRUE(
        descriptions.contains("Quest 9: The Sunken Barge: the Heron blocks Thornwick Lock - Accepted"))
        << descriptions.toStdString();
    EXPECT_TRUE(descriptions.contains("Rumor_3: Corvin the tinker pays his tolls in clipped coin."));
    const QStringList trace = Rows(desktop.program().command_tracer().list()->model());
    EXPECT_TRUE(trace.contains("call script: 482"));
    EXPECT_TRUE(trace.contains("Jumping back to script on line 6"));
    EXPECT_TRUE(trace.contains("Playing " + QString::fromStdString((game() / "dlg" / "v10_f.mp3").string())));
    EXPECT_TRUE(ReadWholeFile(gui_folder() / "SCRLog.log").find("play sound 4 (action 16)") !=
                std::string::npos);
    Screenshot(&desktop.program().variables(), "demo-variables.png");
    Screenshot(&desktop.program().command_tracer(), "demo-tracer.png");
    Screenshot(&desktop.program().script_debugger(), "demo-script.png");
    desktop.Trigger("Quit1");
    // Closing cleaned up the speech copies beside the dialogue.
    EXPECT_FALSE(fs::exists(game() / "dlg" / "v47_m.mp3"));
  }
  const std::string window = ReadWholeFile(gui_folder() / "dialog_transcript.txt");
  EXPECT_TRUE(EveryLineEndsInCrLf(window));
  EXPECT_EQ(Unix(window), expected);
  EXPECT_EQ(PlayInTerminal(kMaud), window);
}

TEST_F(DemoTest, corvinIsPlayedAlikeInTheWindowAndInTheTerminal) {
  const std::string expected = ReadWholeFile(kTranscripts / kCorvin.transcript);
  {
    Desktop desktop(gui_folder());
    desktop.LoadDialogue(game() / "dlg" / kCorvin.dialogue);
    desktop.LoadCharacter(kCorvin.character);
    desktop.Play(kCorvin.choices);
    // Hollis is handy enough to mend the kettle: each look at the option
    // shows the skill test's box.
    EXPECT_EQ(desktop.ui().messages(), (std::vector<std::string>{"SKILL!", "SKILL!"}));
    EXPECT_EQ(desktop.session().engine().vars().WorldVarGet("Local 2"), "5");  // Repair, copied by the script
  }
  EXPECT_EQ(Unix(ReadWholeFile(gui_folder() / "dialog_transcript.txt")), expected);
  EXPECT_EQ(Unix(PlayInTerminal(kCorvin)), expected);
  EXPECT_EQ(cli_boxes_, "SKILL!\nSKILL!\n");
}

TEST_F(DemoTest, corvinOutOfTheModuleArchiveIsPlayedAsFromHisFiles) {
  Desktop desktop(gui_folder());
  desktop.ui().QueueFile((game() / "modules" / "sallow_canal.dat").string());
  desktop.ui().QueueListChoice({true, 0});  // the archive holds one dialogue
  desktop.Trigger("ReadDLGfromaDATFile1");
  EXPECT_EQ(desktop.program().main_window().windowTitle(),
            "Quorrin - [sallow_canal.dat\\00482Corvin_the_Tinker.dlg]");
  EXPECT_TRUE(fs::exists(game() / "modules" / "00482Corvin_the_Tinker.scr"));
  desktop.LoadCharacter(kCorvin.character);
  desktop.Play(kCorvin.choices, "demo-archive.png", 0);
  EXPECT_EQ(Unix(desktop.Transcript()), ReadWholeFile(kTranscripts / kCorvin.transcript));
  desktop.Trigger("Quit1");
  // Closing removed what was taken out of the archive.
  EXPECT_FALSE(fs::exists(game() / "modules" / "00482Corvin_the_Tinker.scr"));
  EXPECT_FALSE(fs::exists(game() / "modules" / "globalflags.mes"));
}

// SDL's disk driver writes what the device plays: signed 16-bit stereo
// frames at 44100 Hz.
std::size_t LoudFrames(const std::string& pcm) {
  std::size_t loud = 0;
  for (std::size_t frame = 0; frame + 4 <= pcm.size(); frame += 4) {
    std::int16_t left = 0;
    std::memcpy(&left, pcm.data() + frame, 2);
    if (std::abs(left) >= 1500) ++loud;
  }
  return loud;
}

TEST_F(DemoTest, maudSpeaksThroughTheSoundOutput) {
  const fs::path pcm = folder_.path() / "speech.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", pcm.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "10", 1);  // faster than real time
  Desktop desktop(gui_folder(), std::make_unique<SdlSpeechPlayer>());
  SpeechAudio& audio = desktop.session().audio();
  ASSERT_TRUE(audio.sound_on()) << "SDL2_mixer could not be loaded (Debian: libsdl2-mixer-2.0-0)";
  desktop.LoadDialogue(game() / "dlg" / kMaud.dialogue);
  desktop.LoadCharacter(kMaud.character);
  desktop.Play(kMaud.choices);
  EXPECT_EQ(desktop.ui().messages(), std::vector<std::string>{});
  // The last line's speech plays to its end.
  ASSERT_NE(audio.speech_sample(), 0u);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (audio.player().IsPlaying(audio.speech_sample()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(audio.player().IsPlaying(audio.speech_sample()));
  desktop.Trigger("Quit1");
  // Spoken words, not silence: at least a second of loud frames.
  EXPECT_GT(LoudFrames(ReadWholeFile(pcm)), 44100u);
}

}  // namespace
}  // namespace quorrin
