// The record of extracted copies: what survives a run that was killed, and
// what the next run does with it.

#include "archive/copy_record.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>

#include "dat_fixture.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "support/other_process.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

namespace fs = std::filesystem;
using testing::DatFixture;
using testing::kStamp;

TEST(CopyRecordTest, keepsAnyPathAndDropsLinesItCannotRead) {
  const std::vector<ExtractedCopy> copies = {
      {"/games/x/v1_m.mp3", "/games/morvane.dat", "sound\\speech\\01207\\v1_m.mp3", 4242, true, 9000,
       1234567},
      {"/odd\tname\\with\nbreaks", "C:\\Games\\Mods\\a.dat", "dlg\\a.dlg", 17, false, 0, 0}};
  const std::string text = CopyRecord::Serialize(copies);
  EXPECT_EQ(CopyRecord::Parse(text), copies);

  const std::string damaged = text +
                              "12\tdone\t5\t6\t/a.dat\tx\n"                // too few fields
                              "12\tmaybe\t5\t6\t/a.dat\tx\t/f\n"           // no such state
                              "twelve\tdone\t5\t6\t/a.dat\tx\t/f\n"        // not a number
                              "12\tdone\t5\t6\t/a.dat\tx\t/bad\\escape\n"  // unknown escape
                              "13\tdone\t1\t2\t/b.dat\ty\t/kept\r\n";
  EXPECT_EQ(CopyRecord::Parse(damaged),
            (std::vector<ExtractedCopy>{copies[0], copies[1], {"/kept", "/b.dat", "y", 13, true, 1, 2}}));
}

// Two programs sharing a program folder change the record at the same
// time, hundreds of times each: no change of one is lost to the other.
TEST(CopyRecordTest, twoProgramsChangingTheRecordAtOnceKeepEachOthersLines) {
  testing::TempFolder folder;
  const fs::path file = folder.path() / kCopyRecordFileName;
  constexpr int kCount = 300;
  int status[2] = {-1, -1};
  {
    std::vector<std::thread> programs;
    for (int p = 0; p < 2; ++p) {
      programs.emplace_back([&, p] {
        const std::string command = std::string("\"") + QUORRIN_COPY_RECORD_WRITER + "\" \"" + PathText(file) +
                                    "\" " + (p == 0 ? "first" : "second") + " " + std::to_string(kCount);
#ifdef _WIN32
        // cmd takes the outer quotes off a command that begins with one.
        status[p] = std::system(("\"" + command + "\"").c_str());
#else
        status[p] = std::system(command.c_str());
#endif
      });
    }
    for (std::thread& program : programs) program.join();
  }
  ASSERT_EQ(status[0], 0);
  ASSERT_EQ(status[1], 0);
  CopyRecord record;
  record.Attach(file);
  std::set<std::string> names;
  for (const ExtractedCopy& copy : record.Copies()) names.insert(PathText(copy.path.filename()));
  std::set<std::string> expected;
  for (const char* name : {"first", "second"}) {
    for (int n = 1; n < kCount; n += 2) expected.insert(std::string(name) + "-" + std::to_string(n));
  }
  EXPECT_EQ(names, expected);
}

// A process that has the number of the run that made a copy but started at
// another time got the number later: the copy is that ended run's.
TEST(CopyRecordTest, aProcessNumberUsedAgainDoesNotKeepAnEndedRunsCopies) {
  const long me = CurrentProcessId();
  const std::int64_t started = ProcessStartTime(me);
  EXPECT_TRUE(ProcessIsRunning(me, 0));
  if (started == 0) GTEST_SKIP() << "this system does not say when a process started";
  EXPECT_TRUE(ProcessIsRunning(me, started));
  EXPECT_FALSE(ProcessIsRunning(me, started + 1));
  // The start is kept in the record; a line written before it was kept is
  // still read, with the start unknown.
  const ExtractedCopy copy{"/games/x/v1_m.mp3", "/games/morvane.dat", "v1_m.mp3", me, true, 9, 10, started};
  EXPECT_EQ(CopyRecord::Parse(CopyRecord::Serialize({copy})), std::vector<ExtractedCopy>{copy});
  EXPECT_EQ(CopyRecord::Parse("12\tdone\t5\t6\t/a.dat\tx\t/f\n"),
            (std::vector<ExtractedCopy>{{"/f", "/a.dat", "x", 12, true, 5, 6, 0}}));
}

class CopyLifeTest : public DatFixture {
 protected:
  CopyLifeTest() {
    lib_.UseCopyRecord(record_file_);
    archive_ = Pack("voices.dat", {{"sound\\speech\\01207\\v3_m.mp3", "spoken", true},
                                   {"semes\\globalflags.mes", "{1}{Bell}", false}});
    lib_.ReadDirectory(header_, archive_);
  }

  std::vector<ExtractedCopy> Recorded() const {
    CopyRecord record;
    record.Attach(record_file_);
    return record.Copies();
  }

  fs::path record_file_ = folder_.path() / kCopyRecordFileName;
  std::string archive_;
  DatArchive header_;
};

TEST_F(CopyLifeTest, aCopyLeftByAKilledRunIsReplacedAndTheNextStartDeletesIt) {
  lib_.ExtractEntry(header_, "sound\\speech\\01207\\v3_m.mp3");
  // One line, for the copy itself (not its .zlib intermediate), complete
  // with the copy's size.
  const std::vector<ExtractedCopy> recorded = Recorded();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].path, folder_.path() / "v3_m.mp3");
  EXPECT_EQ(recorded[0].entry, "sound\\speech\\01207\\v3_m.mp3");
  EXPECT_EQ(recorded[0].process_id, CurrentProcessId());
  EXPECT_TRUE(recorded[0].complete);
  EXPECT_EQ(recorded[0].size, 6);
  EXPECT_FALSE(Exists("v3_m.mp3.zlib"));

  // The run ends without its clean-up. The next one may extract the same
  // name again: the file is known as a copy.
  DatLibrary next(env_);
  next.UseCopyRecord(record_file_);
  DatArchive header;
  next.ReadDirectory(header, archive_);
  ASSERT_TRUE(next.ExtractEntry(header, "SOUND\\Speech\\01207\\V3_M.MP3").has_value());
  EXPECT_EQ(folder_.Read("v3_m.mp3"), "spoken");

  // And the start after that deletes it.
  DatLibrary third(env_);
  third.StartLog(folder_.path());
  third.UseCopyRecord(record_file_);
  EXPECT_EQ(third.DeleteLeftoverCopies(), 1);
  EXPECT_FALSE(Exists("v3_m.mp3"));
  EXPECT_FALSE(Exists(kCopyRecordFileName));
  EXPECT_EQ(LogEntries(), kStamp + "Cleaning temp files left behind by an earlier run... \r\n" +
                              PathText(folder_.path() / "v3_m.mp3") +
                              "\r\nClean up complete: 1 temp files removed.\r\n");
}

TEST_F(CopyLifeTest, theStartCleanUpDeletesOnlyUnchangedCopiesOfEndedRuns) {
  for (const char* name : {"done.mp3", "changed.mp3", "halfway.mp3", "live.mp3", "users.mp3", "gone.mp3"}) {
    folder_.Write(name, "bytes");
  }
  CopyRecord record;
  record.Attach(record_file_);
  const long me = CurrentProcessId();
  auto copy = [&](const char* name, long process, bool complete) {
    ExtractedCopy made{folder_.path() / name, archive_, "x", process, complete};
    return complete ? *CopyRecord::Completed(made) : made;
  };
  record.Put(copy("done.mp3", me, true));
  record.Put(copy("changed.mp3", me, true));
  record.Put(copy("halfway.mp3", me, false));
  const long other_run = testing::AnotherRunningProcessId();  // a run that is still going
  ASSERT_NE(other_run, 0) << "no other running process to stand for a run that is still going";
  const ExtractedCopy live = copy("live.mp3", other_run, true);
  record.Put(live);
  record.Put(copy("gone.mp3", me, true));
  folder_.Write("changed.mp3", "written over by the user");
  fs::remove(folder_.path() / "gone.mp3");

  EXPECT_EQ(lib_.DeleteLeftoverCopies(), 2);

  EXPECT_FALSE(Exists("done.mp3"));
  EXPECT_FALSE(Exists("halfway.mp3"));
  EXPECT_EQ(folder_.Read("changed.mp3"), "written over by the user");
  EXPECT_TRUE(Exists("live.mp3"));
  EXPECT_TRUE(Exists("users.mp3"));
  EXPECT_EQ(Recorded(), std::vector<ExtractedCopy>{live});
  const std::string log = LogEntries();
  EXPECT_NE(log.find("Changed_Since_Extracted: " + PathText(folder_.path() / "changed.mp3") + " (kept)"),
            std::string::npos);
  EXPECT_NE(log.find("File_Not_Found: " + PathText(folder_.path() / "gone.mp3")), std::string::npos);
  EXPECT_NE(log.find("Clean up complete: 2 temp files removed."), std::string::npos);

  // Nothing left to do: nothing is logged.
  const std::string before = Log();
  EXPECT_EQ(lib_.DeleteLeftoverCopies(), 0);
  EXPECT_EQ(Log(), before);
}

TEST_F(CopyLifeTest, aFileInTheWayIsNamedAndNeverRecorded) {
  folder_.Write("globalflags.mes", "the writer's own");
  try {
    lib_.ExtractEntry(header_, "semes\\globalflags.mes");
    FAIL() << "the writer's file was replaced";
  } catch (const CopyInTheWayError& error) {
    EXPECT_EQ(error.file(), folder_.path() / "globalflags.mes");
  }
  EXPECT_EQ(folder_.Read("globalflags.mes"), "the writer's own");
  EXPECT_TRUE(Recorded().empty());
}

TEST_F(CopyLifeTest, theCleanUpFindsEachCopyInTheFolderItWasExtractedTo) {
  fs::create_directories(folder_.path() / "first");
  fs::create_directories(folder_.path() / "second");
  env_.set_working_folder(folder_.path() / "first");
  lib_.ExtractEntry(header_, "semes\\globalflags.mes");
  env_.set_working_folder(folder_.path() / "second");
  lib_.ExtractEntry(header_, "sound\\speech\\01207\\v3_m.mp3");
  env_.set_working_folder(folder_.path());
  const std::string before = Log();

  EXPECT_EQ(lib_.DeleteExtractedCopies(header_), 2);

  EXPECT_FALSE(Exists("first/globalflags.mes"));
  EXPECT_FALSE(Exists("second/v3_m.mp3"));
  EXPECT_TRUE(Recorded().empty());
  auto head = [&](const char* folder) {
    return kStamp + "Cleaning temp files in " + PathText(folder_.path() / folder) + "\\ extracted from " +
           header_.path + "... \r\n";
  };
  EXPECT_EQ(Log().substr(before.size()),
            head("first") + "semes\\globalflags.mes\r\nClean up complete: 1 temp files removed.\r\n" +
                head("second") +
                "sound\\speech\\01207\\v3_m.mp3\r\nClean up complete: 1 temp files removed.\r\n");
  for (const auto& entry : header_.entries()) EXPECT_FALSE(entry.extracted);
}

}  // namespace
}  // namespace quorrin
