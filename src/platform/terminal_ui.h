#pragma once
// The Ui of quorrin-cli: message boxes become lines on the error stream,
// dialogs become prompts answered on the input stream. End of input answers
// like a user who cancels.

#include <istream>
#include <ostream>

#include "platform/ui.h"

namespace quorrin {

class TerminalUi : public Ui {
 public:
  TerminalUi(std::istream& in, std::ostream& err) : in_(in), err_(err) {}

  void ShowMessage(MessageKind kind, const std::string& text) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt) override;
  ListChoice ChooseFromList(const std::string& caption, const std::vector<std::string>& items) override;
  std::optional<std::string> ChooseFile(const FileRequest& request) override;
  std::optional<int> ChooseStartLine(const std::vector<StartLineRow>& rows) override;
  void OpenInEditor(const std::string& file, const std::string& working_folder) override;

  // How many message boxes were shown so far.
  int messages_shown() const { return messages_shown_; }

 private:
  // Reads one line; nullopt at end of input.
  std::optional<std::string> ReadLine();
  // Prints the prompt and reads a number from 1 to `count`; 0 for an empty
  // answer or end of input.
  int AskNumber(const std::string& prompt, int count);

  std::istream& in_;
  std::ostream& err_;
  int messages_shown_ = 0;
};

// Text for a terminal: cp1252 to UTF-8, CR LF and lone CR to LF.
std::string TerminalText(const std::string& text);

}  // namespace quorrin
