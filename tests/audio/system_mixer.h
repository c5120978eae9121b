#pragma once
// Whether the tests that need the system's SDL2_mixer can run here. Where
// the library is missing they are skipped and say why, unless
// QUORRIN_REQUIRE_SOUND=1 asks for sound: then they run, and fail.

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QUORRIN_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORRIN_LEAK_CHECKS 1
#endif
#endif
#ifdef QUORRIN_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <optional>
#include <string>

#include "audio/sdl_speech_player.h"

namespace quorrin::testing {

// While one lives, the sanitizer build does not count what is allocated as
// leaked. For the tests of the system's mixer: SDL unloads the drivers and
// decoders it opened once sound stops, and what those kept in their globals
// then looks leaked, at addresses no loaded library owns any more.
class SystemMixerAllocations {
 public:
  SystemMixerAllocations() {
#ifdef QUORRIN_LEAK_CHECKS
    __lsan_disable();
#endif
  }
  ~SystemMixerAllocations() {
#ifdef QUORRIN_LEAK_CHECKS
    __lsan_enable();
#endif
  }
  SystemMixerAllocations(const SystemMixerAllocations&) = delete;
  SystemMixerAllocations& operator=(const SystemMixerAllocations&) = delete;
};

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
