/*
 * Carries out the dialogs as text: prompts and messages go to err_, answers come from in_. Texts
 * pass through TerminalText on their way out, and ReadLine converts each answer back to cp1252, so
 * callers see only that code page. Since ReadLine also gives nullopt after a stop signal, the
 * loops that repeat a question end then as well.
 */
#include "platform/terminal_ui.h"

#include <charconv>

#include "platform/encoding.h"
#include "platform/shutdown_signals.h"

namespace quorrin {

std::string TerminalText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // The CR of a CR LF is dropped and the LF copied on the next round, so "a\r\nb\rc" becomes
      // three lines.
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;
      out += '\n';
    } else {
      out += text[i];
    }
  }
  return Cp1252ToUtf8(out);
}

void TerminalUi::ShowMessage(MessageKind kind, const std::string& text) {
  ++messages_shown_;
  switch (kind) {
    case MessageKind::kPlain:
      break;
    case MessageKind::kWarning:
      err_ << "Warning: ";
      break;
    case MessageKind::kError:
      err_ << "Error: ";
      break;
  }
  err_ << TerminalText(text) << '\n' << std::flush;
}

std::optional<std::string> TerminalUi::ReadLine() {
  std::string line;
  // After a stop signal every question is answered like a cancel, so the
  // command on its way reaches the close step.
  if (ShutdownSignals::Received() != 0 || !std::getline(in_, line)) return std::nullopt;
  // getline removes only the LF, so input with CR LF line ends would leave a CR on the answer.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return Utf8ToCp1252(line);
}

// Asks again until the answer fits. 0 can stand for cancel because valid numbers start at 1.
int TerminalUi::AskNumber(const std::string& prompt, int count) {
  while (true) {
    err_ << prompt << std::flush;
    auto line = ReadLine();
    if (!line || line->empty()) return 0;
    int number = 0;
    auto [end, ec] = std::from_chars(line->data(), line->data() + line->size(), number);
    // The whole line must be the number: "3x" parses as 3 but stops before the "x" and is refused.
    // A number too large for an int sets `ec`.
    if (ec == std::errc() && end == line->data() + line->size() && number >= 1 && number <= count) {
      return number;
    }
    err_ << "Please answer with a number from 1 to " << count << ".\n";
  }
}

std::optional<std::string> TerminalUi::InputBox(const std::string& caption, const std::string& prompt) {
  err_ << TerminalText(caption) << ": " << TerminalText(prompt) << ' ' << std::flush;
  // An empty line is returned as empty text here, not as a cancel; only end of input or a stop
  // signal gives nullopt.
  return ReadLine();
}

ListChoice TerminalUi::ChooseFromList(const std::string& caption, const std::vector<std::string>& items) {
  err_ << TerminalText(caption) << '\n';
  for (std::size_t i = 0; i < items.size(); ++i) {
    err_ << "  " << (i + 1) << ". " << TerminalText(items[i]) << '\n';
  }
  int count = static_cast<int>(items.size());
  int number = AskNumber("Choose 1-" + std::to_string(count) + " (empty to cancel): ", count);
  if (number == 0) return ListChoice{};
  // The list is shown counting from 1, the index counts from 0: answer 3 gives index 2.
  return ListChoice{true, number - 1};
}

std::optional<std::string> TerminalUi::ChooseFile(const FileRequest& request) {
  err_ << TerminalText(request.title) << " [" << TerminalText(request.filter) << "] ";
  if (!request.initial_folder.empty()) err_ << "(in " << TerminalText(request.initial_folder) << ") ";
  err_ << "file: " << std::flush;
  auto line = ReadLine();
  if (!line || line->empty()) return std::nullopt;
  return line;
}

std::optional<int> TerminalUi::ChooseStartLine(const std::vector<StartLineRow>& rows) {
  err_ << "Select start line for dialog\n";
  for (const auto& row : rows) err_ << "  " << row.number << ": " << TerminalText(row.text) << '\n';
  while (true) {
    err_ << "Start line (empty to cancel): " << std::flush;
    auto line = ReadLine();
    if (!line || line->empty()) return std::nullopt;
    int number = 0;
    auto [end, ec] = std::from_chars(line->data(), line->data() + line->size(), number);
    if (ec == std::errc() && end == line->data() + line->size()) {
      for (std::size_t i = 0; i < rows.size(); ++i) {
        // The user types the row's own number, but the caller gets its position: with rows 4 and
        // 9, answer 9 returns 1. If a number occurs twice, the first row wins.
        if (rows[i].number == number) return static_cast<int>(i);
      }
    }
    err_ << "That is not one of the NPC lines listed.\n";
  }
}

// Only prints the file and folder; no editor is started.
void TerminalUi::OpenInEditor(const std::string& file, const std::string& working_folder) {
  err_ << "Open in your editor: " << TerminalText(file) << " (in " << TerminalText(working_folder) << ")\n";
}

}  // namespace quorrin
