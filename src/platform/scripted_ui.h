#pragma once
// A Ui for tests and fuzzing: records everything it is asked, in order, and
// answers dialogs from queues. An empty queue answers like a user who cancels.

#include <deque>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace quorrin {

class ScriptedUi : public Ui {
 public:
  enum class EventType { kMessage, kInput, kList, kFile, kStartLine, kEditor };
  struct Event {
    EventType type;
    MessageKind kind = MessageKind::kPlain;  // for kMessage
    std::string text;                        // message text, caption or file
    std::vector<std::string> items;          // list items, start-line texts
  };

  void ShowMessage(MessageKind kind, const std::string& text) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt) override;
  ListChoice ChooseFromList(const std::string& caption, const std::vector<std::string>& items) override;
  std::optional<std::string> ChooseFile(const FileRequest& request) override;
  std::optional<int> ChooseStartLine(const std::vector<StartLineRow>& rows) override;
  void ProcessEvents() override { ++process_events_calls_; }
  void OpenInEditor(const std::string& file, const std::string& working_folder) override;

  // Answers, taken in order by the matching dialog.
  void QueueInput(std::optional<std::string> answer) { inputs_.push_back(std::move(answer)); }
  void QueueListChoice(ListChoice answer) { lists_.push_back(answer); }
  void QueueFile(std::optional<std::string> answer) { files_.push_back(std::move(answer)); }
  void QueueStartLine(std::optional<int> answer) { start_lines_.push_back(answer); }

  const std::vector<Event>& events() const { return events_; }
  // The side places of the file dialog asked for last.
  const std::vector<std::string>& last_file_places() const { return last_file_places_; }
  // The texts of the message boxes shown so far, in order.
  std::vector<std::string> messages() const;
  void Clear() { events_.clear(); }
  long process_events_calls() const { return process_events_calls_; }

 private:
  std::vector<Event> events_;
  std::vector<std::string> last_file_places_;
  std::deque<std::optional<std::string>> inputs_;
  std::deque<ListChoice> lists_;
  std::deque<std::optional<std::string>> files_;
  std::deque<std::optional<int>> start_lines_;
  long process_events_calls_ = 0;
};

}  // namespace quorrin
