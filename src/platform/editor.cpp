#include "platform/editor.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quorrin {

namespace {

constexpr const char* kEditorVariable = "QUORRIN_EDITOR";

// The editor the user named, or empty text.
std::string ChosenEditor() {
  const char* editor = std::getenv(kEditorVariable);
  return editor != nullptr ? std::string(editor) : std::string();
}

}  // namespace

std::string EditorFailureMessage(const std::string& file) {
  const std::string chosen = ChosenEditor();
  std::string text = "Quorrin could not open \"" + file + "\": ";
  text += chosen.empty()
              ? "no program to open text files was found (xdg-open)."
              : "the editor \"" + chosen + "\" that " + kEditorVariable + " names could not be started.";
  text += "\n\nTo choose the editor, set the environment variable " + std::string(kEditorVariable) +
          " to its name or full path (for example " + kEditorVariable + "=gedit) and start Quorrin again.";
  return text;
}

bool LaunchEditor(const std::string& file, const std::string& working_folder) {
  std::string program = ChosenEditor();
  if (program.empty()) program = "xdg-open";
  // The exec status comes back through a close-on-exec pipe: a successful
  // exec closes it unread, a failed one writes a byte first.
  int status_pipe[2];
  if (pipe2(status_pipe, O_CLOEXEC) != 0) return false;
  pid_t child = fork();
  if (child < 0) {
    close(status_pipe[0]);
    close(status_pipe[1]);
    return false;
  }
  if (child == 0) {
    // The child starts the editor as a grandchild and leaves at once, so the
    // editor is never left as our zombie and we never wait for it.
    close(status_pipe[0]);
    setsid();
    pid_t grandchild = fork();
    if (grandchild == 0) {
      if (!working_folder.empty() && chdir(working_folder.c_str()) != 0) {
        char failed = 1;
        (void)!write(status_pipe[1], &failed, 1);
        _exit(127);
      }
      std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()), nullptr};
      execvp(argv[0], argv.data());
      char failed = 1;
      (void)!write(status_pipe[1], &failed, 1);
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  close(status_pipe[1]);
  int status = 0;
  waitpid(child, &status, 0);
  char failed = 0;
  ssize_t got = read(status_pipe[0], &failed, 1);
  close(status_pipe[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got <= 0;
}

}  // namespace quorrin
