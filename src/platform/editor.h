#pragma once
// Opening a file in the user's text editor, without a shell and without
// waiting for it. The editor is the program the environment variable
// QUORRIN_EDITOR names (a name looked up on PATH, or a full path); when it is
// not set, the desktop's default application (xdg-open), on Windows Notepad
// from the system folder. A program named by
// QUORRIN_EDITOR that cannot be started is not replaced by the default: the
// user chose it and is told. The file is passed as one argument, the program
// starts in `working_folder`.

#include <string>

namespace quorrin {

// Returns false when nothing could be started.
bool LaunchEditor(const std::string& file, const std::string& working_folder);

// What to tell the user when LaunchEditor could not open `file`: that nothing
// could open it, and how to choose the editor.
std::string EditorFailureMessage(const std::string& file);

}  // namespace quorrin
