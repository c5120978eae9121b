#pragma once
// A dialogue engine over a temporary program folder, with the archive
// library, an empty speech archive and, unless a player is given, silent
// speech.

#include "engine/dialogue_engine.h"
#include "support/dialogue_fixture.h"

namespace quorrin::testing {

class EngineFixture : public DialogueFixture {
 public:
  explicit EngineFixture(std::unique_ptr<SpeechPlayer> player = nullptr) : audio_(ui_, std::move(player)) {
    engine_.set_program_folder(folder_.path());
  }

  GameScriptLibrary game_script_library_{env_};
  DatLibrary dat_library_{env_};
  DatArchive speech_archive_;
  SpeechAudio audio_;
  DialogueEngine engine_{
      EngineServices{env_, dialogue_library_, game_script_library_, dat_library_, speech_archive_, audio_}};
};

}  // namespace quorrin::testing
