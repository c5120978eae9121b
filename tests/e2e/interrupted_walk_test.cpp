// Walks of the demo module stopped from outside, as users stop programs:
// Ctrl-C, kill, a closed terminal, or a kill that leaves no chance to tidy
// up. The programs run as real processes; each test waits for the walk to
// be under way (a voiced line presented), stops it and looks at what it
// left behind.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "archive/dat_library.h"
#include "cli/cli_runner.h"
#include "demo_fixture.h"
#include "platform/files.h"

namespace quorrin {
namespace {

namespace fs = std::filesystem;
using testing::RecordedWalk;
using testing::Unix;

// A program run as a child process, its standard input and output on pipes.
class Child {
 public:
  explicit Child(const std::vector<std::string>& command) {
    int to_child[2];
    int from_child[2];
    EXPECT_EQ(pipe(to_child), 0);
    EXPECT_EQ(pipe(from_child), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      close(to_child[1]);
      close(from_child[0]);
      std::vector<char*> args;
      for (const auto& arg : command) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(input_);
    close(output_);
  }

  // Reads the child's output until it holds `text`; false when the child
  // ends or stays silent for a minute first.
  bool WaitFor(const std::string& text) {
    char buffer[4096];
    while (output_text_.find(text) == std::string::npos) {
      pollfd readable{output_, POLLIN, 0};
      if (poll(&readable, 1, 60000) <= 0) return false;
      const ssize_t got = read(output_, buffer, sizeof buffer);
      if (got <= 0) return false;
      output_text_.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

  // Sends the signal and waits for the child to end; answers its status.
  int Stop(int signal_number) {
    kill(pid_, signal_number);
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }

  const std::string& output() const { return output_text_; }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int input_ = -1;
  int output_ = -1;
  std::string output_text_;
};

std::vector<std::string> SpeechCopies(const fs::path& folder) {
  std::vector<std::string> copies;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".mp3") copies.push_back(entry.path().filename().string());
  }
  return copies;
}

class InterruptedWalkTest : public testing::DemoTest {
 protected:
  std::vector<std::string> PlayInteractively() const {
    const testing::Recorded maud = RecordedWalk(testing::kMaud);
    return {QUORRIN_CLI,
            "--program-folder",
            cli_folder().string(),
            "play",
            (game() / "dlg" / maud.dialogue).string(),
            "--character",
            (cli_folder() / maud.character).string()};
  }
  fs::path dialogues() const { return game() / "dlg"; }
};

TEST_F(InterruptedWalkTest, aKilledWalksSpeechCopyIsTakenBackByTheNextRun) {
  {
    Child walk(PlayInteractively());
    ASSERT_TRUE(walk.WaitFor("  1. ")) << walk.output();
    ASSERT_FALSE(SpeechCopies(dialogues()).empty()) << "Maud's first line was not voiced";
    const int status = walk.Stop(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }
  // Nothing tidied up: the copy is still beside the dialogue, and known.
  EXPECT_FALSE(SpeechCopies(dialogues()).empty());
  EXPECT_TRUE(fs::exists(cli_folder() / kCopyRecordFileName));

  // The demo runs again at once, its walk as recorded, and leaves nothing.
  EXPECT_EQ(Unix(PlayInTerminal(testing::kMaud)), RecordedWalk(testing::kMaud).transcript);
  EXPECT_EQ(SpeechCopies(dialogues()), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(cli_folder() / kCopyRecordFileName));
}

class StopSignalTest : public InterruptedWalkTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignalTest, theTerminalWalkEndsThroughItsCloseStepWithTheSignalsStatus) {
  Child walk(PlayInteractively());
  ASSERT_TRUE(walk.WaitFor("  1. ")) << walk.output();
  ASSERT_FALSE(SpeechCopies(dialogues()).empty());
  const int status = walk.Stop(GetParam());
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << "status " << status;
  EXPECT_EQ(SpeechCopies(dialogues()), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(cli_folder() / kCopyRecordFileName));
  EXPECT_EQ(ReadWholeFile(cli_folder() / "quorrin.ini"),
            "[General]\r\nLastDLGDir=" + dialogues().string() + "\r\n");
  EXPECT_NE(ReadWholeFile(cli_folder() / "datlib.log").find("Clean up complete: 1 temp files removed."),
            std::string::npos);
}

TEST_P(StopSignalTest, theDesktopProgramEndsThroughItsCloseStepWithTheSignalsStatus) {
  Child program({QUORRIN_DESKTOP_PROBE, gui_folder().string(),
                 (dialogues() / RecordedWalk(testing::kMaud).dialogue).string()});
  ASSERT_TRUE(program.WaitFor("walking")) << program.output();
  ASSERT_FALSE(SpeechCopies(dialogues()).empty());
  const int status = program.Stop(GetParam());
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << "status " << status;
  EXPECT_EQ(SpeechCopies(dialogues()), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(gui_folder() / kCopyRecordFileName));
  // The close step saved the settings: the folder and the windows' places.
  const std::string settings = ReadWholeFile(gui_folder() / "quorrin.ini");
  EXPECT_NE(settings.find("[General]\r\nLastDLGDir=" + dialogues().string() + "\r\n"), std::string::npos)
      << settings;
  EXPECT_NE(settings.find("[Window Places]\r\nmainwindow="), std::string::npos) << settings;
}

// A program folder without the opcode vocabulary: start-up says so in a
// box, which is up when the signal comes. The box and those after it are
// cancelled, and the program ends as the signal asks, its close step done.
TEST_P(StopSignalTest, theDesktopProgramEndsDuringAStartUpBox) {
  const fs::path bare = gui_folder() / "bare";
  fs::create_directories(bare);
  Child program({QUORRIN_DESKTOP_PROBE, bare.string()});
  ASSERT_TRUE(program.WaitFor("box: " + (bare / "semes").string() + " doesn't exist. Trying " +
                              (bare / "data" / "semes").string()))
      << program.output();
  const int status = program.Stop(GetParam());
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << "status " << status << "\n"
                                                                     << program.output();
  EXPECT_TRUE(fs::exists(bare / "quorrin.ini"));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& signal) {
                           return std::string(sigabbrev_np(signal.param));
                         });

}  // namespace
}  // namespace quorrin
