/*
 * Drives single-entry extraction, inflating of loose files, clean-up of extracted copies and
 * loading of directory caches against real archives in a temporary folder. A test builds its
 * archive with Open, or with OpenRaw when an entry's fields must disagree with its data; both also
 * fill header_, which the test then hands to lib_. That header carries state between calls: a
 * successful extraction sets an entry's extracted flag, and a clean-up clears it. Failure tests
 * compare a folder listing taken after the archive is written with one taken after the failed
 * call, so the set-up has to be complete before the first listing.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "archive/dat_format.h"
#include "dat_fixture.h"
#include "support/file_size_limit.h"
#include "platform/errors.h"

namespace quorrin {
namespace {

using testing::DatContent;
using testing::DatFixture;
using testing::kStamp;
using testing::Deflated;
using testing::SampleText;

// Points the process's current folder at `folder` while it lives, so that
// a file written relative to it lands where the test looks.
class ScopedCurrentFolder {
 public:
  // old_ is filled before the body switches folders, so the destructor has the earlier folder to
  // go back to. If the switch throws, no object exists, no destructor runs and the current folder
  // is still the old one.
  explicit ScopedCurrentFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedCurrentFolder() {
    // Destructors are noexcept by default, so the throwing overload of current_path would end the
    // whole test program if the old folder had gone. With an error code the failure is dropped.
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
  }
  // A copy would hold the same old_ and switch the process back a second time, at whatever moment
  // it happened to die.
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

 private:
  // An absolute path, as current_path() answers, so it still leads back after the process has
  // moved elsewhere.
  std::filesystem::path old_;
};

// Googletest makes a new object of this class for each test, so header_ starts without entries and
// the folder, log and library are fresh; no test depends on what another one extracted.
class DatExtractTest : public DatFixture {
 protected:
  // Opens an archive built from raw entries (data verbatim, fields as given).
  void OpenRaw(const std::vector<std::pair<DatEntry, std::string>>& raw) {
    DatWriter writer(folder_.path() / "raw.dat");
    for (const auto& [entry, data] : raw) writer.AddRaw(entry, data);
    // The directory is read back from the file on the next line, so the writer has to finish the
    // archive first.
    writer.Finish();
    lib_.ReadDirectory(header_, PathText(folder_.path() / "raw.dat"));
  }
  // Takes contents that agree with their entries. DatContent::compress defaults to false, so a
  // pair such as {"a\\b.txt", "b"} makes a stored entry and a third value of true a compressed
  // one.
  void Open(const std::vector<DatContent>& contents) {
    lib_.ReadDirectory(header_, Pack("game.dat", contents));
  }
  // Ends in a slash, the same form in which the clean-up test below builds the folder it passes
  // and expects in the log.
  std::string Folder() const { return PathText(folder_.path()) + "/"; }

  DatArchive header_;
};

TEST_F(DatExtractTest, copiesStoredAndCompressedEntriesOfEverySizeByteForByte) {
  std::vector<DatContent> contents;
  // Nothing, a single byte, then one below, on and one above 8192, an exact multiple (16384), a
  // multiple with a remainder (24581) and a long entry: the places where a copy made in pieces
  // would lose or repeat bytes.
  for (std::size_t size : {0, 1, 8191, 8192, 8193, 16384, 3 * 8192 + 5, 200000}) {
    // The size is also the seed, so entries of different lengths draw different words, and bytes
    // taken from a neighbouring entry would not pass the comparison.
    std::string text = SampleText(size, static_cast<unsigned>(size));
    // The letters s and z keep the plain names apart: stored\s8192.txt and zlib\z8192.txt both
    // land in the one working folder, where equal names would collide.
    contents.push_back({"stored\\s" + std::to_string(size) + ".txt", text, false});
    contents.push_back({"zlib\\z" + std::to_string(size) + ".txt", text, true});
  }
  Open(contents);
  for (const auto& content : contents) {
    auto written = lib_.ExtractEntry(header_, content.name);
    // Cuts after the first backslash, which is enough because these names have one folder level:
    // "zlib\z1.txt" gives "z1.txt".
    std::string plain = content.name.substr(content.name.find('\\') + 1);
    ASSERT_TRUE(written.has_value()) << content.name;
    EXPECT_EQ(*written, folder_.path() / plain);
    EXPECT_EQ(folder_.Read(plain), content.bytes) << content.name;
    // A compressed entry needs this name during its extraction (a stranger's file there blocks it,
    // see neverReplacesAFileItDidNotMake), but nothing may remain under it afterwards.
    EXPECT_FALSE(Exists(plain + ".zlib"));
    EXPECT_TRUE(header_.entry(*DatFindEntry(header_, content.name)).extracted);
  }
}

TEST_F(DatExtractTest, writesIntoTheWorkingFolderUnderThePlainNameAndNowhereElse) {
  // The working folder lies two levels down and the process's current folder
  // beside it, all inside the test's folder: a copy written under its full
  // name, above the working folder or into the current folder would show.
  std::filesystem::create_directories(folder_.path() / "game" / "dialogs");
  std::filesystem::create_directories(folder_.path() / "current");
  // Has to precede the extractions, as copies go to the folder that env_ names at that time. The
  // archive still lands in the test's own folder, because Pack builds its path from folder_.
  env_.set_working_folder(folder_.path() / "game" / "dialogs");
  // Declared as a local, so it is destroyed before the fixture removes folder_. Windows refuses to
  // delete a folder that is a process's current one.
  ScopedCurrentFolder current(folder_.path() / "current");
  // Taken from game/dialogs, "..\..\escape.txt" would resolve to the top of the test's folder and
  // show up in the listing as "escape.txt". Only its last part counts, so it is extracted and not
  // refused.
  Open({{"semes\\globalflags.mes", "{1}{x}", true}, {"..\\..\\escape.txt", "e"}});
  // Asked for in capitals: the lookup ignores case, and the copy takes the spelling in the
  // directory, as the listing below shows.
  lib_.ExtractEntry(header_, "SEMES\\GLOBALFLAGS.MES");
  lib_.ExtractEntry(header_, "..\\..\\escape.txt");
  EXPECT_EQ(folder_.Read("game/dialogs/globalflags.mes"), "{1}{x}");
  EXPECT_EQ(folder_.Read("game/dialogs/escape.txt"), "e");
  // The complete listing, with the empty "current" folder in it. In byte order '.' comes before
  // '/', hence "game.dat" before "game/dialogs".
  EXPECT_EQ(AllFiles(),
            (std::vector<std::string>{"current", "datlib.log", "game", "game.dat", "game/dialogs",
                                      "game/dialogs/escape.txt", "game/dialogs/globalflags.mes"}));
}

TEST_F(DatExtractTest, anUnknownNameWritesNothing) {
  Open({{"a\\b.txt", "b"}});
  auto before = FilesInFolder();
  // A name the directory does not hold is answered with nullopt and is no error, unlike a known
  // entry that cannot be extracted, which throws IoError.
  EXPECT_EQ(lib_.ExtractEntry(header_, "a\\c.txt"), std::nullopt);
  EXPECT_EQ(FilesInFolder(), before);
}

TEST_F(DatExtractTest, refusesNamesThatGiveNoSafeFileName) {
  // What matters is the last part and how the name is rooted: empty, made of dots, ending in a
  // separator, starting at a drive or root, or holding a colon. "a\.." fails because its last part
  // is "..", while "..\..\escape.txt" in the test above ends in a usable name.
  const char* const names[] = {"",          "..",      "a\\..",      "a/..",       "a\\.",      "a\\",
                               "C:\\x.txt", "c:x.txt", "\\root.txt", "/etc/hosts", "a\\b:c.txt"};
  std::vector<std::pair<DatEntry, std::string>> raw;
  // The size matches the one byte of data, so the entry is sound in every other respect and its
  // name is the sole ground for a refusal.
  for (const char* name : names) raw.push_back({DatEntry{.name = name, .storage = 1, .size = 1}, "x"});
  // Extracted from a working folder two levels down, so that even a name
  // that climbs out of it would land inside the test's folder.
  std::filesystem::create_directories(folder_.path() / "game" / "dialogs");
  env_.set_working_folder(folder_.path() / "game" / "dialogs");
  OpenRaw(raw);
  auto before = AllFiles();
  for (const char* name : names) {
    try {
      lib_.ExtractEntry(header_, name);
      // Records the failure without leaving the loop, so the remaining names are still tried.
      ADD_FAILURE() << "extracted \"" << name << "\"";
    } catch (const IoError& error) {
      // The wording is checked as well as the type, since an IoError for some other reason, such
      // as an unreadable archive, would otherwise pass as the refusal.
      EXPECT_NE(std::string(error.what()).find("cannot be extracted"), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(AllFiles(), before);
}

TEST_F(DatExtractTest, neverReplacesAFileItDidNotMake) {
  // The stored entry finds its target name taken. For the compressed one the target is free and
  // only the intermediate name, 00001.scr.zlib, is taken; either must stop the extraction.
  Open({{"mes\\names.mes", "from the archive", false}, {"scr\\00001.scr", "script", true}});
  folder_.Write("names.mes", "the writer's own");
  folder_.Write("00001.scr.zlib", "someone's file");

  EXPECT_THROW(lib_.ExtractEntry(header_, "mes\\names.mes"), IoError);
  EXPECT_THROW(lib_.ExtractEntry(header_, "scr\\00001.scr"), IoError);

  EXPECT_EQ(folder_.Read("names.mes"), "the writer's own");
  EXPECT_EQ(folder_.Read("00001.scr.zlib"), "someone's file");
  // The refusal comes before the target is left behind, even though nothing stood in the way of
  // that name.
  EXPECT_FALSE(Exists("00001.scr"));
  EXPECT_FALSE(header_.entry(0).extracted);
}

TEST_F(DatExtractTest, replacesItsOwnUnchangedCopyWhateverEntryMadeItButNotAChangedOne) {
  // Different speech folders but the same plain name, so both entries compete for v1_m.mp3 in the
  // working folder.
  Open({{"sound\\speech\\00123\\v1_m.mp3", "voice", true}, {"sound\\speech\\00999\\v1_m.mp3", "other"}});
  lib_.ExtractEntry(header_, "sound\\speech\\00123\\v1_m.mp3");
  // The second call finds the copy of the first. As it is unchanged since, it may be replaced; the
  // same holds further down when the other entry claims the name.
  lib_.ExtractEntry(header_, "sound\\speech\\00123\\v1_m.mp3");
  EXPECT_EQ(folder_.Read("v1_m.mp3"), "voice");
  lib_.ExtractEntry(header_, "sound\\speech\\00999\\v1_m.mp3");
  EXPECT_EQ(folder_.Read("v1_m.mp3"), "other");

  // Once someone has written to the copy, it is theirs.
  folder_.Write("v1_m.mp3", "changed meanwhile");
  EXPECT_THROW(lib_.ExtractEntry(header_, "sound\\speech\\00123\\v1_m.mp3"), CopyInTheWayError);
  EXPECT_EQ(folder_.Read("v1_m.mp3"), "changed meanwhile");
  // Both entries were extracted, yet the result is 0: it counts files deleted, and the changed
  // file is no longer a copy the library may delete.
  EXPECT_EQ(lib_.DeleteExtractedCopies(header_), 0);
  EXPECT_EQ(folder_.Read("v1_m.mp3"), "changed meanwhile");
}

TEST_F(DatExtractTest, damagedEntriesFailCleanlyAndLeaveNoFileBehind) {
  std::string text = SampleText(30000);
  std::string stream = Deflated(text);
  std::string corrupt = stream;
  // Flips bits in two neighbouring bytes in the middle, so the zlib header at the front still
  // reads correctly and the failure comes from inside the stream.
  corrupt[stream.size() / 2] = static_cast<char>(corrupt[stream.size() / 2] ^ 0x55);
  corrupt[stream.size() / 2 + 1] = static_cast<char>(corrupt[stream.size() / 2 + 1] ^ 0x55);
  // Damaged only near its end, after megabytes have been inflated and written
  // (the faster library gives up there and zlib starts again; its words).
  const std::string long_text = SampleText(3 << 20);
  std::string late_corrupt = Deflated(long_text);
  for (std::size_t at = late_corrupt.size() * 9 / 10; at < late_corrupt.size() * 9 / 10 + 4; ++at)
    late_corrupt[at] = static_cast<char>(late_corrupt[at] ^ 0x55);
  // Takes the inflated size before the packed size. Both are plain int32 values, so the compiler
  // will not notice if they are swapped.
  auto rec = [](const char* name, std::int32_t storage, std::int32_t size, std::int32_t packed) {
    return DatEntry{.name = name, .storage = storage, .size = size, .packed_size = packed};
  };
  const auto text_size = static_cast<std::int32_t>(text.size());
  const auto stream_size = static_cast<std::int32_t>(stream.size());
  // Each entry is wrong in one way. truncated.txt states the halved packed size it really has, so
  // it lies within the archive and only the stream ends early. pastend.txt states 1048576 bytes
  // over 5 real ones, and packedpastend.txt the same packed size over 10. "plain text" has exactly
  // the 10 bytes stated, so its missing zlib header is what fails.
  OpenRaw({{rec("a\\storage0.txt", 0, 4, 0), "abcd"},
           {rec("a\\storage3.txt", 3, 4, 4), "abcd"},
           {rec("a\\corrupt.txt", 2, text_size, stream_size), corrupt},
           {rec("a\\latecorrupt.txt", 2, static_cast<std::int32_t>(long_text.size()),
                static_cast<std::int32_t>(late_corrupt.size())),
            late_corrupt},
           {rec("a\\truncated.txt", 2, text_size, stream_size / 2), stream.substr(0, stream.size() / 2)},
           {rec("a\\notzlib.txt", 2, 10, 10), "plain text"},
           {rec("a\\pastend.txt", 1, 1 << 20, 0), "short"},
           {rec("a\\packedpastend.txt", 2, 10, 1 << 20), stream.substr(0, 10)}});
  // An offset before the start of the archive.
  DatEntry negative = header_.entry(0);
  negative.name = "a\\negative.txt";
  negative.storage = 1;
  negative.offset = -4;
  std::vector<DatEntry> entries = header_.entries();
  entries.push_back(negative);
  // Puts the extra entry into the header in memory only; the archive on disk does not list it. It
  // was copied from entry 0 and renamed so that a lookup by name finds the right one.
  header_.Assign(entries);

  struct Case {
    const char* name;
    const char* message;
  };
  for (const Case& c :
       {Case{"a\\storage0.txt", "storage value 0"}, Case{"a\\storage3.txt", "storage value 3"},
        Case{"a\\corrupt.txt", "Cannot inflate"}, Case{"a\\truncated.txt", "ends before the end"},
        Case{"a\\latecorrupt.txt", "incorrect data check"}, Case{"a\\notzlib.txt", "incorrect header check"},
        Case{"a\\pastend.txt", "lies outside"},
        Case{"a\\packedpastend.txt", "lies outside"}, Case{"a\\negative.txt", "lies outside"}}) {
    // Taken anew for each case, so a file left by one damaged entry is blamed on that entry and
    // not on those after it.
    auto before = FilesInFolder();
    try {
      lib_.ExtractEntry(header_, c.name);
      ADD_FAILURE() << "extracted " << c.name;
    } catch (const IoError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    EXPECT_EQ(FilesInFolder(), before) << c.name;
    EXPECT_FALSE(header_.entry(*DatFindEntry(header_, c.name)).extracted);
  }
}

// A zlib stream that inflates to `megabytes` MiB of zeros from about a
// thousandth of that. After a full flush a block of zeros compresses to the
// same bytes every time and refers to nothing before it, so one block is
// made and repeated. The stream has no end: a reader that does not stop
// early fails only after inflating all of it.
std::string ZlibBomb(int megabytes) {
  const std::string zeros(1 << 20, '\0');
  // Zeroed fields include the allocator pointers, and null there makes zlib use its own
  // allocation; deflateInit reads them.
  z_stream stream{};
  deflateInit(&stream, Z_BEST_COMPRESSION);
  // compressBound covers a plain compression of the block; the extra 64 bytes leave room for the
  // flush marker, so one deflate call can take the whole MiB.
  std::string block(compressBound(static_cast<uLong>(zeros.size())) + 64, '\0');
  auto flush_once = [&](std::string& out) {
    // zlib declares next_in without const but does not write through it. Input and output are set
    // on each call because deflate moves the pointers and counts as it goes.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = static_cast<uInt>(zeros.size());
    stream.next_out = reinterpret_cast<Bytef*>(block.data());
    stream.avail_out = static_cast<uInt>(block.size());
    deflate(&stream, Z_FULL_FLUSH);
    // Copies out just the bytes produced, buffer size less what is left over, so the next call may
    // overwrite block.
    out.assign(block.data(), block.size() - stream.avail_out);
  };
  std::string first;
  flush_once(first);  // the zlib header, then the first block
  std::string repeated;
  flush_once(repeated);
  // Frees the state without a Z_FINISH call, so neither a final block nor a checksum is ever
  // produced.
  deflateEnd(&stream);
  std::string bomb = first;
  // Starts at 1 because first already holds one MiB: for 1024 it adds 1023 repeats. Repeating
  // first instead would put a zlib header in the middle of the stream.
  for (int i = 1; i < megabytes; ++i) bomb += repeated;
  return bomb;
}

TEST_F(DatExtractTest, refusesAnEntryThatInflatesPastItsStatedSizeAndLeavesNothing) {
  // One GiB of zeros in about a megabyte, stated as 4096 bytes.
  const std::string bomb = ZlibBomb(1024);
  // Shows that the stream really is small, and keeps its length well within the int32 it is cast
  // to below.
  ASSERT_LT(bomb.size(), 2u << 20);
  const std::string exact = Deflated(SampleText(4096));
  // exact.mes and short.mes share the same bytes and differ only in the stated size, 4096 against
  // 4095, so the limit is tested to a single byte as well as by the huge overrun.
  OpenRaw({{DatEntry{.name = "mes\\bomb.mes",
                     .storage = 2,
                     .size = 4096,
                     .packed_size = static_cast<std::int32_t>(bomb.size())},
            bomb},
           {DatEntry{.name = "mes\\exact.mes",
                     .storage = 2,
                     .size = 4096,
                     .packed_size = static_cast<std::int32_t>(exact.size())},
            exact},
           {DatEntry{.name = "mes\\short.mes",
                     .storage = 2,
                     .size = 4095,
                     .packed_size = static_cast<std::int32_t>(exact.size())},
            exact}});
  auto before = FilesInFolder();
  struct Case {
    const char* name;
    const char* stated;
  };
  for (const Case& c : {Case{"mes\\bomb.mes", "4096"}, Case{"mes\\short.mes", "4095"}}) {
    try {
      lib_.ExtractEntry(header_, c.name);
      ADD_FAILURE() << "extracted " << c.name;
    } catch (const IoError& error) {
      EXPECT_NE(std::string(error.what())
                    .find("more than the " + std::string(c.stated) + " bytes its directory entry states"),
                std::string::npos)
          << error.what();
    }
    EXPECT_EQ(FilesInFolder(), before) << c.name;
    EXPECT_FALSE(header_.entry(*DatFindEntry(header_, c.name)).extracted);
  }
  // An entry exactly as large as it says is extracted whole.
  ASSERT_TRUE(lib_.ExtractEntry(header_, "mes\\exact.mes").has_value());
  EXPECT_EQ(folder_.Read("exact.mes"), SampleText(4096));
}


// The inflated output is written on a second thread; a write that fails
// there (here: the file size limit, long before the entry's 4 MiB are out)
// must come back as the extraction's error and leave nothing behind.
TEST_F(DatExtractTest, aWriteThatFailsWhileInflatingLeavesNothingBehind) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a file size limit (RLIMIT_FSIZE)";
#else
  // One repeated letter packs to very little, so the archive and the packed intermediate stay far
  // under the 1 MiB limit and only the inflated output can run into it.
  const std::string text(4 << 20, 'z');
  // Attached before the extraction, so that a failed attempt could leave a trace in the record;
  // the end of the test checks that it does not.
  lib_.UseCopyRecord(folder_.path() / kCopyRecordFileName);
  Open({{"sound\\speech\\00123\\v1_m.mp3", text, true}});
  folder_.Write("big.zlib", Deflated(text));
  auto before = AllFiles();
  // The record's lock file stays, for others that may wait on it.
  before.push_back(std::string(kCopyRecordFileName) + ".lock");
  // The listing is sorted, but push_back put the lock file's name last; without sorting again the
  // comparison would fail on order alone.
  std::sort(before.begin(), before.end());
  ASSERT_LT(std::filesystem::file_size(folder_.path() / "game.dat"), 1u << 20);
  {
    // Lives in its own block, so the limit is gone before the later extraction writes the full 4
    // MiB.
    testing::ScopedFileSizeLimit limit(1 << 20);
    try {
      lib_.ExtractEntry(header_, "sound\\speech\\00123\\v1_m.mp3");
      ADD_FAILURE() << "extracted past the file size limit";
    } catch (const IoError& error) {
      // Compares the whole message: it must name the final target, not the intermediate, and carry
      // the reason for the failed write from the other thread.
      EXPECT_EQ(std::string(error.what()),
                "Cannot write to \"" + PathText(folder_.path() / "v1_m.mp3") + "\": " + std::strerror(EFBIG));
    }
    try {
      lib_.InflateFile("big.zlib", "big.txt");
      ADD_FAILURE() << "inflated past the file size limit";
    } catch (const IoError& error) {
      EXPECT_EQ(std::string(error.what()),
                "Cannot write to \"" + PathText(folder_.path() / "big.txt") + "\": " + std::strerror(EFBIG));
    }
  }
  EXPECT_EQ(AllFiles(), before);  // no copy, no .zlib intermediate, no target; the source kept
  EXPECT_FALSE(header_.entry(0).extracted);
  // A second record object attached to the same file shows what is on disk, not what lib_ may
  // still hold in memory.
  CopyRecord record;
  record.Attach(folder_.path() / kCopyRecordFileName);
  EXPECT_EQ(record.Copies(), std::vector<ExtractedCopy>{});

  // Without the limit the same extraction goes through: nothing was left in its way.
  ASSERT_TRUE(lib_.ExtractEntry(header_, "sound\\speech\\00123\\v1_m.mp3").has_value());
  EXPECT_EQ(folder_.Read("v1_m.mp3"), text);
#endif
}

TEST_F(DatExtractTest, inflatesAFileAndDeletesTheSourceOnlyOnSuccess) {
  std::string text = SampleText(20000);
  folder_.Write("in.zlib", Deflated(text));
  lib_.InflateFile("in.zlib", "out.txt");
  EXPECT_EQ(folder_.Read("out.txt"), text);
  EXPECT_FALSE(Exists("in.zlib"));

  folder_.Write("bad.zlib", "not a zlib stream at all");
  EXPECT_THROW(lib_.InflateFile("bad.zlib", "bad.txt"), IoError);
  EXPECT_FALSE(Exists("bad.txt"));
  EXPECT_TRUE(Exists("bad.zlib"));

  // A target that is a folder, through a link where the system makes one
  // (Wine does not), is refused and stays what it was.
  const auto link = folder_.path() / "link";
  std::error_code no_links;
  std::filesystem::create_directory_symlink(folder_.path(), link, no_links);
  // Where links cannot be made, a real folder takes the name, so the refusal is tested on every
  // system. The error code converts to true on failure, which is why is_symlink is later compared
  // with !no_links.
  if (no_links) std::filesystem::create_directory(link);
  // Needs a new source, because the successful inflation above deleted in.zlib.
  folder_.Write("again.zlib", Deflated(text));
  EXPECT_THROW(lib_.InflateFile("again.zlib", "link"), IoError);
  EXPECT_EQ(std::filesystem::is_symlink(link), !no_links);
  EXPECT_TRUE(std::filesystem::is_directory(link));

  folder_.Write("keep.txt", "kept");
  // With the source missing, the target that already exists must keep its text, so it may not be
  // emptied before the source has been opened.
  EXPECT_THROW(lib_.InflateFile("missing.zlib", "keep.txt"), IoError);
  EXPECT_EQ(folder_.Read("keep.txt"), "kept");
}

// Clean-up

// A clean-up of one folder after two entries were extracted, and what
// happened to the copies in between.
struct CleanUpCase {
  const char* what;
  const char* gone;        // a copy deleted in between, or nullptr
  const char* users_file;  // a file the user wrote in between, or nullptr
  const char* folder;      // the folder cleaned, below the test's folder
  int removed;
  std::string report;  // the log's lines after the heading
  std::vector<std::string> left;
};

TEST_F(DatExtractTest, cleanUpDeletesOnlyItsOwnCopiesReportsEachAndClearsEveryFlag) {
  // Reports follow directory order. In the last case the cleaned folder, other/, holds a foreign
  // a.mes and no b.mes, which gives one Not_Extracted_Here and one File_Not_Found, a count of 0,
  // and both real copies still in the folder above.
  const CleanUpCase cases[] = {
      {"both copies are there",
       nullptr,
       nullptr,
       "",
       2,
       "semes\\a.mes\r\nsemes\\b.mes\r\nClean up complete: 2 temp files removed.\r\n",
       {"datlib.log", "game.dat"}},
      {"one copy is gone",
       "a.mes",
       nullptr,
       "",
       1,
       "File_Not_Found: a.mes\r\nsemes\\b.mes\r\nClean up complete: 1 temp files removed.\r\n",
       {"datlib.log", "game.dat"}},
      {"one copy was written to since",
       nullptr,
       "a.mes",
       "",
       1,
       "Not_Extracted_Here: a.mes\r\nsemes\\b.mes\r\nClean up complete: 1 temp files removed.\r\n",
       {"a.mes", "datlib.log", "game.dat"}},
      {"another folder holds a file of the same name",
       nullptr,
       "other/a.mes",
       "other/",
       0,
       "Not_Extracted_Here: a.mes\r\nFile_Not_Found: b.mes\r\nNo files cleaned.\r\n",
       {"a.mes", "b.mes", "datlib.log", "game.dat", "other", "other/a.mes"}},
  };
  for (const CleanUpCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder folder;
    env_.set_working_folder(folder.path());
    // Moves the log into this case's folder; the fixture started it in another one, and the report
    // is read from here.
    lib_.StartLog(folder.path());
    const std::string archive = PathText(folder.path() / "game.dat");
    {
      DatWriter writer(archive);
      writer.Add("semes\\a.mes", "a", true);
      writer.Add("semes\\b.mes", "b", false);
      // Never extracted, so it must appear in no report: a clean-up concerns flagged entries only.
      writer.Add("semes\\c.mes", "c", false);
      writer.Finish();
    }
    DatArchive header;
    lib_.ReadDirectory(header, archive);
    lib_.ExtractEntry(header, "semes\\a.mes");
    lib_.ExtractEntry(header, "SEMES\\B.MES");
    // Both changes fall between extraction and clean-up, so the flags are set while the files no
    // longer match them.
    if (c.gone != nullptr) std::filesystem::remove(folder.path() / c.gone);
    if (c.users_file != nullptr) folder.Write(c.users_file, "the writer's own");
    const std::string cleaned = PathText(folder.path()) + "/" + c.folder;
    const std::string head =
        kStamp + "Cleaning temp files in " + cleaned + " extracted from " + archive + "... \r\n";
    const std::string before = folder.Read("datlib.log");

    EXPECT_EQ(lib_.DeleteExtractedCopies(header, cleaned), c.removed);
    for (const auto& entry : header.entries()) EXPECT_FALSE(entry.extracted) << entry.name;
    // With every flag cleared, a second clean-up finds nothing to do.
    EXPECT_EQ(lib_.DeleteExtractedCopies(header, cleaned), 0);

    // The heading appears twice because the second clean-up logs one too, with the same stamp
    // since the clock is fixed. Cutting at before.size() drops the lines logged by opening and
    // extracting.
    EXPECT_EQ(folder.Read("datlib.log").substr(before.size()),
              head + c.report + head + "No files cleaned.\r\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
      left.push_back(entry.path().lexically_relative(folder.path()).generic_string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left);
    if (c.users_file != nullptr) {
      EXPECT_EQ(folder.Read(c.users_file), "the writer's own");
    }
  }
}

TEST_F(DatExtractTest, theSpeechCycleOfExtractAndCleanUpRepeats) {
  Open({{"sound\\speech\\00123\\v7_m.mp3", SampleText(9000), true}});
  // Each round depends on the one before having cleared both the flag and the file; leftovers of
  // either would show in the next round.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(lib_.ExtractEntry(header_, "sound\\speech\\00123\\v7_m.mp3").has_value());
    EXPECT_TRUE(Exists("v7_m.mp3"));
    EXPECT_EQ(lib_.DeleteExtractedCopies(header_, Folder()), 1);
    EXPECT_FALSE(Exists("v7_m.mp3"));
  }
}

// Caches

TEST_F(DatExtractTest, aCacheStandsInForTheArchivesDirectory) {
  std::filesystem::create_directories(folder_.path() / "modules");
  DatWriter writer(folder_.path() / "modules" / "morvane.dat");
  writer.Add("sound\\speech\\00123\\v1_m.mp3", SampleText(5000), true);
  writer.Add("sound\\speech\\00123\\v1_f.mp3", "female", false);
  writer.Finish({1, 2, 3, 4, 5});
  DatArchive read;
  lib_.ReadDirectory(read, PathText(folder_.path() / "modules" / "morvane.dat"));
  DatWriteCache(read, folder_.path() / "morvane.inf");

  // Set to values unlike the archive's own 1 to 5, to show that loading a cache leaves the footer
  // as it was.
  header_.footer = {9, 9, 9, 9, 9};
  std::string before = Log();
  std::string modules = PathText(folder_.path() / "modules");
  // The archive lies in modules while the cache lies in the working folder; its name is the
  // archive's with .inf in place of .dat.
  lib_.ReadDirectoryCache(header_, modules, "morvane.dat");

  const std::string archive = PathText(folder_.path() / "modules" / "morvane.dat");
  EXPECT_EQ(header_.path, archive);
  EXPECT_EQ(header_.footer, (DatFooter{9, 9, 9, 9, 9}));
  ASSERT_EQ(header_.count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(header_.entry(i).name, read.entry(i).name);
    EXPECT_EQ(header_.entry(i).offset, read.entry(i).offset);
    EXPECT_EQ(header_.entry(i).packed_size, read.entry(i).packed_size);
  }
  // 5006 is the sum of the uncompressed sizes: 5000 for the first entry and 6 for "female".
  EXPECT_EQ(Log().substr(before.size()), kStamp + "Cache_Load: morvane.inf " + archive +
                                             "\r\n2 files cached.\r\n5006 bytes uncompressed.\r\n");
  lib_.ExtractEntry(header_, "sound\\speech\\00123\\v1_m.mp3");
  EXPECT_EQ(folder_.Read("v1_m.mp3"), SampleText(5000));
}

TEST_F(DatExtractTest, anEmptyCacheLogsZeroes) {
  // Four zero bytes are a count of 0 with no entries after it, a valid cache.
  folder_.Write("speech.inf", std::string(4, '\0'));
  std::string before = Log();
  // No archive exists at this place, yet the load succeeds: the folder only goes into the path and
  // the log line.
  lib_.ReadDirectoryCache(header_, "C:\\Games\\Morvane\\modules", "speech.dat");
  EXPECT_EQ(header_.count(), 0);
  EXPECT_EQ(header_.path, "C:\\Games\\Morvane\\modules\\speech.dat");
  EXPECT_EQ(Log().substr(before.size()), kStamp +
                                             "Cache_Load: speech.inf C:\\Games\\Morvane\\modules\\speech.dat"
                                             "\r\n0 files cached.\r\n0 bytes uncompressed.\r\n");
}

TEST_F(DatExtractTest, aDamagedOrMissingCacheIsRefusedAndTheHeaderKeepsItsEntries) {
  Open({{"a\\b.txt", "b"}});
  std::string cache;
  // The count promises three entries, but only 30 zero bytes follow.
  DatAppendWord(cache, 3);
  cache += std::string(30, '\0');
  folder_.Write("bad.inf", cache);
  EXPECT_THROW(lib_.ReadDirectoryCache(header_, "x", "bad.dat"), IoError);
  EXPECT_THROW(lib_.ReadDirectoryCache(header_, "x", "missing.dat"), IoError);
  // Both loads failed after Open had filled the header, so its one entry shows that a failed load
  // replaces nothing.
  EXPECT_EQ(header_.count(), 1);
  EXPECT_TRUE(DatHasEntry(header_, "a\\b.txt"));
}

}  // namespace
}  // namespace quorrin
