#pragma once
// A dialogue engine over a temporary program folder, with the archive
// library, an empty speech archive and, unless a player is given, silent
// speech.

#include "engine/dialogue_engine.h"
#include "support/dialogue_fixture.h"

namespace quorrin::testing {

class EngineFixture : public DlgFixture {
 public:
  explicit EngineFixture(std::unique_ptr<SpeechPlayer> player = nullptr) : audio_(ui_, std::move(player)) {
    engine_.program_folder = folder_.path();
  }

  ScrLib scr_{env_};
  DatLib dat_{env_};
  datfileheader speech_archive_;
  SpeechAudio audio_;
  DialogEngine engine_{EngineServices{env_, dlg_, scr_, dat_, speech_archive_, audio_}};
};

}  // namespace quorrin::testing
