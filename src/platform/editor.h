#pragma once
// Opening a file in the user's text editor, without a shell and without
// waiting for it: $QUORRIN_EDITOR when set, otherwise the desktop's default
// application (xdg-open). The file is passed as one argument, the program
// starts in `working_folder`. Returns false when nothing could be started.

#include <string>

namespace quorrin {

bool LaunchEditor(const std::string& file, const std::string& working_folder);

}  // namespace quorrin
