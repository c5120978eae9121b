#pragma once
// A Ui nobody sits at: every box is kept, in order and with its kind, and
// every question is cancelled. The drivers without a window (exploration,
// the replay of walks, a character read at start-up, the language server)
// read afterwards what was shown.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui.h"

namespace quorrin {

class QuietUi : public Ui {
 public:
  struct Message {
    MessageKind kind = MessageKind::kPlain;
    std::string text;
  };

  void ShowMessage(MessageKind kind, const std::string& text) override { messages.push_back({kind, text}); }
  std::optional<std::string> InputBox(const std::string&, const std::string&) override { return std::nullopt; }
  ListChoice ChooseFromList(const std::string&, const std::vector<std::string>&) override { return {}; }
  std::optional<std::string> ChooseFile(const FileRequest&) override { return std::nullopt; }
  std::optional<int> ChooseStartLine(const std::vector<StartLineRow>&) override {
    start_line_asked = true;
    return std::nullopt;
  }
  void OpenInEditor(const std::string&, const std::string&) override {}

  // The boxes shown since the last call.
  std::vector<Message> TakeMessages() { return std::exchange(messages, {}); }

  std::vector<Message> messages;
  bool start_line_asked = false;
};

// A box's text on one line, as a report or a diagnostic shows it: each CR
// LF and each LF becomes a blank.
std::string OneLine(std::string_view text);

}  // namespace quorrin
