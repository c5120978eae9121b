#include "audio/sdl_speech_player.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "system_mixer.h"

namespace quorrin {
namespace {

const std::filesystem::path kFakes = QUORRIN_AUDIO_FAKES_DIR;
const std::filesystem::path kSpeech = std::filesystem::path(QUORRIN_AUDIO_FIXTURES_DIR) / "ferry.mp3";

#ifdef _WIN32
void* OpenLibrary(const std::filesystem::path& file) {
  return reinterpret_cast<void*>(LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}
void* EntryPoint(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }
std::string LoadError() { return "error " + std::to_string(GetLastError()); }
bool StillMapped(const std::filesystem::path& library) {
  return GetModuleHandleW(library.c_str()) != nullptr;
}
#else
void* OpenLibrary(const std::filesystem::path& file) { return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* EntryPoint(void* library, const char* name) { return dlsym(library, name); }
void CloseLibrary(void* library) { dlclose(library); }
std::string LoadError() { return dlerror(); }
bool StillMapped(const std::filesystem::path& library) {
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}
#endif

// The test's own reference to a fake mixer library: it keeps the library
// mapped, so its call log can be read whatever the player does with it.
class FakeMixer {
 public:
  explicit FakeMixer(const std::string& file_name)
      : handle_(OpenLibrary(kFakes / file_name)) {
    if (handle_ == nullptr) throw std::runtime_error(LoadError());
    log_ = reinterpret_cast<const char* (*)()>(EntryPoint(handle_, "fake_mixer_log"));
    reinterpret_cast<void (*)()>(EntryPoint(handle_, "fake_mixer_reset"))();
  }
  ~FakeMixer() { CloseLibrary(handle_); }
  FakeMixer(const FakeMixer&) = delete;
  FakeMixer& operator=(const FakeMixer&) = delete;
  std::string Log() const { return log_(); }

 private:
  void* handle_;
  const char* (*log_)() = nullptr;
};

TEST(SdlSpeechPlayerTest, countsALibraryLackingAnyOneEntryPointAsMissingAndUnloadsIt) {
  for (const char* entry_point : kSpeechEntryPoints) {
    SCOPED_TRACE(entry_point);
    std::string file_name = std::string("fake_mixer_without_") + entry_point + ".so";
    ASSERT_TRUE(std::filesystem::exists(kFakes / file_name))
        << "tests/audio/CMakeLists.txt builds no fake lacking " << entry_point;
    SdlSpeechPlayer player;
    EXPECT_FALSE(player.BindLibrary(kFakes, file_name));
    EXPECT_FALSE(player.library_loaded());
    EXPECT_NE(player.LastError().find(std::string("lacks the entry point ") + entry_point), std::string::npos)
        << player.LastError();
    EXPECT_FALSE(StillMapped(kFakes / file_name));
    // Unbound: every call answers silently and reaches no library.
    EXPECT_FALSE(player.StartOutput());
    EXPECT_EQ(player.LoadSample(kSpeech), 0u);
    EXPECT_FALSE(player.PlaySample(1));
    EXPECT_FALSE(player.IsPlaying(1));
    player.StopOutput();
  }
}

TEST(SdlSpeechPlayerTest, reportsLibrariesItCannotOrMustNotLoad) {
  struct Case {
    std::filesystem::path folder;
    std::string file_name;
    std::string error;
  } cases[] = {
      {kFakes, "no_such_mixer.so", "no_such_mixer.so"},
      {"", "no_such_mixer.so", "no_such_mixer.so"},
      // Only the loader's own search or an absolute path: never a name that
      // the process's current folder would complete.
      {"", "fakes/fake_mixer.so", "not a library name"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.file_name);
    SdlSpeechPlayer player;
    EXPECT_FALSE(player.BindLibrary(test.folder, test.file_name));
    EXPECT_FALSE(player.library_loaded());
    EXPECT_NE(player.LastError().find(test.error), std::string::npos) << player.LastError();
  }
}

TEST(SdlSpeechPlayerTest, drivesTheMixerWithOnePlaybackPerSampleAtTheDefaultDevice) {
  FakeMixer fake("fake_mixer.so");
  {
    SdlSpeechPlayer player;
    ASSERT_TRUE(player.BindLibrary(kFakes, "fake_mixer.so")) << player.LastError();
    // Bound once: a second call loads nothing, wherever it points.
    EXPECT_TRUE(player.BindLibrary("/nowhere", "no_such_mixer.so"));
    EXPECT_EQ(player.library_path(), (kFakes / "fake_mixer.so").string());

    ASSERT_TRUE(player.StartOutput());
    SampleHandle first = player.LoadSample("/speech/v1_m.mp3");
    SampleHandle second = player.LoadSample("/speech/v2_m.mp3");
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_TRUE(player.PlaySample(first));
    EXPECT_TRUE(player.PlaySample(second));
    EXPECT_TRUE(player.IsPlaying(first));
    EXPECT_TRUE(player.PlaySample(first));  // takes over its own playback
    EXPECT_TRUE(player.StopSample(second));
    EXPECT_FALSE(player.IsPlaying(second));
    EXPECT_TRUE(player.StopSample(second));  // not playing: nothing to halt
    EXPECT_TRUE(player.PlaySample(second));
    EXPECT_TRUE(player.FreeSample(first));
    EXPECT_FALSE(player.FreeSample(first));
    player.StopOutput();
    // Output stopped: nothing loads or plays, and the mixer is not asked.
    EXPECT_EQ(player.LoadSample("/speech/v3_m.mp3"), 0u);
    EXPECT_FALSE(player.PlaySample(second));
    EXPECT_NE(player.LastError().find("not running"), std::string::npos);

    EXPECT_EQ(fake.Log(),
              "SDL_InitSubSystem 16\n"
              "Mix_Init 8\n"
              "Mix_OpenAudioDevice 44100 0x8010 2 2048 default 0\n"
              "SDL_RWFromFile rb\n"
              "Mix_LoadWAV_RW /speech/v1_m.mp3 1 -> chunk1\n"
              "SDL_RWFromFile rb\n"
              "Mix_LoadWAV_RW /speech/v2_m.mp3 1 -> chunk2\n"
              "Mix_PlayChannelTimed -1 chunk1 0 -1 -> 0\n"
              "Mix_PlayChannelTimed -1 chunk2 0 -1 -> 1\n"
              "Mix_PlayChannelTimed 0 chunk1 0 -1 -> 0\n"
              "Mix_HaltChannel 1\n"
              "Mix_PlayChannelTimed -1 chunk2 0 -1 -> 1\n"
              "Mix_FreeChunk chunk1\n"
              "Mix_HaltChannel -1\n"
              "Mix_CloseAudio\n"
              "SDL_QuitSubSystem 16\n");
  }
  // The player's end frees what it still holds.
  EXPECT_NE(fake.Log().find("Mix_FreeChunk chunk2\n"), std::string::npos);
}

// The real libraries, through SDL's drivers that need no sound card.
class SystemMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto missing = quorrin::testing::SystemMixerMissing()) GTEST_SKIP() << *missing;
  }

  // Sets an environment variable of SDL's for the rest of the test.
  void SetSdl(const char* name, const std::string& value) {
    sdl_environment_.push_back(std::make_unique<quorrin::testing::ScopedEnv>(name, value));
  }

  void StartOutput() {
    ASSERT_TRUE(player_.BindLibrary({}, kSpeechLibraryFileName))
        << player_.LastError() << " (the Debian package libsdl2-mixer-2.0-0 provides it)";
    ASSERT_TRUE(player_.StartOutput()) << player_.LastError();
  }

  quorrin::testing::SystemMixerAllocations allocations_;
  std::vector<std::unique_ptr<quorrin::testing::ScopedEnv>> sdl_environment_;
  SdlSpeechPlayer player_;
};

TEST_F(SystemMixerTest, loadsPlaysStopsReplaysAndFreesASpeechSample) {
  SetSdl("SDL_AUDIODRIVER", "dummy");
  StartOutput();
  SampleHandle sample = player_.LoadSample(kSpeech);
  ASSERT_NE(sample, 0u) << player_.LastError();
  EXPECT_FALSE(player_.IsPlaying(sample));

  ASSERT_TRUE(player_.PlaySample(sample)) << player_.LastError();
  EXPECT_TRUE(player_.IsPlaying(sample));
  EXPECT_TRUE(player_.StopSample(sample));
  EXPECT_FALSE(player_.IsPlaying(sample));

  ASSERT_TRUE(player_.PlaySample(sample));
  EXPECT_TRUE(player_.IsPlaying(sample));
  EXPECT_TRUE(player_.PlaySample(sample));  // again while sounding: still one playback
  EXPECT_TRUE(player_.IsPlaying(sample));

  // Freed while sounding: gone, and nothing of it plays again.
  EXPECT_TRUE(player_.FreeSample(sample));
  EXPECT_FALSE(player_.IsPlaying(sample));
  EXPECT_FALSE(player_.PlaySample(sample));
  EXPECT_FALSE(player_.FreeSample(sample));
  player_.StopOutput();
}

TEST_F(SystemMixerTest, answersZeroForSamplesItCannotLoad) {
  SetSdl("SDL_AUDIODRIVER", "dummy");
  quorrin::testing::TempFolder folder;
  ASSERT_TRUE(player_.BindLibrary({}, kSpeechLibraryFileName)) << player_.LastError();
  EXPECT_EQ(player_.LoadSample(kSpeech), 0u) << "loaded before output was started";
  EXPECT_NE(player_.LastError().find("not running"), std::string::npos);

  StartOutput();
  struct Case {
    const char* name;
    std::filesystem::path file;
  } cases[] = {
      {"missing file", folder.path() / "v00001_m.mp3"},
      {"not sound", folder.Write("v00002_m.mp3", "Sound is made of air, not of text.\r\n")},
      {"empty file", folder.Write("v00003_m.mp3", "")},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(player_.LoadSample(test.file), 0u);
    EXPECT_NE(player_.LastError().find(test.file.string()), std::string::npos) << player_.LastError();
  }
  player_.StopOutput();
}

// The disk driver writes what the device plays into a file, a little faster
// than real time. The playback must end by itself before the driver has
// written three times the sample's 1.6 s: what was written, not a clock,
// decides how long to wait.
TEST_F(SystemMixerTest, playsSpeechToItsEndAudiblyThroughTheDiskDriver) {
  quorrin::testing::TempFolder folder;
  const std::filesystem::path pcm = folder.path() / "output.raw";
  SetSdl("SDL_AUDIODRIVER", "disk");
  SetSdl("SDL_DISKAUDIOFILE", pcm.string());
  SetSdl("SDL_DISKAUDIODELAY", "10");
  StartOutput();
  SampleHandle sample = player_.LoadSample(kSpeech);
  ASSERT_NE(sample, 0u) << player_.LastError();
  ASSERT_TRUE(player_.PlaySample(sample));
  constexpr std::uintmax_t kFrameBytes = 4;
  constexpr std::uintmax_t kSampleFrames = 70560;  // 1.6 s at 44100 Hz
  std::uintmax_t written = 0;
  while (player_.IsPlaying(sample) && written <= 3 * kSampleFrames * kFrameBytes) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::error_code not_yet;
    const std::uintmax_t size = std::filesystem::file_size(pcm, not_yet);
    if (!not_yet) written = size;
  }
  EXPECT_FALSE(player_.IsPlaying(sample)) << "still sounding after " << written / kFrameBytes << " frames";
  player_.StopOutput();

  // The driver writes what the device plays: signed 16-bit stereo frames at
  // 44100 Hz in this machine's byte order.
  std::string bytes = ReadWholeFile(pcm);
  std::size_t frames = bytes.size() / kFrameBytes;
  ASSERT_GT(frames, 44100u) << "less than a second of output";
  constexpr int kLoud = 1500;
  std::size_t first_loud = frames;
  std::size_t last_loud = 0;
  std::size_t loud_frames = 0;
  for (std::size_t frame = 0; frame < frames; ++frame) {
    std::int16_t left = 0;
    std::memcpy(&left, bytes.data() + frame * kFrameBytes, 2);
    if (std::abs(left) < kLoud) continue;
    ++loud_frames;
    if (first_loud == frames) first_loud = frame;
    last_loud = frame;
  }
  ASSERT_GT(loud_frames, 4410u) << "the output holds (almost) nothing but silence";
  // The words span about 1.25 s of the 1.6 s sample; at a wrong rate they
  // would take half or twice that.
  double spoken_seconds = static_cast<double>(last_loud - first_loud) / 44100.0;
  EXPECT_GT(spoken_seconds, 1.0);
  EXPECT_LT(spoken_seconds, 1.5);
}

}  // namespace
}  // namespace quorrin
