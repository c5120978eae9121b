/*
 * Checks how a DAT directory is read, what is refused, and how entries and folders are looked up
 * afterwards. Hand-built archives from EntryBytes and ArchiveBytes give control over each stored
 * word, while Pack and DatWriter supply well-formed ones. ReadDirectory fills a DatArchive, and
 * DatFindEntry, DatHasEntry and DatHasFolder then answer from its entries. A recurring rule is
 * that a refused read or Assign leaves the header as it was, so a caller can go on using the
 * archive it had open.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "archive/dat_format.h"
#include "dat_fixture.h"
#include "platform/errors.h"

namespace quorrin {
namespace {

using testing::DatFixture;
using testing::kStamp;

// One directory entry as the archive stores it; `name_field` is written as
// given, NULs included.
std::string EntryBytes(const std::string& name_field, std::int32_t extra, std::int32_t storage,
                       std::int32_t size, std::int32_t packed, std::int32_t offset) {
  // The length word counts the whole field with its NULs, so an entry takes 24 bytes plus the
  // field: the 8-byte name "a\b.txt" plus NUL makes 32.
  std::string bytes;
  DatAppendWord(bytes, static_cast<std::int32_t>(name_field.size()));
  bytes += name_field;
  for (std::int32_t word : {extra, storage, size, packed, offset}) DatAppendWord(bytes, word);
  return bytes;
}

// A whole archive: data, count, entries, footer words, distance.
std::string ArchiveBytes(const std::string& data, const std::vector<std::string>& entries,
                         const DatFooter& footer = {}) {
  // The last word is the distance from the end of the file back to the count. It covers the
  // directory, 20 bytes of footer and its own 4 bytes, hence the 24. With 5 data bytes and a
  // directory of 36 the file has 65 bytes, the distance is 60 and the count lies at 65 - 60 = 5.
  std::string directory;
  DatAppendWord(directory, static_cast<std::int32_t>(entries.size()));
  for (const auto& entry : entries) directory += entry;
  std::string bytes = data + directory;
  for (std::int32_t word : footer) DatAppendWord(bytes, word);
  DatAppendWord(bytes, static_cast<std::int32_t>(directory.size() + 24));
  return bytes;
}

// Overwrites four bytes in place, so the size of the archive and the position of every other word
// stay the same.
void SetWord(std::string& bytes, std::size_t at, std::int32_t word) {
  std::string encoded;
  DatAppendWord(encoded, word);
  bytes.replace(at, 4, encoded);
}

class DatDirectoryTest : public DatFixture {};

TEST_F(DatDirectoryTest, readsEveryFieldOfEveryEntryInFileOrder) {
  // Both names hold an explicit NUL, so their lengths have to be given: 19 characters and a NUL
  // make 20, and the second field carries "junk" and another NUL up to 26. Negative words and
  // 0x7FFFFFFF show that the extra and footer words come back as signed 32-bit values, unchanged.
  std::string bytes =
      ArchiveBytes("0123456789",
                   {EntryBytes(std::string("semes\\Condition.mes\0", 20), 77, 1, 4, 0, 2),
                    EntryBytes(std::string("mes\\gamequestlog.mes\0junk\0", 26), -5, 2, 1000, 6, 4)},
                   {11, -12, 13, 0x7FFFFFFF, -1});
  std::string archive = PathText(folder_.Write("game.dat", bytes));

  DatArchive header;
  lib_.ReadDirectory(header, archive);

  EXPECT_EQ(header.path, archive);
  EXPECT_EQ(header.footer, (DatFooter{11, -12, 13, 0x7FFFFFFF, -1}));
  ASSERT_EQ(header.count(), 2);
  const DatEntry& first = header.entry(0);
  EXPECT_EQ(first.name_length, 20);
  EXPECT_EQ(first.name, "semes\\Condition.mes");
  EXPECT_EQ(first.extra, 77);
  EXPECT_EQ(first.storage, 1);
  EXPECT_EQ(first.size, 4);
  EXPECT_EQ(first.offset, 2);
  EXPECT_FALSE(first.extracted);
  // The name ends at its first NUL; the rest of the field is skipped.
  const DatEntry& second = header.entry(1);
  EXPECT_EQ(second.name_length, 26);
  EXPECT_EQ(second.name, "mes\\gamequestlog.mes");
  EXPECT_EQ(second.extra, -5);
  EXPECT_EQ(second.storage, 2);
  EXPECT_EQ(second.size, 1000);
  EXPECT_EQ(second.packed_size, 6);
  EXPECT_EQ(second.offset, 4);
}

TEST_F(DatDirectoryTest, logsTheOpeningAndTheCountWithAnEmptyLineAfterTheFirstEntry) {
  std::string archive = Pack("empty.dat", {});
  DatArchive header;
  lib_.ReadDirectory(header, archive);

  EXPECT_EQ(header.count(), 0);
  // The size is taken from the disk because the log must report the whole file, not only the part
  // that was read.
  auto size = std::filesystem::file_size(archive);
  EXPECT_EQ(Log(), "MorDATLib event log - Started on 2026-12-16 09:05:03\r\n" + std::string(59, '-') +
                       "\r\n\r\n" + kStamp + "DAT_LOAD: Opening database \"" + archive + "\".. \r\n\r\n" +
                       kStamp + "DAT_LOAD: Got 0 files.\r\nSize: " + std::to_string(size) + " bytes.\r\n");
}

// 2500 is no multiple of 1024, so the expected reports show all three cases: one at 0 before any
// entry, one at each full 1024, and a last one at the total. Pending events run far more often,
// once for each entry.
TEST_F(DatDirectoryTest, letsPendingEventsRunOncePerEntryAndReportsProgress) {
  std::vector<testing::DatContent> contents;
  std::vector<std::string> names;
  for (int i = 0; i < 2500; ++i) {
    names.push_back("f\\" + std::to_string(i));
    contents.push_back({names.back(), "x"});
  }
  std::string archive = Pack("many.dat", contents);

  std::vector<std::pair<int, int>> reports;
  DatArchive header;
  lib_.ReadDirectory(header, archive, [&reports](int read, int total) { reports.emplace_back(read, total); });

  EXPECT_EQ(testing::EntryNames(header), names);
  EXPECT_EQ(ui_.process_events_calls(), 2500);
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 2500}, {1024, 2500}, {2048, 2500}, {2500, 2500}}));
}

// The entries of the second archive take the place of the first ones and are not added to them; a
// name known only from the first must no longer be found.
TEST_F(DatDirectoryTest, readingAnotherArchiveReplacesTheEntries) {
  DatArchive header;
  lib_.ReadDirectory(header, Pack("one.dat", {{"a\\x.txt", "1"}, {"a\\y.txt", "2"}}));
  std::string second = Pack("two.dat", {{"b\\z.txt", "3"}});
  lib_.ReadDirectory(header, second);
  EXPECT_EQ(testing::EntryNames(header), std::vector<std::string>{"b\\z.txt"});
  EXPECT_EQ(header.path, second);
  EXPECT_FALSE(DatHasEntry(header, "a\\x.txt"));
  EXPECT_TRUE(DatHasEntry(header, "B\\Z.TXT"));
}

// A valid archive of one entry, damaged in one place per case. Layout:
// 5 data bytes, count at 5, name length at 9, name "a\b.txt" + NUL at 13,
// five words at 21..40, footer at 41, distance at 61; 65 bytes in all.
struct Damage {
  // Names the case in the failure message when no error is thrown.
  const char* what;
  // Changes the bytes of the valid archive in place; the positions it uses hold only for the
  // 65-byte layout above.
  std::function<void(std::string&)> damage;
  bool limit;  // LimitError rather than IoError
  // A part of the expected error text, so that a case cannot pass because some other check refused
  // the archive.
  const char* message;
};

class DamagedArchiveTest : public DatFixture, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedArchiveTest, isRefusedWithAClearErrorAndTheHeaderKeepsWhatItHeld) {
  std::string bytes = ArchiveBytes("hello", {EntryBytes(std::string("a\\b.txt\0", 8), 0, 1, 5, 0, 0)});
  // Guards the fixed positions used by the cases: if the layout changed, they would damage the
  // wrong words.
  ASSERT_EQ(bytes.size(), 65u);
  GetParam().damage(bytes);
  std::string damaged = PathText(folder_.Write("damaged.dat", bytes));

  DatArchive header;
  std::string good = Pack("good.dat", {{"keep\\me.txt", "kept"}});
  // A good archive is read first, so that there is something to lose: with an empty header, a read
  // that cleared it before failing would go unnoticed.
  lib_.ReadDirectory(header, good);
  try {
    lib_.ReadDirectory(header, damaged);
    ADD_FAILURE() << "no error for " << GetParam().what;
  } catch (const LimitError& error) {
    EXPECT_TRUE(GetParam().limit) << error.what();
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
  } catch (const IoError& error) {
    EXPECT_FALSE(GetParam().limit) << error.what();
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("damaged.dat"), std::string::npos) << error.what();
  }
  // The path and the entries must both survive; a header with the new path and the old entries
  // would read data from the wrong file.
  EXPECT_EQ(header.path, good);
  EXPECT_EQ(testing::EntryNames(header), std::vector<std::string>{"keep\\me.txt"});
}

// Most cases sit just past a bound. An empty archive needs 4 + 20 + 4 = 28 bytes, so 27 are too
// few and a distance of 27 ends inside the footer; 66 in a 65-byte file starts at -1. Cut to 60
// bytes, the file ends in footer zeros, which read as distance 0. Two entries need at least 48
// bytes, but 32 follow the count. The counts and lengths over a table limit would not fit the file
// either, so LimitError shows that the limit is checked first.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedArchiveTest,
    ::testing::Values(
        Damage{"too short", [](std::string& b) { b.resize(27); }, false, "too few for a DAT archive"},
        Damage{"cut at the end", [](std::string& b) { b.resize(60); }, false, "points outside the file"},
        Damage{"distance past the start", [](std::string& b) { SetWord(b, 61, 66); }, false,
               "points outside the file"},
        Damage{"distance into the footer", [](std::string& b) { SetWord(b, 61, 27); }, false,
               "points outside the file"},
        Damage{"negative count", [](std::string& b) { SetWord(b, 5, -1); }, false, "is negative"},
        Damage{"count beyond the file", [](std::string& b) { SetWord(b, 5, 2); }, false,
               "claims 2 entries, more than its 32 bytes"},
        Damage{"count beyond the table", [](std::string& b) { SetWord(b, 5, 80002); }, true,
               "claims 80002 entries; a directory holds at most 80001"},
        Damage{"name beyond the buffer", [](std::string& b) { SetWord(b, 9, 257); }, true,
               "has a name of 257 bytes; at most 256"},
        Damage{"negative name length", [](std::string& b) { SetWord(b, 9, -8); }, false,
               "negative name length"},
        Damage{"name past the directory", [](std::string& b) { SetWord(b, 9, 100); }, false,
               "runs past the end of its data"}));

TEST_F(DatDirectoryTest, aMissingArchiveOrAFolderIsAnIoError) {
  DatArchive header;
  EXPECT_THROW(lib_.ReadDirectory(header, "nowhere.dat"), IoError);
  // A folder exists and on some systems even opens as a stream, so a successful open alone is not
  // enough to accept a path.
  EXPECT_THROW(lib_.ReadDirectory(header, PathText(folder_.path())), IoError);
}

TEST_F(DatDirectoryTest, holdsAFullTableButNoMore) {
  DatWriter writer(folder_.path() / "full.dat");
  // Names run from n0 to n80000, which fills the table with 80001 entries.
  for (int i = 0; i < kDatMaxEntries; ++i) writer.Add("n" + std::to_string(i), "", false);
  EXPECT_THROW(writer.Add("one.more", "", false), LimitError);
  // The refused Add must leave the writer usable: the archive finished here is read back below
  // with all its entries.
  writer.Finish();

  DatArchive header;
  lib_.ReadDirectory(header, PathText(folder_.path() / "full.dat"));
  EXPECT_EQ(header.count(), kDatMaxEntries);
  EXPECT_EQ(DatFindEntry(header, "n80000"), std::optional<int>(80000));
  // One entry over the limit. Assign has to refuse it before touching the entries it holds, which
  // the count after it confirms.
  std::vector<DatEntry> too_many(kDatMaxEntries + 1);
  EXPECT_THROW(header.Assign(std::move(too_many)), LimitError);
  EXPECT_EQ(header.count(), kDatMaxEntries);
}

TEST_F(DatDirectoryTest, theLongestNameFitsTheBufferExactly) {
  // 255 characters and the closing NUL fill the 256-byte limit; one character more makes 257,
  // which the writer refuses just as the reader does.
  std::string longest(255, 'n');
  std::string archive = Pack("long.dat", {{longest, "x"}});
  DatArchive header;
  lib_.ReadDirectory(header, archive);
  EXPECT_EQ(header.entry(0).name_length, 256);
  EXPECT_EQ(header.entry(0).name, longest);
  DatWriter writer(folder_.path() / "longer.dat");
  EXPECT_THROW(writer.Add(longest + "n", "x", false), LimitError);
}

TEST(DatFormatTest, readsADirectoryFromMemory) {
  // Each word has its own value, so two swapped fields would show. There is no data section, yet
  // the entry is accepted: reading the directory does not check that an entry's offset and sizes
  // point at real data.
  std::string bytes = ArchiveBytes("", {EntryBytes(std::string("x\0", 2), 1, 2, 3, 4, 5)}, {1, 2, 3, 4, 5});
  std::istringstream in(bytes);
  DatDirectory directory = DatReadDirectory(in, static_cast<std::int64_t>(bytes.size()), "memory");
  ASSERT_EQ(directory.entries.size(), 1u);
  const DatEntry& entry = directory.entries[0];
  EXPECT_EQ(entry.name, "x");
  EXPECT_EQ(entry.name_length, 2);
  EXPECT_EQ(entry.extra, 1);
  EXPECT_EQ(entry.storage, 2);
  EXPECT_EQ(entry.size, 3);
  EXPECT_EQ(entry.packed_size, 4);
  EXPECT_EQ(entry.offset, 5);
  EXPECT_EQ(directory.footer, (DatFooter{1, 2, 3, 4, 5}));
  // A stream shorter than the size it was announced with fails cleanly.
  std::istringstream short_stream(bytes.substr(0, 10));
  EXPECT_THROW(DatReadDirectory(short_stream, static_cast<std::int64_t>(bytes.size()), "memory"), IoError);
}

// Lookups

class DatLookupTest : public DatFixture {
 protected:
  void SetUp() override {
    // Entries 0 and 3 differ only in case, to show which of two equal names wins. The two v1_m.mp3
    // entries lie at different depths, for the folder tests.
    lib_.ReadDirectory(header_, Pack("look.dat", {{"semes\\globalflags.mes", "1"},
                                                  {"SOUND\\Speech\\00123\\v1_m.mp3", "2"},
                                                  {"sound\\speech\\00124\\deeper\\v1_m.mp3", "3"},
                                                  {"Semes\\GlobalFlags.mes", "4"},
                                                  {"top.txt", "5"}}));
  }
  DatArchive header_;
};

TEST_F(DatLookupTest, findsTheFirstMatchIgnoringCase) {
  EXPECT_EQ(DatFindEntry(header_, "semes\\globalflags.mes"), std::optional<int>(0));
  EXPECT_EQ(DatFindEntry(header_, "SEMES\\GLOBALFLAGS.MES"), std::optional<int>(0));
  EXPECT_EQ(DatFindEntry(header_, "top.txt"), std::optional<int>(4));
  EXPECT_EQ(DatFindEntry(header_, "sound\\speech\\00123\\V1_M.MP3"), std::optional<int>(1));
  EXPECT_TRUE(DatHasEntry(header_, "TOP.TXT"));

  // Whole names only: no trimming, no other separators, no partial names.
  for (const char* missing :
       {"globalflags.mes", "semes/globalflags.mes", " top.txt", "semes\\globalflags", "", "semes"}) {
    EXPECT_EQ(DatFindEntry(header_, missing), std::nullopt) << missing;
    EXPECT_FALSE(DatHasEntry(header_, missing)) << missing;
  }
}

TEST_F(DatLookupTest, aFolderMatchesOnlyEntriesDirectlyInside) {
  // The folder is compared whole and without regard to case. 00124 holds only the folder "deeper",
  // so it does not count as existing itself; a trailing backslash or a partial name such as "sem"
  // finds nothing. The empty name stands for the top level and is found because of top.txt.
  struct Case {
    const char* folder;
    bool exists;
  };
  for (const Case& c : {Case{"sound\\speech\\00123", true}, Case{"SOUND\\SPEECH\\00123", true},
                        Case{"sound\\speech\\00124", false}, Case{"sound\\speech\\00124\\deeper", true},
                        Case{"sound\\speech", false}, Case{"sound\\speech\\00123\\", false},
                        Case{"semes", true}, Case{"", true}, Case{"sem", false}}) {
    EXPECT_EQ(DatHasFolder(header_, c.folder), c.exists) << c.folder;
  }
}

TEST_F(DatLookupTest, lookupsFollowTheEntriesAfterAReload) {
  // This lookup has to come before Assign: if lookups kept an index of the old entries, it would
  // be in place by then and give a stale answer below.
  EXPECT_TRUE(DatHasFolder(header_, "semes"));
  header_.Assign({});
  EXPECT_FALSE(DatHasFolder(header_, "semes"));
  EXPECT_EQ(DatFindEntry(header_, "top.txt"), std::nullopt);
}

}  // namespace
}  // namespace quorrin
