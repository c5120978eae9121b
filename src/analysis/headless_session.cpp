/*
 * Drives a session step by step and passes each call on to it or its engine. Beginning a test,
 * choosing an option and shutting down run through one guard that turns an exception into an error
 * message on the Ui; loading and setting members or variables are not guarded, so what they throw
 * reaches the caller.
 */
#include "analysis/headless_session.h"

#include "platform/files.h"

namespace quorrin {

HeadlessSession::HeadlessSession(Ui& ui, const Clock& clock, Setup setup)
    : dialogue_(std::move(setup.dialogue)),
      ui_(ui),
      load_options_{setup.start_line, std::move(setup.missing_start_line)},
      session_(ui, clock, std::move(setup.session)) {}

void HeadlessSession::LoadDialogue() { session_.LoadDialogue(DialogueFiles::Beside(dialogue_), load_options_); }

void HeadlessSession::SetMember(std::string_view name, std::string_view value) {
  SetCharacterMember(engine().character(), name, value);
}

bool HeadlessSession::SetVariable(const std::string& name, std::string_view value) {
  // The row is looked up first so that the caller learns of an unknown name.
  if (!engine().vars().Has(name)) return false;
  engine().vars().SetIfPresent(name, value);
  return true;
}

bool HeadlessSession::BeginTest() {
  return Guarded([this] { engine().BeginTest(); });
}

bool HeadlessSession::ChooseOption(ListPosition position) {
  return Guarded([this, position] { engine().ChooseOption(position); });
}

ListPosition HeadlessSession::PositionOfOption(LineNumber number) { return engine().ListedPositionOf(number); }

void HeadlessSession::Shutdown() {
  Guarded([this] { session_.Shutdown(); });
}

// Catches only what derives from std::exception; the message is shown before false is returned.
bool HeadlessSession::Guarded(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const std::exception& error) {
    ui_.ShowMessage(MessageKind::kError, error.what());
    return false;
  }
}

}  // namespace quorrin
