#include <gtest/gtest.h>

#include <cstdlib>

#include "cli/cli_runner.h"

namespace quorrin {
namespace {

using testing::CliRun;
using testing::RunCliWith;

const std::string kFakes = QUORRIN_AUDIO_FAKES_DIR;
const std::string kSpeech = std::string(QUORRIN_AUDIO_FIXTURES_DIR) + "/ferry.mp3";

TEST(AudioCommandTest, playsASampleToTheEndThroughTheSystemLibrary) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  CliRun run = RunCliWith({"audio", "play", kSpeech});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Playing " + kSpeech + " through libSDL2_mixer-2.0.so.0\n");
  EXPECT_EQ(run.err, "");
}

TEST(AudioCommandTest, saysWhyNothingCanBeHeard) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"audio", "play", kSpeech, "--library", kFakes + "/fake_mixer_without_Mix_Playing.so"},
       "quorrin-cli: sound is off: " + kFakes +
           "/fake_mixer_without_Mix_Playing.so lacks the entry point Mix_Playing\n"},
      {{"audio", "play", kSpeech, "--library", "libno-such-mixer.so.0"},
       "quorrin-cli: sound is off: libno-such-mixer.so.0"},
      {{"audio", "play", kFakes + "/v99999_m.mp3"}, "quorrin-cli: cannot open " + kFakes + "/v99999_m.mp3"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.args.back());
    CliRun run = RunCliWith(test.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(test.error, 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace quorrin
