#include "app/dialogue_watcher.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace quorrin {
namespace {

namespace fs = std::filesystem;

// The watcher looked at on demand: whether a save counts does not depend on
// when the file system tells or on the quiet timer.
class DialogueWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogue_ = folder_.Write("00012Al.dlg", "{1}{Hi.}{Hi.}{}{}{}{}");
    script_ = folder_.Write("00012Al.scr", "script");
    watcher_.Refresh();
  }

  testing::TempFolder folder_;
  fs::path dialogue_;
  fs::path script_;
  int reloads_ = 0;
  DialogueWatcher watcher_{[this] { return std::vector<fs::path>{dialogue_, script_}; },
                           [this] {
                             ++reloads_;
                             watcher_.Refresh();  // as the reload's load does
                           }};
};

TEST_F(DialogueWatcherTest, aSaveOfTheSameLengthWithinOneTimeTickCounts) {
  const auto time = fs::last_write_time(dialogue_);
  folder_.Write("00012Al.dlg", "{1}{Ho.}{Hi.}{}{}{}{}");
  fs::last_write_time(dialogue_, time);  // as if saved within the same tick
  ASSERT_EQ(fs::file_size(dialogue_), 21u);
  watcher_.CheckNow();
  EXPECT_EQ(reloads_, 1);
  // Looked at again with nothing saved since, nothing is reloaded.
  watcher_.CheckNow();
  EXPECT_EQ(reloads_, 1);
}

TEST_F(DialogueWatcherTest, aFileDeletedThenWrittenAgainReloadsOnceItIsBack) {
  fs::remove(script_);
  watcher_.CheckNow();
  EXPECT_EQ(reloads_, 1) << "the script went: the dialogue loads without it";
  fs::remove(dialogue_);
  watcher_.CheckNow();
  EXPECT_EQ(reloads_, 1) << "no dialogue to load yet";
  folder_.Write("00012Al.dlg", "{1}{Hello again.}{Hi.}{}{}{}{}");
  watcher_.CheckNow();
  EXPECT_EQ(reloads_, 2);
}

TEST_F(DialogueWatcherTest, nothingCountsWhileSwitchedOff) {
  watcher_.set_enabled(false);
  folder_.Write("00012Al.dlg", "{1}{Bye.}{Hi.}{}{}{}{}");
  watcher_.CheckNow();
  EXPECT_EQ(reloads_, 0);
}

}  // namespace
}  // namespace quorrin
