#pragma once
// The speech player over SDL2 and SDL2_mixer, bound at run time.
//
// Nothing of SDL is linked into the program: BindLibrary opens the mixer
// library with the dynamic loader and resolves every entry point it needs by
// name (kSpeechEntryPoints). The SDL entry points are resolved through the
// mixer library too, so they come from the libSDL2 that the mixer itself was
// built against. Where the library is missing the program runs without sound.
//
// Once bound, the library stays loaded until the process ends: its audio
// thread may outlive any one player, and unloading SDL under it would crash.
// A library that lacks an entry point is unloaded at once, having run nothing.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "audio/sdl_mixer_api.h"
#include "audio/speech_player.h"
#include "platform/dynamic_library.h"

namespace quorrin {

// The system's mixer library. Start-up binds it with an empty folder, so the
// dynamic loader's search finds it: on Linux ld.so.cache and LD_LIBRARY_PATH,
// and the program and working folders are not searched; on Windows the
// program's own folder, the system folders and PATH, never the current
// folder. So no library put beside a dialogue or in the folder Quorrin is
// started in runs inside it.
#ifdef _WIN32
inline constexpr const char* kSpeechLibraryFileName = "SDL2_mixer.dll";
#else
inline constexpr const char* kSpeechLibraryFileName = "libSDL2_mixer-2.0.so.0";
#endif

// The entry points BindLibrary resolves; a library lacking any one of
// them counts as missing.
inline constexpr std::array kSpeechEntryPoints = {
#define QUORRIN_ENTRY_POINT_NAME(name, result, parameters) #name,
    QUORRIN_SPEECH_ENTRY_POINTS(QUORRIN_ENTRY_POINT_NAME)
#undef QUORRIN_ENTRY_POINT_NAME
};

class SdlSpeechPlayer final : public SpeechPlayer {
 public:
  SdlSpeechPlayer() = default;
  ~SdlSpeechPlayer() override;
  SdlSpeechPlayer(const SdlSpeechPlayer&) = delete;
  SdlSpeechPlayer& operator=(const SdlSpeechPlayer&) = delete;

  // `folder` empty: `file_name` is looked up by the dynamic loader and must
  // be a bare library name or an absolute path. Otherwise the file
  // `folder`/`file_name` is loaded, and nothing else.
  bool BindLibrary(const std::filesystem::path& folder, const std::string& file_name) override;
  bool library_loaded() const override { return library_.is_open(); }
  // The file that was bound, as given to the dynamic loader.
  const std::string& library_path() const { return library_path_; }

  bool StartOutput() override;
  void StopOutput() override;
  SampleHandle LoadSample(const std::filesystem::path& file) override;
  bool IsPlaying(SampleHandle sample) override;
  bool StopSample(SampleHandle sample) override;
  bool PlaySample(SampleHandle sample) override;
  bool FreeSample(SampleHandle sample) override;
  std::string LastError() const override { return last_error_; }

 private:
  struct Sample {
    Mix_Chunk* chunk = nullptr;
    int channel = -1;  // the mixer channel of its last playback
  };

  Sample* Find(SampleHandle sample);
  bool Sounding(const Sample& sample) const;
  void Fail(std::string_view what);
  void NotRunning();

  DynamicLibrary library_;
  std::string library_path_;
  sdl::MixerApi api_;
  bool output_open_ = false;
  std::map<SampleHandle, Sample> samples_;
  SampleHandle next_handle_ = 1;
  std::string last_error_;
  std::string start_error_;  // why output last failed to start
};

}  // namespace quorrin
