// A stand-in for the SDL2_mixer library, built as a loadable module for the
// binding tests. It mixes nothing: it records every call on one log line and
// keeps just enough channel state to answer like a mixer whose playbacks never
// end by themselves. Built once complete and once without each entry point
// (FAKE_MIXER_OMIT_<name>), to show that a single missing one is noticed.
//
// Plain C inside: C++ library templates would give the module symbols that
// pin it in memory, and the tests check that a rejected module is unloaded.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

struct SDL_RWops {
  char file[256];
};
struct Mix_Chunk {
  int id;
};

namespace {

constexpr int kChannels = 8;
constexpr int kMaxChunks = 32;
char call_log[8192];
[[maybe_unused]] SDL_RWops open_file;
[[maybe_unused]] Mix_Chunk chunks[kMaxChunks];
int next_chunk_id = 1;
struct Channel {
  Mix_Chunk* chunk;
  bool playing;
};
Channel channels[kChannels];

__attribute__((format(printf, 1, 2))) void Log(const char* format, ...) {
  std::size_t used = std::strlen(call_log);
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(call_log + used, sizeof call_log - used, format, arguments);
  va_end(arguments);
}

int ChunkId(const Mix_Chunk* chunk) { return chunk == nullptr ? 0 : chunk->id; }

}  // namespace

extern "C" {

const char* fake_mixer_log() { return call_log; }
void fake_mixer_reset() {
  call_log[0] = '\0';
  next_chunk_id = 1;
  for (Channel& channel : channels) channel = Channel{nullptr, false};
}

#ifndef FAKE_MIXER_OMIT_SDL_InitSubSystem
int SDL_InitSubSystem(std::uint32_t flags) {
  Log("SDL_InitSubSystem %u\n", static_cast<unsigned>(flags));
  return 0;
}
#endif

#ifndef FAKE_MIXER_OMIT_SDL_QuitSubSystem
void SDL_QuitSubSystem(std::uint32_t flags) { Log("SDL_QuitSubSystem %u\n", static_cast<unsigned>(flags)); }
#endif

#ifndef FAKE_MIXER_OMIT_SDL_GetError
const char* SDL_GetError(void) { return "fake mixer error"; }
#endif

#ifndef FAKE_MIXER_OMIT_SDL_RWFromFile
SDL_RWops* SDL_RWFromFile(const char* file, const char* mode) {
  Log("SDL_RWFromFile %s\n", mode);
  std::snprintf(open_file.file, sizeof open_file.file, "%s", file);
  return &open_file;
}
#endif

#ifndef FAKE_MIXER_OMIT_Mix_Init
int Mix_Init(int flags) {
  Log("Mix_Init %d\n", flags);
  return flags;
}
#endif

#ifndef FAKE_MIXER_OMIT_Mix_OpenAudioDevice
int Mix_OpenAudioDevice(int frequency, std::uint16_t format, int channel_count, int chunksize,
                        const char* device, int allowed_changes) {
  Log("Mix_OpenAudioDevice %d 0x%04x %d %d %s %d\n", frequency, static_cast<unsigned>(format), channel_count,
      chunksize, device == nullptr ? "default" : device, allowed_changes);
  return 0;
}
#endif

#ifndef FAKE_MIXER_OMIT_Mix_CloseAudio
void Mix_CloseAudio(void) { Log("Mix_CloseAudio\n"); }
#endif

#ifndef FAKE_MIXER_OMIT_Mix_AllocateChannels
int Mix_AllocateChannels(int) { return kChannels; }
#endif

#ifndef FAKE_MIXER_OMIT_Mix_LoadWAV_RW
Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* source, int freesrc) {
  if (next_chunk_id > kMaxChunks) return nullptr;
  Mix_Chunk* chunk = &chunks[next_chunk_id - 1];
  chunk->id = next_chunk_id++;
  Log("Mix_LoadWAV_RW %s %d -> chunk%d\n", source->file, freesrc, chunk->id);
  return chunk;
}
#endif

#ifndef FAKE_MIXER_OMIT_Mix_FreeChunk
void Mix_FreeChunk(Mix_Chunk* chunk) {
  Log("Mix_FreeChunk chunk%d\n", ChunkId(chunk));
  for (Channel& channel : channels) {
    if (channel.chunk == chunk) channel = Channel{nullptr, false};
  }
}
#endif

#ifndef FAKE_MIXER_OMIT_Mix_PlayChannelTimed
int Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks) {
  int used = channel;
  for (int i = 0; used < 0 && i < kChannels; ++i) {
    if (!channels[i].playing) used = i;
  }
  Log("Mix_PlayChannelTimed %d chunk%d %d %d -> %d\n", channel, ChunkId(chunk), loops, ticks, used);
  if (used >= 0) channels[used] = Channel{chunk, true};
  return used;
}
#endif

#ifndef FAKE_MIXER_OMIT_Mix_Playing
int Mix_Playing(int channel) { return channels[channel].playing ? 1 : 0; }
#endif

#ifndef FAKE_MIXER_OMIT_Mix_HaltChannel
int Mix_HaltChannel(int channel) {
  Log("Mix_HaltChannel %d\n", channel);
  for (int i = 0; i < kChannels; ++i) {
    if (channel < 0 || channel == i) channels[i].playing = false;
  }
  return 0;
}
#endif

#ifndef FAKE_MIXER_OMIT_Mix_GetChunk
Mix_Chunk* Mix_GetChunk(int channel) { return channels[channel].chunk; }
#endif

}  // extern "C"
