/*
 * Runs the event log against a temporary folder and a clock fixed in advance, so what it writes
 * can be compared byte for byte.
 */
#include "platform/event_log.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

TEST(EventLogTest, startWritesTheHeaderAndEachAppendAddsToTheFile) {
  testing::TempFolder folder;
  FixedClock clock(LocalTime{2026, 12, 16, 9, 5, 3});
  EventLog log(clock);
  // This content must be gone afterwards: the comparison below covers the whole file, so starting
  // has to replace an older log, not add to it.
  folder.Write("datlib.log", "left over from the last run");

  log.Start(folder.path() / "datlib.log", "MorDATLib");
  log.Append(log.Now() + " - first\r\n");
  log.Append("second\r\n");

  EXPECT_EQ(folder.Read("datlib.log"), "MorDATLib event log - Started on 2026-12-16 09:05:03\r\n" +
                                           std::string(59, '-') +
                                           "\r\n\r\n2026-12-16 09:05:03 - first\r\nsecond\r\n");
}

TEST(EventLogTest, aLogThatWasNeverStartedKeepsNothing) {
  FixedClock clock(LocalTime{});
  EventLog log(clock);
  EXPECT_FALSE(log.started());
  // Appending before Start must not throw, so a caller needs no started() check first.
  EXPECT_NO_THROW(log.Append("lost"));
}

TEST(EventLogTest, aLogThatCannotBeCreatedIsAnIoError) {
  testing::TempFolder folder;
  FixedClock clock(LocalTime{});
  EventLog log(clock);
  EXPECT_THROW(log.Start(folder.path() / "no" / "such" / "folder.log", "MorDLGLib"), IoError);
}

}  // namespace
}  // namespace quorrin
