#pragma once
// The speech player: what the program needs of an audio library to play the
// MP3 sample of an NPC line.
//
// One output (the default device at 44100 Hz) and any number of loaded
// samples, each named by a non-zero handle. Each sample has at most one
// playback: playing a sample that is still playing starts it again from the
// beginning, taking over its playback. The player plays on its own threads;
// callers call it from one thread only and never wait for it.
//
// Failures are answered, not thrown: a handle of 0, or false. LastError()
// then says why, for diagnostics (the command line); the program's own boxes
// use fixed texts (see speech_audio.h).

#include <cstdint>
#include <filesystem>
#include <string>

namespace quorrin {

// A loaded sample; 0 is "no sample".
using SampleHandle = std::uint32_t;

class SpeechPlayer {
 public:
  virtual ~SpeechPlayer() = default;

  // Binds the audio library: `file_name` in `folder`, or, with an empty
  // folder, `file_name` as the system's library search finds it. True when
  // the library and every entry point the player needs were found. A second
  // call after a success answers true without loading anything again; a
  // library lacking a single entry point counts as missing and is unloaded.
  // While no library is bound the calls below touch nothing and report
  // nothing: StartOutput and the sample calls fail, StopOutput does nothing.
  virtual bool BindLibrary(const std::filesystem::path& folder, const std::string& file_name) = 0;
  virtual bool library_loaded() const = 0;

  // Opens the default output device at 44100 Hz and lets it run. False when
  // there is no output; samples can then not be loaded.
  virtual bool StartOutput() = 0;
  // Stops every playback and closes the output. Loaded samples stay loaded
  // (and can be freed) but do not play until output is started again.
  virtual void StopOutput() = 0;

  // Loads and decodes a whole MP3 (or WAV) file. 0 when the file cannot be
  // read or decoded, or output is not running.
  virtual SampleHandle LoadSample(const std::filesystem::path& file) = 0;
  // True while the sample's playback is sounding.
  virtual bool IsPlaying(SampleHandle sample) = 0;
  // Stops the sample's playback, if any. False for an unknown handle.
  virtual bool StopSample(SampleHandle sample) = 0;
  // Starts the sample's one playback from the beginning. False when it
  // cannot play (unknown handle, no output).
  virtual bool PlaySample(SampleHandle sample) = 0;
  // Stops and unloads the sample; its handle is unknown afterwards. False for
  // an unknown handle.
  virtual bool FreeSample(SampleHandle sample) = 0;

  // Why the last failing call failed, for diagnostics; empty when unknown.
  virtual std::string LastError() const = 0;
};

// The player for runs without sound: it binds no library, so every call is
// the silent answer above. Engine and session tests use it, and it stands in
// wherever sound is switched off.
class SilentSpeechPlayer final : public SpeechPlayer {
 public:
  bool BindLibrary(const std::filesystem::path&, const std::string&) override { return false; }
  bool library_loaded() const override { return false; }
  bool StartOutput() override { return false; }
  void StopOutput() override {}
  SampleHandle LoadSample(const std::filesystem::path&) override { return 0; }
  bool IsPlaying(SampleHandle) override { return false; }
  bool StopSample(SampleHandle) override { return false; }
  bool PlaySample(SampleHandle) override { return false; }
  bool FreeSample(SampleHandle) override { return false; }
  std::string LastError() const override { return "sound is off"; }
};

}  // namespace quorrin
