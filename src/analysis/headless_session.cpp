#include "analysis/headless_session.h"

#include "platform/files.h"

namespace quorrin {

std::optional<int> DialogueChoosingUi::ChooseStartLine(const std::vector<StartLineRow>& rows) {
  if (!start_line_) return inner_.ChooseStartLine(rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].number == *start_line_) return static_cast<int>(i);
  }
  if (missing_start_line_) missing_start_line_(*start_line_);
  return std::nullopt;
}

HeadlessSession::HeadlessSession(Ui& ui, const Clock& clock, Setup setup)
    : dialogue_(std::move(setup.dialogue)),
      ui_(ui),
      choosing_ui_(ui, PathText(dialogue_), setup.start_line, std::move(setup.missing_start_line)),
      session_(choosing_ui_, clock, std::move(setup.session)) {}

void HeadlessSession::SetMember(std::string_view name, std::string_view value) {
  SetCharacterMember(engine().character(), name, value);
}

bool HeadlessSession::SetVariable(const std::string& name, std::string_view value) {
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
