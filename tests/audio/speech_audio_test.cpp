/*
 * Checks SpeechAudio against a mocked player and a scripted UI, so no library is loaded and
 * nothing sounds. SpeechAudio owns the player, while the tests keep a plain pointer or reference
 * to it for setting expectations. The mock is strict, so a player call that a test has not
 * announced fails it; that is how the tests show that something is not done. The messages gathered
 * by the UI show which failures are reported and which stay silent.
 */
#include "audio/speech_audio.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/scripted_ui.h"

namespace quorrin {
namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::IsEmpty;
using ::testing::Return;
using ::testing::StrictMock;

class MockSpeechPlayer : public SpeechPlayer {
 public:
  MOCK_METHOD(bool, BindLibrary, (const std::filesystem::path&, const std::string&), (override));
  MOCK_METHOD(bool, library_loaded, (), (const, override));
  MOCK_METHOD(bool, StartOutput, (), (override));
  MOCK_METHOD(void, StopOutput, (), (override));
  MOCK_METHOD(SampleHandle, LoadSample, (const std::filesystem::path&), (override));
  MOCK_METHOD(bool, IsPlaying, (SampleHandle), (override));
  MOCK_METHOD(bool, StopSample, (SampleHandle), (override));
  MOCK_METHOD(bool, PlaySample, (SampleHandle), (override));
  MOCK_METHOD(bool, FreeSample, (SampleHandle), (override));
  MOCK_METHOD(std::string, LastError, (), (const, override));
};

// A SpeechAudio over a mock whose library is bound (or not) from the start.
struct Rig {
  explicit Rig(bool bound) {
    auto owned = std::make_unique<StrictMock<MockSpeechPlayer>>();
    player = owned.get();
    // Set before SpeechAudio exists, so the answer is ready however early it is asked for.
    EXPECT_CALL(*player, library_loaded()).WillRepeatedly(Return(bound));
    audio = std::make_unique<SpeechAudio>(ui, std::move(owned));
  }
  // Declared before audio, so it is destroyed after it: SpeechAudio goes on reporting to this
  // object after its construction.
  ScriptedUi ui;
  // Not owned: it points into the player held by audio and is valid only as long as that lives.
  StrictMock<MockSpeechPlayer>* player;
  std::unique_ptr<SpeechAudio> audio;
};

TEST(SpeechAudioTest, startsOutputOnceTheLibraryIsBoundAndReportsOnlyAFailedOutput) {
  struct Case {
    const char* name;
    bool library_found;
    bool output_starts;
    std::vector<std::string> messages;
  } cases[] = {
      {"library missing", false, false, {}},
      {"output fails", true, false, {"Unable to initialize sound output."}},
      {"output starts", true, true, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ScriptedUi ui;
    auto owned = std::make_unique<StrictMock<MockSpeechPlayer>>();
    auto& player = *owned;
    bool bound = false;
    // Captured by reference, so the answer turns from false to true once BindLibrary below has
    // succeeded.
    EXPECT_CALL(player, library_loaded()).WillRepeatedly([&bound] { return bound; });
    EXPECT_CALL(player, BindLibrary(std::filesystem::path(""), "libmixer.so")).WillOnce([&bound, &test] {
      return bound = test.library_found;
    });
    // With no library found there is no expectation, so an attempt to start output would fail the
    // test.
    if (test.library_found) EXPECT_CALL(player, StartOutput()).WillOnce(Return(test.output_starts));
    SpeechAudio audio(ui, std::move(owned));

    EXPECT_EQ(audio.StartSound("", "libmixer.so"), test.library_found);
    // Sound counts as on once the library is bound, even if output failed: the second case gives
    // true here along with its message.
    EXPECT_EQ(audio.sound_on(), test.library_found);
    EXPECT_EQ(ui.messages(), test.messages);
    if (test.library_found) {
      // Bound already: nothing is loaded or started again.
      EXPECT_TRUE(audio.StartSound("/elsewhere", "other.so"));
      // Expected exactly once, and also where output failed to start. Without a library, StopSound
      // must not reach the player.
      EXPECT_CALL(player, StopOutput());
    }
    audio.StopSound();
  }
}

TEST(SpeechAudioTest, makesNoPlayerCallAndShowsNothingWhileSoundIsOff) {
  Rig rig(false);  // StrictMock: any call but library_loaded fails the test
  rig.audio->LoadSpeechSample("/dlg/v12_m.mp3");
  EXPECT_EQ(rig.audio->speech_sample(), 0u);
  EXPECT_FALSE(rig.audio->PlaySpeechSample());
  rig.audio->StopSpeechSample();
  rig.audio->FreeSpeechSample();
  rig.audio->StopSound();
  EXPECT_THAT(rig.ui.messages(), IsEmpty());
}

TEST(SpeechAudioTest, stopsASoundingSampleBeforePlayingItAndReportsEachFailure) {
  struct Case {
    const char* name;
    bool playing;
    bool stops;
    bool plays;
    std::vector<std::string> messages;
  } cases[] = {
      {"silent, plays", false, true, true, {}},
      {"silent, play fails", false, true, false, {"Sound Playback failed!"}},
      {"sounding, stops, plays", true, true, true, {}},
      {"sounding, stop fails", true, false, true, {"Failed to stop previous sample."}},
      {"both fail", true, false, false, {"Failed to stop previous sample.", "Sound Playback failed!"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Rig rig(true);
    EXPECT_CALL(*rig.player, LoadSample(std::filesystem::path("/dlg/v12_m.mp3"))).WillOnce(Return(7));
    rig.audio->LoadSpeechSample("/dlg/v12_m.mp3");
    {
      // The three calls must come in this order, so a sample is never started before its earlier
      // playback was asked about and, if sounding, stopped.
      InSequence order;
      EXPECT_CALL(*rig.player, IsPlaying(7)).WillOnce(Return(test.playing));
      if (test.playing) EXPECT_CALL(*rig.player, StopSample(7)).WillOnce(Return(test.stops));
      // Expected in every case: a failed stop is reported but does not prevent the play. With stop
      // false and play true, the result is true with one message.
      EXPECT_CALL(*rig.player, PlaySample(7)).WillOnce(Return(test.plays));
    }
    EXPECT_EQ(rig.audio->PlaySpeechSample(), test.plays);
    EXPECT_EQ(rig.ui.messages(), test.messages);
    // Announced only now, so freeing the sample during the play above would have failed the test.
    EXPECT_CALL(*rig.player, FreeSample(7)).WillOnce(Return(true));
    rig.audio->FreeSpeechSample();
  }
}

TEST(SpeechAudioTest, keepsOneSpeechSampleFreeingTheOldOneWhenTheNextLoads) {
  Rig rig(true);
  {
    // The old sample goes before the next one loads: 3 is freed, then the second load gives 0.
    // Nothing is freed between that and the load giving 4, since 0 stands for no sample.
    InSequence order;
    EXPECT_CALL(*rig.player, LoadSample(std::filesystem::path("/dlg/v1_m.mp3"))).WillOnce(Return(3));
    EXPECT_CALL(*rig.player, FreeSample(3)).WillOnce(Return(true));
    EXPECT_CALL(*rig.player, LoadSample(std::filesystem::path("/dlg/v2_f.mp3"))).WillOnce(Return(0));
    EXPECT_CALL(*rig.player, LoadSample(std::filesystem::path("/dlg/v3_m.mp3"))).WillOnce(Return(4));
    EXPECT_CALL(*rig.player, FreeSample(4)).WillOnce(Return(false));  // result ignored
  }
  rig.audio->LoadSpeechSample("/dlg/v1_m.mp3");
  EXPECT_EQ(rig.audio->speech_sample(), 3u);
  rig.audio->LoadSpeechSample("/dlg/v2_f.mp3");  // fails: no sample, nothing to play
  EXPECT_EQ(rig.audio->speech_sample(), 0u);
  // With handle 0 the player is not even asked whether it is playing, and no message appears.
  EXPECT_FALSE(rig.audio->PlaySpeechSample());
  rig.audio->LoadSpeechSample("/dlg/v3_m.mp3");
  rig.audio->FreeSpeechSample();
  // The handle is dropped although the player refused to free it, so the next call finds nothing
  // to free.
  EXPECT_EQ(rig.audio->speech_sample(), 0u);
  rig.audio->FreeSpeechSample();  // none left: no call
  EXPECT_THAT(rig.ui.messages(), IsEmpty());
}

TEST(SpeechAudioTest, stopAudioStopsTheSampleQuietlyAndDoesNothingWithoutOne) {
  Rig rig(true);
  rig.audio->StopSpeechSample();  // no sample: no call
  EXPECT_CALL(*rig.player, LoadSample(_)).WillOnce(Return(9));
  rig.audio->LoadSpeechSample("/dlg/v5_m.mp3");
  // The stop is sent without asking IsPlaying first, and its failure shows no message, unlike a
  // failed stop inside PlaySpeechSample.
  EXPECT_CALL(*rig.player, StopSample(9)).WillOnce(Return(false));
  rig.audio->StopSpeechSample();
  EXPECT_THAT(rig.ui.messages(), IsEmpty());
}

TEST(SpeechAudioTest, withoutAPlayerSoundStaysOffSilently) {
  ScriptedUi ui;
  // Built without a player, so every call below has to cope with there being none, and StartSound
  // fails whatever library it is given.
  SpeechAudio audio(ui);
  EXPECT_FALSE(audio.StartSound("", "libSDL2_mixer-2.0.so.0"));
  EXPECT_FALSE(audio.sound_on());
  audio.LoadSpeechSample("/dlg/v1_m.mp3");
  EXPECT_EQ(audio.speech_sample(), 0u);
  EXPECT_FALSE(audio.PlaySpeechSample());
  EXPECT_THAT(ui.messages(), IsEmpty());
}

}  // namespace
}  // namespace quorrin
