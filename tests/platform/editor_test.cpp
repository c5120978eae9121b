#include "platform/editor.h"

#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

using testing::ScopedEnv;

TEST(EditorTest, startsTheEditorThatQuorrinEditorNames) {
  testing::TempFolder folder;
  ScopedEnv editor("QUORRIN_EDITOR", "true");
  EXPECT_TRUE(LaunchEditor("debuglog.log", folder.path().string()));
}

// Nothing that can open a text file: the editor named is missing (the
// desktop's default, although on PATH, does not stand in for the user's
// choice), or none is named and the default is not on PATH.
TEST(EditorTest, saysSoAndHowToChooseTheEditorWhenNothingCanBeStarted) {
  testing::TempFolder folder;
  const auto fake_default = folder.Write("with-default/xdg-open", "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(fake_default, std::filesystem::perms::owner_all);
  std::filesystem::create_directories(folder.path() / "empty");
  const std::string missing = (folder.path() / "no-such-editor").string();
  struct Case {
    std::optional<std::string> editor;
    const char* path;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {missing, "with-default",
       "the editor \"" + missing + "\" that QUORRIN_EDITOR names could not be started."},
      {std::nullopt, "empty", "no program to open text files was found (xdg-open)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ScopedEnv path("PATH", (folder.path() / c.path).string());
    ScopedEnv editor("QUORRIN_EDITOR", c.editor);
    EXPECT_FALSE(LaunchEditor("debuglog.log", folder.path().string()));
    EXPECT_EQ(EditorFailureMessage("debuglog.log"),
              "Quorrin could not open \"debuglog.log\": " + c.reason +
                  "\n\nTo choose the editor, set the environment variable QUORRIN_EDITOR to its name or full "
                  "path (for example QUORRIN_EDITOR=gedit) and start Quorrin again.");
  }
  // The same default is started when no editor is named.
  ScopedEnv path("PATH", (folder.path() / "with-default").string());
  ScopedEnv editor("QUORRIN_EDITOR", std::nullopt);
  EXPECT_TRUE(LaunchEditor("debuglog.log", folder.path().string()));
}

}  // namespace
}  // namespace quorrin
