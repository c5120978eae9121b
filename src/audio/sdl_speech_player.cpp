#include "audio/sdl_speech_player.h"

#include <bit>
#include <cstdlib>
#include <utility>

#include "platform/dynamic_library.h"
#include "platform/files.h"

namespace quorrin {

namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kChunkFrames = 2048;
constexpr int kExtraMixerChannels = 8;
constexpr std::uint16_t kNativeS16 =
    std::endian::native == std::endian::little ? sdl::kAudioS16Lsb : sdl::kAudioS16Msb;

template <typename Function>
bool Bind(const DynamicLibrary& library, const char* name, Function& slot) {
  slot = reinterpret_cast<Function>(library.Symbol(name));
  return slot != nullptr;
}

}  // namespace

SdlSpeechPlayer::~SdlSpeechPlayer() {
  if (!library_loaded()) return;
  for (auto& [handle, sample] : samples_) api_.Mix_FreeChunk(sample.chunk);
  samples_.clear();
  StopOutput();
}

bool SdlSpeechPlayer::BindLibrary(const std::filesystem::path& folder, const std::string& file_name) {
  if (library_loaded()) return true;
  std::filesystem::path path = folder.empty() ? PathFromText(file_name) : folder / PathFromText(file_name);
  // A relative path would make the dynamic loader read it from the process's
  // current folder, which is not ours to depend on.
  if (folder.empty() && path.has_parent_path() && !path.is_absolute()) {
    last_error_ = "not a library name or absolute path: " + file_name;
    return false;
  }
  DynamicLibrary library;
  if (!library.Open(path)) {
    last_error_ = library.error();
    return false;
  }
  sdl::MixerApi api;
  const char* missing = nullptr;
#define QUORRIN_BIND_ENTRY_POINT(name, result, parameters) \
  if (missing == nullptr && !Bind(library, #name, api.name)) missing = #name;
  QUORRIN_SPEECH_ENTRY_POINTS(QUORRIN_BIND_ENTRY_POINT)
#undef QUORRIN_BIND_ENTRY_POINT
  if (missing != nullptr) {
    library.Close();
    last_error_ = PathText(path) + " lacks the entry point " + missing;
    return false;
  }
  library.KeepLoaded();  // see the header: SDL's audio thread may outlive us
  library_ = std::move(library);
  library_path_ = PathText(path);
  api_ = api;
  return true;
}

bool SdlSpeechPlayer::StartOutput() {
  if (!library_loaded()) return false;
  if (output_open_) return true;
  start_error_.clear();
  // SDL would otherwise take over SIGINT and SIGTERM, and the program would
  // no longer end on Ctrl-C or kill. A value the user set stays.
#ifndef _WIN32
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
#endif
  if (api_.SDL_InitSubSystem(sdl::kInitAudio) != 0) {
    Fail("cannot start SDL audio");
    start_error_ = last_error_;
    return false;
  }
  // Where the mixer keeps its MP3 decoder in a plug-in this loads it; a
  // mixer without one still plays WAV, and loading an MP3 then says why not.
  api_.Mix_Init(sdl::kMixInitMp3);
  // No format changes allowed: SDL converts to whatever the device takes, so
  // the mix always runs at 44100 Hz whatever the hardware.
  if (api_.Mix_OpenAudioDevice(kFrequency, kNativeS16, kOutputChannels, kChunkFrames, nullptr, 0) != 0) {
    Fail("cannot open the default audio device");
    start_error_ = last_error_;
    api_.SDL_QuitSubSystem(sdl::kInitAudio);
    return false;
  }
  output_open_ = true;
  return true;
}

void SdlSpeechPlayer::StopOutput() {
  if (!output_open_) return;
  api_.Mix_HaltChannel(-1);
  api_.Mix_CloseAudio();
  api_.SDL_QuitSubSystem(sdl::kInitAudio);
  output_open_ = false;
}

SampleHandle SdlSpeechPlayer::LoadSample(const std::filesystem::path& file) {
  if (!output_open_) {
    NotRunning();
    return 0;
  }
  SDL_RWops* source = api_.SDL_RWFromFile(PathText(file).c_str(), "rb");  // SDL takes UTF-8
  if (source == nullptr) {
    Fail("cannot open " + PathText(file));
    return 0;
  }
  Mix_Chunk* chunk = api_.Mix_LoadWAV_RW(source, 1);  // 1: the mixer closes the source
  if (chunk == nullptr) {
    Fail("cannot decode " + PathText(file));
    return 0;
  }
  // Handles are not reused while in use, and 0 is never one.
  while (next_handle_ == 0 || samples_.contains(next_handle_)) ++next_handle_;
  SampleHandle handle = next_handle_++;
  samples_[handle] = Sample{chunk, -1};
  return handle;
}

SdlSpeechPlayer::Sample* SdlSpeechPlayer::Find(SampleHandle sample) {
  auto found = samples_.find(sample);
  if (found == samples_.end()) {
    last_error_ = "no sample " + std::to_string(sample);
    return nullptr;
  }
  return &found->second;
}

// A mixer channel forgets nothing when its playback ends and may have been
// handed to another sample since, so both its state and its chunk count.
bool SdlSpeechPlayer::Sounding(const Sample& sample) const {
  return output_open_ && sample.channel >= 0 && api_.Mix_Playing(sample.channel) != 0 &&
         api_.Mix_GetChunk(sample.channel) == sample.chunk;
}

bool SdlSpeechPlayer::IsPlaying(SampleHandle sample) {
  const Sample* found = Find(sample);
  return found != nullptr && Sounding(*found);
}

bool SdlSpeechPlayer::StopSample(SampleHandle sample) {
  Sample* found = Find(sample);
  if (found == nullptr) return false;
  if (Sounding(*found)) api_.Mix_HaltChannel(found->channel);
  return true;
}

bool SdlSpeechPlayer::PlaySample(SampleHandle sample) {
  Sample* found = Find(sample);
  if (found == nullptr) return false;
  if (!output_open_) {
    NotRunning();
    return false;
  }
  // One playback per sample: a sample still sounding starts again on its own
  // channel, which takes that playback over.
  int channel = Sounding(*found) ? found->channel : -1;
  int started = api_.Mix_PlayChannelTimed(channel, found->chunk, 0, -1);
  if (started < 0 && channel < 0) {
    // Every channel is busy with other samples: make room rather than fail.
    api_.Mix_AllocateChannels(api_.Mix_AllocateChannels(-1) + kExtraMixerChannels);
    started = api_.Mix_PlayChannelTimed(-1, found->chunk, 0, -1);
  }
  if (started < 0) {
    Fail("cannot play sample " + std::to_string(sample));
    return false;
  }
  found->channel = started;
  return true;
}

bool SdlSpeechPlayer::FreeSample(SampleHandle sample) {
  Sample* found = Find(sample);
  if (found == nullptr) return false;
  api_.Mix_FreeChunk(found->chunk);  // halts every channel playing it
  samples_.erase(sample);
  return true;
}

void SdlSpeechPlayer::NotRunning() {
  if (!library_loaded()) {
    last_error_ = "no sound library";
  } else {
    last_error_ = "sound output is not running";
    if (!start_error_.empty()) last_error_ += " (" + start_error_ + ")";
  }
}

void SdlSpeechPlayer::Fail(std::string_view what) {
  last_error_ = std::string(what);
  const char* reason = api_.SDL_GetError();
  if (reason != nullptr && *reason != '\0') last_error_ += std::string(": ") + reason;
}

}  // namespace quorrin
