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
#include "demo_fixture.h"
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

using testing::CharacterRow;
using testing::DemoTest;
using testing::EveryLineEndsInCrLf;
using testing::kCorvin;
using testing::kMaud;
using testing::kSeed;
using testing::kTranscripts;
using testing::Unix;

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
