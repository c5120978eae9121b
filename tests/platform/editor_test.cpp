#include "platform/editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>

#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

// Whether this process has a child left, running or a zombie.
bool HasChild() { return !(waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD); }

std::filesystem::path WriteProgram(const TempFolder& folder, const std::string& name,
                                   const std::string& script) {
  const auto program = folder.Write(name, "#!/bin/sh\n" + script);
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  return program;
}

// The editor reports what it was started with through a named pipe: reading
// it waits until the editor has written and closed it, and a start that
// succeeded means the editor runs.
TEST(EditorTest, startsTheEditorOnPathWithTheFileAsOneArgumentInTheWorkingFolder) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path() / "game" / "dlg");
  const auto report = folder.path() / "report";
  ASSERT_EQ(mkfifo(report.c_str(), 0600), 0);
  WriteProgram(folder, "bin/pad", "{ pwd -P; echo \"$#\"; echo \"$1\"; } > '" + report.string() + "'\n");
  ScopedEnv path("PATH", (folder.path() / "bin").string());
  ScopedEnv editor("QUORRIN_EDITOR", "pad");

  ASSERT_TRUE(LaunchEditor("debug log.log", (folder.path() / "game" / "dlg").string()));
  EXPECT_FALSE(HasChild()) << "the editor or the process that started it is this process's child";
  EXPECT_EQ(TempFolder::ReadFile(report),
            std::filesystem::canonical(folder.path() / "game" / "dlg").string() + "\n1\ndebug log.log\n");
}

// Nothing that can open a text file: the editor named is missing (the
// desktop's default, although on PATH, does not stand in for the user's
// choice), none is named and the default is not on PATH, or the working
// folder is gone.
TEST(EditorTest, saysSoAndHowToChooseTheEditorWhenNothingCanBeStarted) {
  TempFolder folder;
  const auto fake_default = WriteProgram(folder, "with-default/xdg-open", "exit 0\n");
  std::filesystem::create_directories(folder.path() / "empty");
  const std::string missing = (folder.path() / "no-such-editor").string();
  struct Case {
    std::optional<std::string> editor;
    const char* path;
    const char* working_folder;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {missing, "with-default", "",
       "the editor \"" + missing + "\" that QUORRIN_EDITOR names could not be started."},
      {"no-such-editor", "with-default", "",
       "the editor \"no-such-editor\" that QUORRIN_EDITOR names could not be started."},
      {std::nullopt, "empty", "", "no program to open text files was found (xdg-open)."},
      {fake_default.string(), "empty", "gone",
       "the editor \"" + fake_default.string() + "\" that QUORRIN_EDITOR names could not be started."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ScopedEnv path("PATH", (folder.path() / c.path).string());
    ScopedEnv editor("QUORRIN_EDITOR", c.editor);
    EXPECT_FALSE(LaunchEditor("debuglog.log", (folder.path() / c.working_folder).string()));
    EXPECT_FALSE(HasChild());
    EXPECT_EQ(EditorFailureMessage("debuglog.log"),
              "Quorrin could not open \"debuglog.log\": " + c.reason +
                  "\n\nTo choose the editor, set the environment variable QUORRIN_EDITOR to its name or full "
                  "path (for example QUORRIN_EDITOR=gedit) and start Quorrin again.");
  }
}

TEST(EditorTest, withoutANamedEditorTheDesktopsDefaultOnPathOpensTheFile) {
  TempFolder folder;
  const auto report = folder.path() / "report";
  ASSERT_EQ(mkfifo(report.c_str(), 0600), 0);
  WriteProgram(folder, "bin/xdg-open", "echo \"$1\" > '" + report.string() + "'\n");
  ScopedEnv path("PATH", (folder.path() / "bin").string());
  ScopedEnv editor("QUORRIN_EDITOR", std::nullopt);

  ASSERT_TRUE(LaunchEditor("debuglog.log", folder.path().string()));
  EXPECT_FALSE(HasChild());
  EXPECT_EQ(TempFolder::ReadFile(report), "debuglog.log\n");
}

}  // namespace
}  // namespace quorrin
