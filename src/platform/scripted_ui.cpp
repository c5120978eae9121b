/*
 * Plays the user from prepared answers. Each dialog first appends an event describing what was
 * asked, then takes the next answer from its own queue through TakeOr, so answers have to be
 * queued before the dialog is called.
 */
#include "platform/scripted_ui.h"

namespace quorrin {

namespace {

// Removes and returns the oldest answer, or gives the fallback when none is left.
template <typename T>
T TakeOr(std::deque<T>& queue, T fallback) {
  if (queue.empty()) return fallback;
  T answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

}  // namespace

void ScriptedUi::ShowMessage(MessageKind kind, const std::string& text) {
  events_.push_back({EventType::kMessage, kind, text, {}});
}

std::optional<std::string> ScriptedUi::InputBox(const std::string& caption, const std::string& prompt) {
  events_.push_back({EventType::kInput, MessageKind::kPlain, caption, {prompt}});
  // The type is spelled out because deduction from the queue and from std::nullopt would disagree.
  return TakeOr<std::optional<std::string>>(inputs_, std::nullopt);
}

ListChoice ScriptedUi::ChooseFromList(const std::string& caption, const std::vector<std::string>& items) {
  events_.push_back({EventType::kList, MessageKind::kPlain, caption, items});
  return TakeOr<ListChoice>(lists_, ListChoice{});
}

std::optional<std::string> ScriptedUi::ChooseFile(const FileRequest& request) {
  events_.push_back(
      {EventType::kFile, MessageKind::kPlain, request.title, {request.filter, request.initial_folder}});
  // Kept apart from the event, and replaced by each file dialog.
  last_file_places_ = request.places;
  return TakeOr<std::optional<std::string>>(files_, std::nullopt);
}

std::optional<int> ScriptedUi::ChooseStartLine(const std::vector<StartLineRow>& rows) {
  std::vector<std::string> texts;
  texts.reserve(rows.size());
  // A row numbered 4 with the text "Hello" is recorded as "4 Hello".
  for (const auto& row : rows) texts.push_back(std::to_string(row.number) + " " + row.text);
  events_.push_back({EventType::kStartLine, MessageKind::kPlain, "", std::move(texts)});
  return TakeOr<std::optional<int>>(start_lines_, std::nullopt);
}

void ScriptedUi::OpenInEditor(const std::string& file, const std::string& working_folder) {
  events_.push_back({EventType::kEditor, MessageKind::kPlain, file, {working_folder}});
}

// Collected from the events, so Clear() empties this list too.
std::vector<std::string> ScriptedUi::messages() const {
  std::vector<std::string> texts;
  for (const auto& event : events_) {
    if (event.type == EventType::kMessage) texts.push_back(event.text);
  }
  return texts;
}

}  // namespace quorrin
