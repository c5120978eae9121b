/*
 * Runs the audio play command and checks its exit status, its output and its error text together.
 * The dummy SDL driver is set before each run, so no sound card is needed. Two tests go through
 * the system's mixer library and skip themselves where it is missing; the last one names libraries
 * that cannot serve, so it needs no such check.
 */
#include <gtest/gtest.h>

#include "cli/cli_runner.h"
#include "support/scoped_env.h"
#include "system_mixer.h"

namespace quorrin {
namespace {

using testing::CliRun;
using testing::RunCliWith;
using testing::ScopedEnv;

const std::string kFakes = QUORRIN_AUDIO_FAKES_DIR;
const std::string kSpeech = std::string(QUORRIN_AUDIO_FIXTURES_DIR) + "/ferry.mp3";

TEST(AudioCommandTest, playsASampleToTheEndThroughTheSystemLibrary) {
  testing::SystemMixerAllocations allocations;
  if (auto missing = testing::SystemMixerMissing()) GTEST_SKIP() << *missing;
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  CliRun run = RunCliWith({"audio", "play", kSpeech});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Playing " + kSpeech + " through libSDL2_mixer-2.0.so.0\n");
  EXPECT_EQ(run.err, "");
}

TEST(AudioCommandTest, namesASampleThatCannotBeOpened) {
  testing::SystemMixerAllocations allocations;
  if (auto missing = testing::SystemMixerMissing()) GTEST_SKIP() << *missing;
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  CliRun run = RunCliWith({"audio", "play", kFakes + "/v99999_m.mp3"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix test
  // and leaves open what follows the file name.
  EXPECT_EQ(run.err.rfind("quorrin-cli: cannot open " + kFakes + "/v99999_m.mp3", 0), 0u) << run.err;
}

TEST(AudioCommandTest, saysWhySoundIsOffWithoutAUsableLibrary) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  // How the library is named in the reason is the system's loader's own
  // wording (Windows gives the full path of a library it found).
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {{"audio", "play", kSpeech, "--library", kFakes + "/fake_mixer_without_Mix_Playing.so"},
       "fake_mixer_without_Mix_Playing.so lacks the entry point Mix_Playing\n"},
      {{"audio", "play", kSpeech, "--library", "libno-such-mixer.so.0"}, "libno-such-mixer.so.0"},
  };
  const std::string off = "quorrin-cli: sound is off: ";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.args.back());
    CliRun run = RunCliWith(test.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(off, 0), 0u) << run.err;
    // The search begins behind the prefix, so the reason must stand in the rest of the message.
    EXPECT_NE(run.err.find(test.reason, off.size()), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace quorrin
