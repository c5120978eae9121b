#include "platform/editor.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/wide_text.h"
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>
#endif

#include <cstdlib>

namespace quorrin {

namespace {

constexpr const char* kEditorVariable = "QUORRIN_EDITOR";

// The editor the user named, or empty text.
std::string ChosenEditor() {
  const char* editor = std::getenv(kEditorVariable);
  return editor != nullptr ? std::string(editor) : std::string();
}

#ifdef _WIN32
constexpr const char* kDefaultEditor = "notepad.exe";
constexpr const char* kExampleEditor = "notepad++.exe";
#else
constexpr const char* kDefaultEditor = "xdg-open";
constexpr const char* kExampleEditor = "gedit";
#endif

}  // namespace

std::string EditorFailureMessage(const std::string& file) {
  const std::string chosen = ChosenEditor();
  std::string text = "Quorrin could not open \"" + file + "\": ";
  text += chosen.empty()
              ? std::string("no program to open text files was found (") + kDefaultEditor + ")."
              : "the editor \"" + chosen + "\" that " + kEditorVariable + " names could not be started.";
  text += "\n\nTo choose the editor, set the environment variable " + std::string(kEditorVariable) +
           " to its name or full path (for example " + kEditorVariable + "=" + kExampleEditor + ") and start Quorrin again.";
  return text;
}

#ifdef _WIN32

bool LaunchEditor(const std::string& file, const std::string& working_folder) {
  const std::string chosen = ChosenEditor();
  std::wstring program;
  if (chosen.empty()) {
    // Notepad from the system folder by its full name: a bare name would be
    // looked for in the current folder before the system's.
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    program = std::wstring(system, length) + L"\\" + WideFromUtf8(kDefaultEditor);
  } else {
    program = WideFromUtf8(chosen);
  }
  // No shell: the program and the file are the two arguments of a command
  // line quoted so the editor reads the file name back whole.
  std::wstring command = QuotedArgument(program) + L" " + QuotedArgument(WideFromUtf8(file));
  const std::wstring folder = WideFromUtf8(working_folder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(chosen.empty() ? program.c_str() : nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
    return false;
  }
  // Not waited for: the editor runs on its own.
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

#else

bool LaunchEditor(const std::string& file, const std::string& working_folder) {
  std::string program = ChosenEditor();
  if (program.empty()) program = kDefaultEditor;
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

#endif

}  // namespace quorrin
