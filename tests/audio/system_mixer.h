#pragma once
// Whether the tests that need the system's SDL2_mixer can run here. Where
// the library is missing they are skipped and say why, unless
// QUORRIN_REQUIRE_SOUND=1 asks for sound: then they run, and fail.

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdlib>
#include <optional>
#include <string>

#include "audio/sdl_speech_player.h"

namespace quorrin::testing {

// Why the system mixer tests are skipped, or nullopt when they run.
inline std::optional<std::string> SystemMixerMissing() {
  const char* required = std::getenv("QUORRIN_REQUIRE_SOUND");
  if (required != nullptr && std::string(required) == "1") return std::nullopt;
#ifdef _WIN32
  HMODULE library = LoadLibraryW(L"SDL2_mixer.dll");
  if (library != nullptr) {
    FreeLibrary(library);
    return std::nullopt;
  }
  const std::string reason = "error " + std::to_string(GetLastError());
#else
  void* library = dlopen(kSpeechLibraryFileName, RTLD_NOW | RTLD_LOCAL);
  if (library != nullptr) {
    dlclose(library);
    return std::nullopt;
  }
  const std::string reason = dlerror();
#endif
  return std::string("the system's SDL2_mixer (") + kSpeechLibraryFileName +
         ") cannot be loaded: " + reason +
         ". The Debian package libsdl2-mixer-2.0-0 provides it; QUORRIN_REQUIRE_SOUND=1 makes its absence a "
         "failure.";
}

}  // namespace quorrin::testing
