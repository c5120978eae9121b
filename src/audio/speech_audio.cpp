/*
 * Passes speech requests to the player only while its library is bound, and tracks a single sample
 * by its handle, where 0 means none.
 */
#include "audio/speech_audio.h"

namespace quorrin {

SpeechAudio::SpeechAudio(Ui& ui, std::unique_ptr<SpeechPlayer> player)
    : ui_(ui), player_(player ? std::move(player) : std::make_unique<SilentSpeechPlayer>()) {}

bool SpeechAudio::StartSound(const std::filesystem::path& folder, const std::string& file_name) {
  if (sound_on()) return true;
  if (!player_->BindLibrary(folder, file_name)) return false;
  // A failed start still answers true, because the library is bound; the SDL player's loads then
  // give 0, and playing ends quietly at that 0.
  if (!player_->StartOutput()) ui_.ShowMessage(MessageKind::kPlain, kSoundInitFailedText);
  return true;
}

void SpeechAudio::StopSound() {
  if (sound_on()) player_->StopOutput();
}

void SpeechAudio::LoadSpeechSample(const std::filesystem::path& file) {
  if (!sound_on()) return;
  FreeSpeechSample();
  speech_sample_ = player_->LoadSample(file);
}

void SpeechAudio::FreeSpeechSample() {
  if (speech_sample_ == 0) return;
  if (sound_on()) player_->FreeSample(speech_sample_);
  // Cleared whatever FreeSample answers, so a handle is not freed twice.
  speech_sample_ = 0;
}

bool SpeechAudio::PlaySpeechSample() {
  if (!sound_on() || speech_sample_ == 0) return false;
  // A failed stop is only reported; playing is still tried.
  if (player_->IsPlaying(speech_sample_) && !player_->StopSample(speech_sample_)) {
    ui_.ShowMessage(MessageKind::kPlain, kSampleStopFailedText);
  }
  if (!player_->PlaySample(speech_sample_)) {
    ui_.ShowMessage(MessageKind::kPlain, kSamplePlayFailedText);
    return false;
  }
  return true;
}

void SpeechAudio::StopSpeechSample() {
  if (sound_on() && speech_sample_ != 0) player_->StopSample(speech_sample_);
}

}  // namespace quorrin
