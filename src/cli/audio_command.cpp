// quorrin-cli audio play FILE [--library LIBRARY]
//
// Checks that speech can sound on this machine: binds the audio library as
// the program does, plays one MP3 (or WAV) file and waits until it has ended.

#include <CLI/CLI.hpp>
#include <chrono>
#include <thread>

#include "audio/sdl_speech_player.h"
#include "audio/speech_audio.h"
#include "cli/context.h"

namespace quorrin {

namespace {

void PlayFile(CliContext& context, const std::string& file, const std::string& library) {
  // A bare name is left to the dynamic loader's search; a path names the file.
  std::filesystem::path folder;
  std::string file_name = library;
  if (library.find('/') != std::string::npos) {
    std::filesystem::path path = context.env.Resolve(library);
    folder = path.parent_path();
    file_name = path.filename().string();
  }
  auto owned = std::make_unique<SdlSpeechPlayer>();
  SdlSpeechPlayer& player = *owned;
  SpeechAudio speech(context.ui, std::move(owned));

  if (!speech.StartSound(folder, file_name)) {
    context.err << "quorrin-cli: sound is off: " << player.LastError() << '\n';
    context.status = 1;
    return;
  }
  std::filesystem::path path = context.env.Resolve(file);
  speech.LoadSpeechSample(path);
  if (speech.speech_sample() == 0) {
    context.err << "quorrin-cli: " << player.LastError() << '\n';
    context.status = 1;
    return;
  }
  context.out << "Playing " << path.string() << " through " << player.library_path() << '\n';
  context.out.flush();
  if (!speech.PlaySpeechSample()) {
    context.err << "quorrin-cli: " << player.LastError() << '\n';
    context.status = 1;
    return;
  }
  while (player.IsPlaying(speech.speech_sample())) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  speech.StopSound();
}

}  // namespace

void AddAudioCommands(CLI::App& app, CliContext& context) {
  auto* audio = app.add_subcommand("audio", "Check that speech samples can be heard");
  audio->require_subcommand(1);

  auto* play = audio->add_subcommand("play", "Play a speech sample and wait until it ends");
  auto file = std::make_shared<std::string>();
  auto library = std::make_shared<std::string>(kSpeechLibraryFileName);
  play->add_option("FILE", *file, "An MP3 (or WAV) file")->required();
  play->add_option("--library", *library,
                   "The SDL2_mixer library: a file, or a name for the system's library search")
      ->capture_default_str();
  play->callback([&context, file, library] { PlayFile(context, *file, *library); });
}

}  // namespace quorrin
