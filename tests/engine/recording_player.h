#pragma once
// A speech player that plays nothing and writes down what it is asked, in
// order: "bind FILE", "start output", "stop output", "load FILE", "play N"
// (N the sample's handle, counted from 1).

#include <string>
#include <vector>

#include "audio/speech_audio.h"

namespace quorrin::testing {

class RecordingPlayer : public SpeechPlayer {
 public:
  explicit RecordingPlayer(std::vector<std::string>& log) : log_(log) {}
  bool BindLibrary(const std::filesystem::path&, const std::string& file_name) override {
    log_.push_back("bind " + file_name);
    return loaded_ = true;
  }
  bool library_loaded() const override { return loaded_; }
  bool StartOutput() override {
    log_.push_back("start output");
    return true;
  }
  void StopOutput() override { log_.push_back("stop output"); }
  SampleHandle LoadSample(const std::filesystem::path& file) override {
    log_.push_back("load " + file.filename().string());
    return ++last_;
  }
  bool IsPlaying(SampleHandle) override { return false; }
  bool StopSample(SampleHandle) override { return true; }
  bool PlaySample(SampleHandle sample) override {
    log_.push_back("play " + std::to_string(sample));
    return true;
  }
  bool FreeSample(SampleHandle) override { return true; }
  std::string LastError() const override { return {}; }

 private:
  std::vector<std::string>& log_;
  bool loaded_ = false;
  SampleHandle last_ = 0;
};

}  // namespace quorrin::testing
