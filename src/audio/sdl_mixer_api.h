#pragma once
// The entry points of SDL2 and SDL2_mixer that the speech player calls, with
// their C signatures, as one list: the player resolves exactly these by name
// at run time, and the tests check them against the libraries' own headers
// where those are installed. Nothing here is linked at build time.
//
// ORDER: kSpeechEntryPoints lists them in this order, and the test fakes
// (tests/audio/CMakeLists.txt) build one library lacking each of them.

#include <array>
#include <cstdint>

struct SDL_RWops;
struct Mix_Chunk;

#define QUORRIN_SPEECH_ENTRY_POINTS(X)                                                     \
  X(SDL_InitSubSystem, int, (std::uint32_t flags))                                         \
  X(SDL_QuitSubSystem, void, (std::uint32_t flags))                                        \
  X(SDL_GetError, const char*, (void))                                                     \
  X(SDL_RWFromFile, SDL_RWops*, (const char* file, const char* mode))                      \
  X(Mix_Init, int, (int flags))                                                            \
  X(Mix_OpenAudioDevice, int,                                                              \
    (int frequency, std::uint16_t format, int channels, int chunksize, const char* device, \
     int allowed_changes))                                                                 \
  X(Mix_CloseAudio, void, (void))                                                          \
  X(Mix_AllocateChannels, int, (int numchans))                                             \
  X(Mix_LoadWAV_RW, Mix_Chunk*, (SDL_RWops * src, int freesrc))                            \
  X(Mix_FreeChunk, void, (Mix_Chunk * chunk))                                              \
  X(Mix_PlayChannelTimed, int, (int channel, Mix_Chunk* chunk, int loops, int ticks))      \
  X(Mix_Playing, int, (int channel))                                                       \
  X(Mix_HaltChannel, int, (int channel))                                                   \
  X(Mix_GetChunk, Mix_Chunk*, (int channel))

namespace quorrin::sdl {

// Constants of the libraries' stable interface.
inline constexpr std::uint32_t kInitAudio = 0x00000010;  // SDL_INIT_AUDIO
inline constexpr std::uint16_t kAudioS16Lsb = 0x8010;    // AUDIO_S16LSB
inline constexpr std::uint16_t kAudioS16Msb = 0x9010;    // AUDIO_S16MSB
inline constexpr int kMixInitMp3 = 0x00000008;           // MIX_INIT_MP3

// One pointer per entry point, named as the library names it; all null until
// bound.
struct MixerApi {
#define QUORRIN_DECLARE_ENTRY_POINT(name, result, parameters) result(*name) parameters = nullptr;
  QUORRIN_SPEECH_ENTRY_POINTS(QUORRIN_DECLARE_ENTRY_POINT)
#undef QUORRIN_DECLARE_ENTRY_POINT
};

}  // namespace quorrin::sdl
