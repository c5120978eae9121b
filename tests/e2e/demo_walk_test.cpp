// The demo module end to end. Each demo NPC is played to an end twice, with
// the character, seed and choices of the demo's recorded walk: in the desktop
// program (on Qt's offscreen platform, every window real, the dialogs
// answered by a ScriptedUi) and with `quorrin-cli play`. Both transcripts
// must be the one the walk recorded. The game folder is found through the
// registry file and speech comes out of the speech archive, as `./run` sets
// them up; one walk plays that speech through SDL's disk driver, when the
// system's SDL2_mixer is there (QUORRIN_REQUIRE_SOUND=1 makes its absence a
// failure).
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
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/window_helpers.h"

namespace quorrin {
namespace {

namespace fs = std::filesystem;
using testing::DoubleClickRow;
using testing::Rows;
using testing::Screenshot;

using testing::DemoTest;
using testing::DemoWalk;
using testing::EveryLineEndsInCrLf;
using testing::kCorvin;
using testing::kMaud;
using testing::Recorded;
using testing::RecordedWalk;
using testing::Unix;

// The dialogs answered from queues, except that a list can be answered by
// the caption of its row, as a user picks it.
class DesktopUi : public ScriptedUi {
 public:
  ListChoice ChooseFromList(const std::string& caption, const std::vector<std::string>& items) override {
    ListChoice answer = ScriptedUi::ChooseFromList(caption, items);
    if (!row_.empty()) {
      const auto found = std::find(items.begin(), items.end(), row_);
      EXPECT_NE(found, items.end()) << row_ << " is not listed";
      if (found != items.end()) answer = {true, static_cast<int>(found - items.begin())};
      row_.clear();
    }
    return answer;
  }
  // The next list is answered with its row `caption`.
  void PickRow(std::string caption) { row_ = std::move(caption); }

 private:
  std::string row_;
};

// The desktop program over the copy's "gui" program folder, its generic
// lines drawn as `play --seed` draws them.
class Desktop {
 public:
  Desktop(const fs::path& program_folder, std::uint32_t seed, std::unique_ptr<SpeechPlayer> player = nullptr)
      : session_(ui_, clock_, Setup(program_folder, std::move(player))), program_(session_, ui_) {
    program_.main_window().show();
    session_.env().random().Seed(seed);
  }

  void Trigger(const char* action) { program_.main_window().findChild<QAction*>(action)->trigger(); }

  void LoadDialogue(const fs::path& file) {
    ui_.QueueFile(file.string());
    Trigger("LoadDLGSCR1");
  }

  // "Edit Character", "Load Char" (the list offers the program folder's
  // character files by name), OK.
  void LoadCharacter(const std::string& file) {
    QTest::mouseClick(program_.main_window().edit_character(), Qt::LeftButton);
    ui_.PickRow(fs::path(file).stem().string());
    CharacterEditorWindow& editor = program_.character_window();
    QTest::mouseClick(editor.button("Load Char"), Qt::LeftButton);
    Screenshot(&editor, "demo-character.png");
    QTest::mouseClick(editor.button("OK"), Qt::LeftButton);
  }

  // Begins the test and double-clicks the walk's options, each the option
  // the walk recorded; the dialogue must come to its end with the last one.
  void Play(const DemoWalk& walk, const char* screenshot_after = nullptr, std::size_t at = 0) {
    const Recorded recorded = RecordedWalk(walk);
    MainWindow& window = program_.main_window();
    QTest::mouseClick(window.begin_test(), Qt::LeftButton);
    for (std::size_t i = 0; i < walk.choices.size(); ++i) {
      if (screenshot_after != nullptr && i == at) Screenshot(&window, screenshot_after);
      const int row = walk.choices[i] - 1;
      ASSERT_LT(row, window.options()->model()->rowCount())
          << "choice " << i + 1 << " of " << window.npc_line()->toPlainText().toStdString();
      EXPECT_EQ(session_.engine().listed_options()[static_cast<std::size_t>(row)].number,
                recorded.option_lines.at(i))
          << "choice " << i + 1;
      DoubleClickRow(window.options(), row);
    }
    EXPECT_EQ(window.options()->model()->rowCount(), 0);
    EXPECT_EQ(Rows(program_.command_tracer().list()->model()).last(), "dialogue stopped.");
  }

  std::string Transcript() const {
    return ReadWholeFile(session_.program_folder() / "dialog_transcript.txt");
  }

  DesktopUi& ui() { return ui_; }
  Session& session() { return session_; }
  Program& program() { return program_; }

 private:
  static SessionSetup Setup(const fs::path& program_folder, std::unique_ptr<SpeechPlayer> player) {
    SessionSetup setup;
    setup.program_folder = program_folder;
    setup.player = std::move(player);
    return setup;
  }

  DesktopUi ui_;
  FixedClock clock_{LocalTime{2026, 12, 16, 10, 0, 0}};
  Session session_;
  Program program_;
};

TEST_F(DemoTest, bothDialoguesLoadWithoutReports) {
  const fs::path maud = game() / "dlg" / RecordedWalk(kMaud).dialogue;
  const fs::path corvin = game() / "dlg" / RecordedWalk(kCorvin).dialogue;
  const auto run = testing::RunCliWith(
      {"--program-folder", cli_folder().string(), "check", maud.string(), corvin.string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, maud.string() + ": No errors.\n" + corvin.string() + ": No errors.\n");
}

TEST_F(DemoTest, maudIsPlayedAlikeInTheWindowAndInTheTerminal) {
  const Recorded maud = RecordedWalk(kMaud);
  {
    Desktop desktop(gui_folder(), maud.seed);
    desktop.LoadDialogue(game() / "dlg" / maud.dialogue);
    EXPECT_EQ(desktop.program().main_window().windowTitle(), "Quorrin - [01207Maud_the_Lockkeeper.dlg]");
    desktop.LoadCharacter(maud.character);
    desktop.Play(kMaud, "demo-main-window.png", 2);
    EXPECT_EQ(desktop.ui().messages(), std::vector<std::string>{});

    // What the walk did to the world, and how the windows show it.
    WorldVariables& vars = desktop.session().engine().vars();
    EXPECT_EQ(vars.GetOrWarn("Counter 0"), "1");           // the script counted the visit
    EXPECT_EQ(vars.GetOrWarn("Counter 1"), "8");           // the friend's toll
    EXPECT_EQ(vars.GetOrWarn("Global Variable 14"), "8");  // added to the takings by the script
    EXPECT_EQ(vars.GetOrWarn("Global Flag 21"), "1");
    EXPECT_EQ(vars.GetOrWarn("Quest 9"), "2");
    EXPECT_EQ(vars.GetOrWarn("Rumor 3"), "1");
    EXPECT_EQ(vars.GetOrWarn("Local flag 1"), "1");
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
    Screenshot(&desktop.program().script_execution_window(), "demo-script.png");
    desktop.Trigger("Quit1");
    // Closing cleaned up the speech copies beside the dialogue.
    EXPECT_FALSE(fs::exists(game() / "dlg" / "v47_m.mp3"));
  }
  const std::string window = ReadWholeFile(gui_folder() / "dialog_transcript.txt");
  EXPECT_TRUE(EveryLineEndsInCrLf(window));
  EXPECT_EQ(Unix(window), maud.transcript);
  EXPECT_EQ(PlayInTerminal(kMaud), window);
}

TEST_F(DemoTest, corvinIsPlayedAlikeInTheWindowAndInTheTerminal) {
  const Recorded corvin = RecordedWalk(kCorvin);
  {
    Desktop desktop(gui_folder(), corvin.seed);
    desktop.LoadDialogue(game() / "dlg" / corvin.dialogue);
    desktop.LoadCharacter(corvin.character);
    desktop.Play(kCorvin);
    // Hollis is handy enough to mend the kettle: each look at the option
    // shows the skill test's box.
    EXPECT_EQ(desktop.ui().messages(), (std::vector<std::string>{"SKILL!", "SKILL!"}));
    EXPECT_EQ(desktop.session().engine().vars().GetOrWarn("Local 2"), "5");  // Repair, copied by the script
  }
  EXPECT_EQ(Unix(ReadWholeFile(gui_folder() / "dialog_transcript.txt")), corvin.transcript);
  EXPECT_EQ(Unix(PlayInTerminal(kCorvin)), corvin.transcript);
  EXPECT_EQ(cli_boxes_, "SKILL!\nSKILL!\n");
}

TEST_F(DemoTest, corvinOutOfTheModuleArchiveIsPlayedAsFromHisFiles) {
  const Recorded corvin = RecordedWalk(kCorvin);
  Desktop desktop(gui_folder(), corvin.seed);
  desktop.ui().QueueFile((game() / "modules" / "sallow_canal.dat").string());
  desktop.ui().QueueListChoice({true, 0});  // the archive holds one dialogue
  desktop.Trigger("ReadDLGfromaDATFile1");
  EXPECT_EQ(desktop.program().main_window().windowTitle(),
            "Quorrin - [sallow_canal.dat\\00482Corvin_the_Tinker.dlg]");
  EXPECT_TRUE(fs::exists(game() / "modules" / "00482Corvin_the_Tinker.scr"));
  desktop.LoadCharacter(corvin.character);
  desktop.Play(kCorvin, "demo-archive.png", 0);
  EXPECT_EQ(Unix(desktop.Transcript()), corvin.transcript);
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
  const Recorded maud = RecordedWalk(kMaud);
  const fs::path pcm = folder_.path() / "speech.raw";
  testing::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  testing::ScopedEnv file("SDL_DISKAUDIOFILE", pcm.string());
  testing::ScopedEnv delay("SDL_DISKAUDIODELAY", "10");  // faster than real time
  Desktop desktop(gui_folder(), maud.seed, std::make_unique<SdlSpeechPlayer>());
  SpeechAudio& audio = desktop.session().audio();
  if (!audio.sound_on()) {
    const char* missing = "SDL2_mixer could not be loaded (Debian: libsdl2-mixer-2.0-0)";
    if (testing::GetEnv("QUORRIN_REQUIRE_SOUND") == "1") FAIL() << missing << ", and QUORRIN_REQUIRE_SOUND=1";
    GTEST_SKIP() << missing << "; QUORRIN_REQUIRE_SOUND=1 makes this a failure";
  }
  desktop.LoadDialogue(game() / "dlg" / maud.dialogue);
  desktop.LoadCharacter(maud.character);
  desktop.Play(kMaud);
  EXPECT_EQ(desktop.ui().messages(), std::vector<std::string>{});
  // The last line's speech plays: wait until a second of spoken words has
  // been written, or until the sample has stopped short of it.
  ASSERT_NE(audio.speech_sample(), 0u);
  while (LoudFrames(ReadWholeFile(pcm)) <= 44100 && audio.player().IsPlaying(audio.speech_sample())) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  desktop.Trigger("Quit1");
  // Spoken words, not silence: at least a second of loud frames.
  EXPECT_GT(LoudFrames(ReadWholeFile(pcm)), 44100u);
}

}  // namespace
}  // namespace quorrin
