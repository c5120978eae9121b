// Built only where the SDL2_mixer headers are installed: the player declares
// the entry points it binds itself, and this checks every one of them, and
// the constants it passes, against the libraries' own declarations.

#include <SDL.h>
#include <SDL_mixer.h>

#include <type_traits>

#include "audio/sdl_mixer_api.h"

namespace quorrin::sdl {
namespace {

#define QUORRIN_CHECK_ENTRY_POINT(name, result, parameters)                  \
  static_assert(std::is_same_v<decltype(MixerApi::name), decltype(&::name)>, \
                #name " is declared differently by SDL");
QUORRIN_SPEECH_ENTRY_POINTS(QUORRIN_CHECK_ENTRY_POINT)
#undef QUORRIN_CHECK_ENTRY_POINT

static_assert(kInitAudio == SDL_INIT_AUDIO);
static_assert(kAudioS16Lsb == AUDIO_S16LSB);
static_assert(kAudioS16Msb == AUDIO_S16MSB);
static_assert(kMixInitMp3 == MIX_INIT_MP3);

}  // namespace
}  // namespace quorrin::sdl
