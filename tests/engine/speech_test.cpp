/*
 * Walks dialogues with a player that records its calls, over a small speech archive, to check
 * which samples are extracted, played and removed. The fixture sets by hand the load state that a
 * session would derive from a dialogue's name, and makes dlg/ the working folder, where the
 * samples are extracted as files. Results show in three places: the files, the tracer's "Playing"
 * lines and the player's calls. Sound output is started beforehand and its calls are cleared, so
 * calls_ begins empty in each test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "archive/dat_writer.h"
#include "engine/engine_fixture.h"
#include "engine/recording_player.h"
#include "platform/files.h"
#include "support/file_size_limit.h"

namespace quorrin {
namespace {

class SpeechTest : public ::testing::Test {
 protected:
  SpeechTest() {
    DatWriter writer(f_.folder_.path() / "morvane.dat");
    writer.Add("sound\\speech\\01042\\v5_m.mp3", "male five", false);
    writer.Add("sound\\speech\\01042\\v5_f.mp3", "female five", true);
    writer.Add("sound\\speech\\01042\\v6_m.mp3", "male six", false);
    // Stored in capitals while speech_folder is in small letters, so the lookup has to ignore case
    // to find it.
    writer.Add("Sound\\Speech\\01042\\V7_M.MP3", "loud seven", false);
    writer.Finish();
    // The name is relative and the archive lies in the temporary folder itself, so this comes
    // before the working folder moves to dlg/.
    f_.dat_library_.ReadDirectory(f_.speech_archive_, "morvane.dat");
    std::filesystem::create_directories(f_.folder_.path() / "dlg");
    f_.env_.set_working_folder(f_.folder_.path() / "dlg");
    // With no script to name a first line, the walk begins at start_line, which each test sets
    // before BeginTest.
    engine_.load_state().no_script = true;
    engine_.load_state().has_speech = true;
    engine_.load_state().speech_folder = "sound\\speech\\01042";
    engine_.set_sound_enabled(true);
    f_.audio_.StartSound("", "any");
    // An EXPECT and not an ASSERT, since a fatal assertion returns a value-less return, which a
    // constructor does not allow in GoogleTest.
    EXPECT_EQ(calls_, (std::vector<std::string>{"bind any", "start output"}));
    calls_.clear();
  }

  // rfind with position 0 can match at the start of the line alone, so this is a prefix test and
  // does not search the whole line.
  std::vector<std::string> Playing() const {
    std::vector<std::string> lines;
    for (const auto& line : engine_.tracer().lines()) {
      if (line.rfind("Playing ", 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  // Line 1 speaks sample 6, its option leads to line 2, which speaks 5.
  void WriteSixThenFive() {
    f_.folder_.Write("dlg/voiced.dlg",
                     "{1}{Six.}{Six.}{}{6}{}{}"
                     "{101}{On.}{}{1}{}{2}{}"
                     "{2}{Five.}{Five.}{}{5}{}{}"
                     "{102}{On.}{}{1}{}{0}{}");
  }

  // The player writes into calls_ and engine_ refers into f_, so the three must stay in this
  // order: each is built from the one above it.
  std::vector<std::string> calls_;
  testing::EngineFixture f_{std::make_unique<testing::RecordingPlayer>(calls_)};
  DialogueEngine& engine_ = f_.engine_;
};

TEST_F(SpeechTest, eachVoicedLineExtractsItsSampleAndPlaysIt) {
  testing::EngineFixture& f = f_;
  DialogueEngine& engine = engine_;
  f.folder_.Write("dlg/voiced.dlg",
                  "{1}{Hi there.}{Hello there.}{}{5}{}{}"
                  "{101}{On.}{}{1}{}{2}{}"
                  "{2}{Six.}{Six, madam.}{}{6}{}{}"
                  "{102}{On.}{}{1}{}{3}{}"
                  "{3}{G:}{G:}{}{5}{}{}"
                  "{103}{On.}{}{1}{}{4}{}"
                  "{4}{Quiet.}{Quiet.}{}{}{}{}");
  f.dialogue_library_.LoadFile("voiced.dlg");
  engine.load_state().start_line = 1;
  engine.character().gender = 0;

  engine.BeginTest();  // female: the female sample of 5
  EXPECT_TRUE(std::filesystem::exists(f.folder_.path() / "dlg" / "v5_f.mp3"));
  engine.ChooseOption(0);  // female, but 6 has only a male sample
  EXPECT_FALSE(std::filesystem::exists(f.folder_.path() / "dlg" / "v5_f.mp3"));  // cleaned up
  EXPECT_TRUE(std::filesystem::exists(f.folder_.path() / "dlg" / "v6_m.mp3"));
  engine.ChooseOption(0);  // a generic greeting has no speech
  engine.ChooseOption(0);  // no speech number: the last sample plays again

  const auto folder = f.folder_.path() / "dlg";
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Playing " + PathText(folder / "v5_f.mp3"),
                                                 "Playing " + PathText(folder / "v6_m.mp3")}));
  EXPECT_EQ(calls_, (std::vector<std::string>{"load v5_f.mp3", "play 1", "load v6_m.mp3", "play 2", "play 2",
                                              "play 2"}));
  EXPECT_EQ(f.folder_.Read("dlg/v6_m.mp3"), "male six");
}

TEST_F(SpeechTest, aMaleCharacterHearsTheMaleSampleAndNothingLoadsWithSoundOff) {
  f_.folder_.Write("dlg/voiced.dlg", "{1}{Hi there.}{Hello there.}{}{5}{}{}");
  f_.dialogue_library_.LoadFile("voiced.dlg");
  engine_.load_state().start_line = 1;
  engine_.character().gender = 1;
  // Sound off silences the player alone: the sample is still extracted and traced, and the sample
  // handle stays 0 because nothing was loaded.
  engine_.set_sound_enabled(false);
  engine_.BeginTest();
  EXPECT_EQ(Playing(),
            std::vector<std::string>{"Playing " + (f_.folder_.path() / "dlg" / "v5_m.mp3").string()});
  EXPECT_EQ(f_.folder_.Read("dlg/v5_m.mp3"), "male five");
  EXPECT_EQ(f_.audio_.speech_sample(), 0u);
  EXPECT_EQ(calls_, std::vector<std::string>{});
}

TEST_F(SpeechTest, aSampleStoredInCapitalsIsLoadedUnderTheNameItWasWrittenWith) {
  f_.folder_.Write("dlg/voiced.dlg", "{1}{Loud.}{Loud.}{}{7}{}{}");
  f_.dialogue_library_.LoadFile("voiced.dlg");
  engine_.load_state().start_line = 1;
  engine_.BeginTest();
  // Where file names are case-sensitive, v7_m.mp3 would be another file, so the load must use the
  // spelling under which the copy was written.
  const std::filesystem::path written = f_.folder_.path() / "dlg" / "V7_M.MP3";
  EXPECT_EQ(f_.folder_.Read("dlg/V7_M.MP3"), "loud seven");
  EXPECT_EQ(Playing(), std::vector<std::string>{"Playing " + written.string()});
  EXPECT_EQ(calls_, (std::vector<std::string>{"load V7_M.MP3", "play 1"}));
}

TEST_F(SpeechTest, aFileOfTheWritersInTheSamplesPlaceSilencesTheLineButNeverStopsTheWalk) {
  WriteSixThenFive();
  f_.folder_.Write("dlg/v5_m.mp3", "the writer's own recording");
  f_.dialogue_library_.LoadFile("voiced.dlg");
  engine_.load_state().start_line = 1;
  engine_.BeginTest();
  engine_.ChooseOption(0);

  EXPECT_EQ(engine_.npc_line().text(), "Five.");
  EXPECT_EQ(engine_.options().lines(), std::vector<std::string>{"On."});
  EXPECT_TRUE(f_.ui_.messages().empty()) << f_.ui_.messages().front();
  EXPECT_EQ(f_.folder_.Read("dlg/v5_m.mp3"), "the writer's own recording");
  const auto& tracer = engine_.tracer().lines();
  const std::string note = "No speech for line 2: " + (f_.folder_.path() / "dlg" / "v5_m.mp3").string() +
                           " is in the way, a file this program did not extract; it was left as it is.";
  EXPECT_NE(std::find(tracer.begin(), tracer.end(), note), tracer.end());
  // Line six's sample is not heard again in place of five's.
  EXPECT_EQ(calls_, (std::vector<std::string>{"load v6_m.mp3", "play 1"}));
}

#ifndef _WIN32
// A full folder (here: a file size limit of 4 bytes, which every copy and
// the transcript pass): the walk goes on, silent and without a transcript,
// and each is said once.
TEST_F(SpeechTest, aFolderThatTakesNoMoreBytesNeverStopsTheWalk) {
  WriteSixThenFive();
  f_.dialogue_library_.LoadFile("voiced.dlg");
  engine_.load_state().start_line = 1;
  {
    // "male six" has 8 bytes and "male five" 9, so neither copy fits into 4. The limit ends with
    // this scope, before the checks run.
    testing::ScopedFileSizeLimit limit(4);
    engine_.BeginTest();
    engine_.ChooseOption(0);
  }
  EXPECT_EQ(engine_.npc_line().text(), "Five.");
  EXPECT_EQ(engine_.options().lines(), std::vector<std::string>{"On."});
  const std::vector<std::string> messages = f_.ui_.messages();
  // Fatal, because the next lines index into the list.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("The walk goes on without speech."), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find("The transcript stops here; the walk goes on without it."), std::string::npos)
      << messages[1];
  // Both lines leave a note in the tracer, while the message box about speech came once for the
  // whole walk.
  EXPECT_EQ(std::count_if(engine_.tracer().lines().begin(), engine_.tracer().lines().end(),
                          [](const std::string& line) { return line.rfind("No speech for line ", 0) == 0; }),
            2);
  EXPECT_TRUE(Playing().empty());
  // Nothing half-written is taken for a sample.
  EXPECT_FALSE(std::filesystem::exists(f_.folder_.path() / "dlg" / "v5_m.mp3"));
}
#endif

TEST_F(SpeechTest, theCopiesAreCleanedInTheFolderTheyWereExtractedTo) {
  f_.folder_.Write("dlg/voiced.dlg",
                   "{1}{Six.}{Six.}{}{6}{}{}"
                   "{101}{On.}{}{1}{}{2}{}"
                   "{2}{Five.}{Five.}{}{5}{}{}");
  f_.dialogue_library_.LoadFile("voiced.dlg");
  engine_.load_state().start_line = 1;
  engine_.BeginTest();
  // Fatal, because the copy's absence further down proves nothing unless it was here first.
  ASSERT_TRUE(std::filesystem::exists(f_.folder_.path() / "dlg" / "v6_m.mp3"));
  // A dialogue opened from an archive elsewhere makes another folder current.
  std::filesystem::create_directories(f_.folder_.path() / "modules");
  // The folder changes between extracting v6_m and removing it. Cleaning has to go by the place
  // where the copy was written, dlg/, while the next sample goes into the folder that is current
  // now.
  f_.env_.set_working_folder(f_.folder_.path() / "modules");
  engine_.ChooseOption(0);
  EXPECT_FALSE(std::filesystem::exists(f_.folder_.path() / "dlg" / "v6_m.mp3"));
  EXPECT_TRUE(std::filesystem::exists(f_.folder_.path() / "modules" / "v5_m.mp3"));
}

// Ticking "Display dialog line numbers" changes what is on screen and
// nothing else: the line's action, its sample, the tracer and the
// transcript are not repeated, and the options are not evaluated again.
TEST_F(SpeechTest, theLineNumberBoxRenumbersTheNodeWithoutPresentingItAgain) {
  f_.folder_.Write("dlg/voiced.dlg",
                   "{1}{Hello, @PCNAME@.}{Hello, @PCNAME@.}{}{5}{}{re 5}"
                   "{101}{Who are you?}{}{1}{}{2}{}"
                   "{102}{Bye, @PCNAME@.}{}{1}{}{0}{}"
                   "{2}{Six.}{Six.}{}{}{}{}");
  f_.dialogue_library_.LoadFile("voiced.dlg");
  engine_.load_state().start_line = 1;
  engine_.character().gender = 1;
  engine_.character().name = "Wren";
  engine_.BeginTest();
  // Taken after the line has been presented once. Any repeated presentation would make the tracer,
  // the calls or the transcript differ from these copies.
  const std::vector<std::string> tracer = engine_.tracer().lines();
  const std::vector<std::string> calls = calls_;
  const std::string transcript = f_.folder_.Read("dialog_transcript.txt");
  ASSERT_EQ(calls, (std::vector<std::string>{"load v5_m.mp3", "play 1"}));

  engine_.SetShowLineNumbers(true);
  EXPECT_EQ(engine_.npc_line().text(), "(1) Hello, Wren.");
  EXPECT_EQ(engine_.options().lines(), (std::vector<std::string>{"(101) Who are you?", "(102) Bye, Wren."}));
  engine_.SetShowLineNumbers(false);
  EXPECT_EQ(engine_.npc_line().text(), "Hello, Wren.");
  EXPECT_EQ(engine_.options().lines(), (std::vector<std::string>{"Who are you?", "Bye, Wren."}));

  EXPECT_EQ(engine_.character().reaction, 55);
  EXPECT_EQ(engine_.tracer().lines(), tracer);
  EXPECT_EQ(calls_, calls);
  EXPECT_EQ(f_.folder_.Read("dialog_transcript.txt"), transcript);

  // The walk goes on from the options on screen, numbered as shown.
  engine_.SetShowLineNumbers(true);
  engine_.ChooseOption(0);
  EXPECT_EQ(engine_.npc_line().text(), "(2) Six.");
  // The chosen option is recorded with the number it was shown with. Nothing stands before the
  // NPC's colon, because this test loads the dialogue directly and sets no npc_name.
  EXPECT_EQ(f_.folder_.Read("dialog_transcript.txt"),
            transcript + "Wren: (101) Who are you?\r\n: (2) Six.\r\n");
}

}  // namespace
}  // namespace quorrin
