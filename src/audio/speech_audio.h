#pragma once
// Speech as the program's commands use it: the sample of the current NPC
// line (`SpeechSample`) and the steps of start-up, dialogue loading, node
// presentation, "Stop audio" and closing, with their message boxes.
//
// Every step does nothing, and shows nothing, while no audio library is bound:
// sound is then off for the run. Whether sound is wanted at all (INIT_SOUND)
// and whether the loaded dialogue has speech stay the callers' decisions.

#include <filesystem>
#include <memory>
#include <string>

#include "audio/speech_player.h"
#include "platform/ui.h"

namespace quorrin {

inline constexpr const char* kSoundInitFailedText = "Unable to initialize sound output.";
inline constexpr const char* kSampleStopFailedText = "Failed to stop previous sample.";
inline constexpr const char* kSamplePlayFailedText = "Sound Playback failed!";

class SpeechAudio {
 public:
  // Without a player, sound stays off (SilentSpeechPlayer).
  explicit SpeechAudio(Ui& ui, std::unique_ptr<SpeechPlayer> player = nullptr);

  // Start-up with sound on: binds the library (BindLibrary) and starts
  // output, showing "Unable to initialize sound output." when output cannot
  // start. A missing or incomplete library is not reported; the answer is
  // then false and sound stays off. Binding again after a success loads
  // nothing new.
  bool StartSound(const std::filesystem::path& folder, const std::string& file_name);
  bool sound_on() const { return player_->library_loaded(); }

  // Window close: stops output (every playback ends).
  void StopSound();

  // The sample of the NPC line shown last; 0 when none is loaded.
  SampleHandle speech_sample() const { return speech_sample_; }

  // Node presentation: `file` becomes the new SpeechSample (0 when it cannot
  // be loaded). The previous sample is freed first, which also ends its
  // playback: one line's speech at a time, and no sample is kept that can
  // never be played again.
  void LoadSpeechSample(const std::filesystem::path& file);

  // Dialogue loading: frees SpeechSample and sets it to 0. The caller adds
  // its tracer line first when speech_sample() is not 0.
  void FreeSpeechSample();

  // The end of a node's presentation: a SpeechSample still sounding is
  // stopped ("Failed to stop previous sample." when that fails), then it
  // plays from the start ("Sound Playback failed!" when it cannot). Nothing
  // when there is no sample. True when a playback started; the caller does
  // not wait for it.
  bool PlaySpeechSample();

  // "Stop audio": stops SpeechSample's playback; a failure is not reported.
  void StopSpeechSample();

  SpeechPlayer& player() { return *player_; }

 private:
  Ui& ui_;
  std::unique_ptr<SpeechPlayer> player_;
  SampleHandle speech_sample_ = 0;
};

}  // namespace quorrin
