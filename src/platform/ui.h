#pragma once
// The Ui: every message box and dialog of the program passes through it.
//
// Library code never talks to a window system; it asks its Ui. There are three
// implementations: the Qt one (app/), the terminal one (platform/terminal_ui.h)
// and a scripted one for tests (platform/scripted_ui.h). All texts crossing
// this interface are bytes in the Windows ANSI code page (cp1252); converting
// them for a screen is the implementation's business.

#include <optional>
#include <string>
#include <vector>

namespace quorrin {

enum class MessageKind { kPlain, kWarning, kError };

// The answer of a list-box dialog. `ok` is false for Cancel or the close box;
// `index` is the selected row, or -1 when OK was pressed with no row selected.
struct ListChoice {
  bool ok = false;
  int index = -1;
};

// An open-file dialog. `filter` is written as "Description (*.ext)|*.ext".
struct FileRequest {
  std::string title;
  std::string filter;
  std::string initial_folder;
  // Folders the dialog offers at its side besides the usual places (the
  // game's modules folder for archives).
  std::vector<std::string> places = {};
};

// One row of the start-line selection: an NPC line's number and text.
struct StartLineRow {
  int number = 0;
  std::string text;
};

class Ui {
 public:
  virtual ~Ui() = default;

  // A modal message box with an OK button.
  virtual void ShowMessage(MessageKind kind, const std::string& text) = 0;

  // The standard input dialog: caption, prompt, an empty edit field, OK and
  // Cancel. nullopt after Cancel.
  virtual std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt) = 0;

  // The list-box dialog of scripts: the captions in order, OK and Cancel; a
  // double click counts as OK on the clicked row.
  virtual ListChoice ChooseFromList(const std::string& caption, const std::vector<std::string>& items) = 0;

  // An open-file dialog; the chosen file's full path, or nullopt after Cancel.
  virtual std::optional<std::string> ChooseFile(const FileRequest& request) = 0;

  // The start-line selection; the index of the chosen row, or nullopt when the
  // window was closed without a selected row.
  virtual std::optional<int> ChooseStartLine(const std::vector<StartLineRow>& rows) = 0;

  // Lets the window system handle pending events during long work. Cheap to
  // call often: implementations decide how often they really yield.
  virtual void ProcessEvents() {}

  // Opens a file in a text editor without waiting for it. When no editor can
  // be started, the user is told so and how to choose one.
  virtual void OpenInEditor(const std::string& file, const std::string& working_folder) = 0;
};

}  // namespace quorrin
