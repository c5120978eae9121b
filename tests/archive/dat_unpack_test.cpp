// Unpacking whole archives: folders from backslashes, the rules on where a
// name may lead, --only and --overwrite, damaged entries, and the round trip
// from a packed folder back to the same tree.

#include "archive/dat_unpack.h"

#include <gtest/gtest.h>

#include "archive/dat_writer.h"
#include "archive/zlib_codec.h"
#include "dat_fixture.h"
#include "platform/errors.h"

namespace quorrin {
namespace {

namespace fs = std::filesystem;
using testing::Deflated;
using testing::SampleText;
using testing::TempFolder;

// Every regular file below `folder`: relative name with slashes -> bytes.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  // Keyed by name, so two trees compare equal whatever order the file system lists them in, and
  // one comparison covers names and contents. Folders without files leave no trace here.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[entry.path().lexically_relative(folder).generic_string()] = ReadWholeFile(entry.path());
    }
  }
  return files;
}

// Keeps the archive and the target folder "out" side by side in work_, so an entry that climbs one
// level out of the target lands where a test can see it.
class DatUnpackTest : public ::testing::Test {
 protected:
  fs::path Archive(const std::vector<testing::DatContent>& contents) {
    const fs::path archive = work_.path() / "game.dat";
    DatWriter writer(archive);
    for (const auto& content : contents) writer.Add(content.name, content.bytes, content.compress);
    writer.Finish();
    return archive;
  }
  static DatUnpackOptions Options(const std::string& only, bool overwrite) {
    DatUnpackOptions options;
    options.only = only;
    options.overwrite = overwrite;
    return options;
  }

  // Opens the archive from scratch with its own library on each call, so no state passes from one
  // unpacking to the next. The objects are declared in the order they depend on each other and are
  // destroyed in reverse.
  DatUnpackResult Unpack(const fs::path& archive, const DatUnpackOptions& options = {}) {
    ScriptedUi ui;
    FixedClock clock(testing::kLogTime);
    Env env(ui, clock, work_.path());
    DatLibrary lib(env);
    DatArchive header;
    lib.ReadDirectory(header, PathText(archive));
    return DatUnpack(header, archive, out(), options);
  }
  // Only names the folder. Tests that need something in it beforehand create it; otherwise
  // unpacking does.
  fs::path out() const { return work_.path() / "out"; }

  TempFolder work_;
};

TEST(DatUnpackPathTest, namesBecomeFoldersAndNamesThatCouldLeaveTheFolderAreRefused) {
  // The expected paths are built from parts, so the test holds whichever separator the platform
  // prefers.
  EXPECT_EQ(DatUnpackPath("sound\\speech\\00123\\v1_m.mp3"),
            fs::path("sound") / "speech" / "00123" / "v1_m.mp3");
  EXPECT_EQ(DatUnpackPath("dlg/a.dlg"), fs::path("dlg") / "a.dlg");
  EXPECT_EQ(DatUnpackPath("plain.txt"), fs::path("plain.txt"));
  EXPECT_EQ(DatUnpackPath("..name\\x..y"), fs::path("..name") / "x..y");  // dots inside names are names
  // Names that only begin like a device are names.
  EXPECT_EQ(DatUnpackPath("console\\com10.txt"), fs::path("console") / "com10.txt");
  EXPECT_EQ(DatUnpackPath("auxiliary.dlg"), fs::path("auxiliary.dlg"));
  EXPECT_EQ(DatUnpackPath("com0\\lpt.txt"), fs::path("com0") / "lpt.txt");
  // A single bad part condemns the whole name, wherever it stands. "dlg\\\\a.dlg" has an empty
  // part in the middle, and "Prn.tar.gz" is judged by what precedes its first dot, in any case. A
  // part ending in a dot or space is refused because Windows drops that ending, which would turn
  // "a.dlg." into "a.dlg".
  const char* const hostile[] = {
      "",
      "..\\evil.txt",
      "dlg\\..\\..\\evil.txt",
      "dlg\\..",
      ".\\a.txt",
      "\\root.txt",
      "/root.txt",
      "C:\\x.txt",
      "C:x.txt",
      "a\\b:c",
      "dlg\\\\a.dlg",
      "dlg\\",
      "a/../../b",
      "\\\\server\\share\\x",
      // Names Windows reserves, as folders and as files.
      "dlg\\CON",
      "nul.txt",
      "aux.dlg",
      "COM1",
      "lpt9\\a.txt",
      "Prn.tar.gz",
      "a.dlg.",
      "dlg.\\a.dlg",
      "a.dlg ",
  };
  for (const char* name : hostile) {
    EXPECT_THROW(DatUnpackPath(name), IoError) << name;
  }
}

TEST(DatWildcardTest, starsAndQuestionMarksMatchWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // A star also runs across backslashes, so "*" takes a whole path. A question mark stands for
  // exactly one character: v?_m fits V1_M but not v12_m. The pattern must cover the entire name,
  // so "*a*b" fails on "xxaxxbxxc", where "xxc" is left over.
  const Case cases[] = {
      {"*", "anything\\at\\all", true},
      {"*.DLG", "dlg\\00123bob.dlg", true},
      {"dlg\\*", "dlg\\a.dlg", true},
      {"dlg\\*", "scr\\a.scr", false},
      {"sound\\*\\v?_m.mp3", "Sound\\Speech\\00123\\V1_M.MP3", true},
      {"sound\\*\\v?_m.mp3", "sound\\speech\\v12_m.mp3", false},
      {"*a*b*", "xxaxxbxx", true},
      {"*a*b", "xxaxxbxxc", false},
      {"a.dlg", "a.dlgx", false},
      {"", "", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DatWildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST_F(DatUnpackTest, aPackedFolderUnpacksToTheSameTreeByteForByte) {
  TempFolder source;
  source.Write("dlg/00123Guard.dlg", SampleText(20000, 1));
  // The length of 4 is needed because the literal starts with a zero byte; without it the string
  // would end there and be empty.
  source.Write("scr/00123Guard.scr", std::string("\0\x01\x02\xFF", 4) + SampleText(8192, 2));
  source.Write("sound/speech/00123/v1_m.mp3", SampleText(300000, 3));
  source.Write("mes/empty.mes", "");
  source.Write("top.txt", "top");
  for (const bool compress : {true, false}) {
    SCOPED_TRACE(compress ? "compressed" : "stored");
    const fs::path archive = work_.path() / (compress ? "z.dat" : "s.dat");
    DatPackFolder(source.path(), archive, compress);
    // Unpacking does not overwrite by default, so files from the compressed round would get every
    // entry of the stored round refused.
    fs::remove_all(out());
    const DatUnpackResult result = Unpack(archive);
    EXPECT_EQ(result.written, 5);
    EXPECT_TRUE(result.refused.empty());
    EXPECT_EQ(Tree(out()), Tree(source.path()));
  }
}

TEST_F(DatUnpackTest, packingGivesTheSameBytesForAnyNumberOfJobsAndEveryLevelRoundTrips) {
  TempFolder source;
  // Lengths run from 0 to 39 * 997 = 38883 bytes, so with several jobs the files take unequal time
  // and could finish out of order.
  for (int i = 0; i < 40; ++i) {
    source.Write("dlg/" + std::to_string(i) + ".dlg",
                 SampleText(static_cast<std::size_t>(i) * 997, static_cast<unsigned>(i)));
  }
  source.Write("sound/v1_m.mp3", std::string(70000, '\x7f'));
  std::string first;
  for (const int jobs : {1, 2, 7}) {
    const fs::path archive = work_.path() / ("jobs" + std::to_string(jobs) + ".dat");
    // 41 is the 40 dialogs plus the sound file. The options give compression, level and number of
    // jobs, in that order.
    EXPECT_EQ(DatPackFolder(source.path(), archive, DatPackOptions{true, 6, jobs}), 41);
    const std::string bytes = ReadWholeFile(archive);
    if (first.empty()) first = bytes;
    // A plain comparison inside EXPECT_TRUE keeps a mismatch from printing two whole binary
    // archives, as EXPECT_EQ would.
    EXPECT_TRUE(bytes == first) << "jobs " << jobs << " gave other bytes";
  }
  std::uintmax_t smallest = 0;
  for (const int level : {0, 1, 12}) {
    SCOPED_TRACE(level);
    const fs::path archive = work_.path() / ("level" + std::to_string(level) + ".dat");
    DatPackFolder(source.path(), archive, DatPackOptions{true, level, 2});
    fs::remove_all(out());
    EXPECT_EQ(Unpack(archive).written, 41);
    EXPECT_EQ(Tree(out()), Tree(source.path()));
    if (level == 0) {
      // The contents add up to 70000 + 997 * (0 + 1 + ... + 39) = 847660 bytes. At level 0 nothing
      // shrinks, so with its framing and directory the archive must be larger than that.
      EXPECT_GT(fs::file_size(archive), 70000u + 40 * 39 * 997 / 2);  // stored blocks
    }
    // Overwritten on each pass, so after the loop it holds the size of the last archive, the one
    // at level 12; the order of the levels matters for the check below.
    smallest = fs::file_size(archive);
  }
  EXPECT_LT(smallest, first.size());  // level 12 packs tighter than the default
  EXPECT_THROW(DatPackFolder(source.path(), work_.path() / "x.dat", DatPackOptions{true, 13, 1}), IoError);
  // The bad level is turned down without leaving an archive behind.
  EXPECT_FALSE(fs::exists(work_.path() / "x.dat"));
}

TEST_F(DatUnpackTest, refusedEntriesAreReportedAndTheRestIsWritten) {
  // Seven entries, of which one is written and six refused. The last differs from the second only
  // in case; the two count as the same name even where the file system would keep them apart, and
  // the earlier one wins.
  const fs::path archive = Archive({{"..\\escape.txt", "x"},
                                    {"dlg\\good.dlg", "good", true},
                                    {"C:\\windows\\evil.txt", "x"},
                                    {"dlg\\..\\..\\evil.txt", "x"},
                                    {"\\rooted.txt", "x"},
                                    {"dlg\\nul.txt", "x"},
                                    {"DLG\\Good.dlg", "the same name again"}});
  const DatUnpackResult result = Unpack(archive);
  EXPECT_EQ(result.written, 1);
  // ASSERT and not EXPECT, because the lines below index into the list. Refusals keep directory
  // order and skip the good entry, so nul.txt, sixth in the archive, is refused[4].
  ASSERT_EQ(result.refused.size(), 6u);
  EXPECT_NE(result.refused[0].find("\"..\\escape.txt\" cannot be unpacked"), std::string::npos)
      << result.refused[0];
  EXPECT_NE(result.refused[4].find("\"dlg\\nul.txt\" cannot be unpacked: \"nul.txt\" is the name of a device on Windows"),
            std::string::npos)
      << result.refused[4];
  EXPECT_NE(result.refused[5].find("an earlier entry has the same name"), std::string::npos) << result.refused[5];
  EXPECT_EQ(Tree(out()), (std::map<std::string, std::string>{{"dlg/good.dlg", "good"}}));
  EXPECT_EQ(Tree(work_.path()).size(), 2u);  // the archive and the one file: nothing landed outside
}

#ifndef _WIN32
// Files that exist here under names Windows reserves are not packed: the
// archive would not unpack there. Nothing is written.
TEST_F(DatUnpackTest, packingRefusesNamesWindowsReservesAndWritesNothing) {
  for (const char* name : {"aux.dlg", "dlg.", "notes "}) {
    SCOPED_TRACE(name);
    const fs::path folder = work_.path() / "reserved";
    // Clears the previous name's file; left in place, it would cause the refusal instead of the
    // name under test.
    fs::remove_all(folder);
    fs::create_directories(folder / "dlg");
    // A file that could be packed, to show that one bad name stops the whole archive and is not
    // merely skipped.
    WriteFile(folder / "dlg" / "good.dlg", "good");
    WriteFile(folder / "dlg" / name, "x");
    const fs::path archive = work_.path() / "reserved.dat";
    try {
      DatPackFolder(folder, archive, true);
      ADD_FAILURE() << "packed";
    } catch (const IoError& refusal) {
      EXPECT_NE(std::string(refusal.what()).find("cannot be stored"), std::string::npos) << refusal.what();
    }
    EXPECT_FALSE(fs::exists(archive));
  }
}
#endif

// Asked to stop (Ctrl-C in the terminal), it leaves the entries not begun
// alone: what is there is whole, and nothing temporary stays behind.
TEST_F(DatUnpackTest, aStopRequestLeavesTheRestUnwrittenAndNothingHalfMade) {
  const fs::path archive = Archive({{"dlg\\a.dlg", "a", true}, {"dlg\\b.dlg", "b"}, {"dlg\\c.dlg", "c", true},
                                    {"dlg\\d.dlg", "d"}, {"dlg\\e.dlg", "e"}});
  DatUnpackOptions options;
  // With one job the entries are taken in order, so which two are finished is certain.
  options.jobs = 1;
  int asked = 0;
  // Answers false on the first two calls and true from the third on. Asked once before each entry,
  // that lets a.dlg and b.dlg through and leaves three not begun.
  options.stop_requested = [&asked] { return ++asked > 2; };
  const DatUnpackResult result = Unpack(archive, options);
  EXPECT_EQ(result.written, 2);
  EXPECT_EQ(result.not_begun, 3);
  // Entries left out by a stop are counted in not_begun and are not reported as refused.
  EXPECT_TRUE(result.refused.empty());
  EXPECT_EQ(Tree(out()), (std::map<std::string, std::string>{{"dlg/a.dlg", "a"}, {"dlg/b.dlg", "b"}}));
}

TEST_F(DatUnpackTest, onlyPicksEntriesAndExistingFilesAreKeptUnlessOverwriting) {
  const fs::path archive =
      Archive({{"dlg\\a.dlg", "new a", true}, {"dlg\\b.dlg", "new b"}, {"scr\\a.scr", "new script"}});
  fs::create_directories(out() / "dlg");
  WriteFile(out() / "dlg" / "a.dlg", "user's a");

  // The pattern in capitals still picks both dialogs. The script matches nothing and is passed
  // over silently, neither written nor refused.
  DatUnpackResult result = Unpack(archive, Options("*.DLG", false));
  EXPECT_EQ(result.written, 1);
  ASSERT_EQ(result.refused.size(), 1u);
  EXPECT_NE(result.refused[0].find("exists already (--overwrite replaces it)"), std::string::npos);
  EXPECT_EQ(Tree(out()),
            (std::map<std::string, std::string>{{"dlg/a.dlg", "user's a"}, {"dlg/b.dlg", "new b"}}));

  // b.dlg now exists too, written by the first run, so both files are replaced and the count is 2.
  result = Unpack(archive, Options("*.dlg", true));
  EXPECT_EQ(result.written, 2);
  EXPECT_EQ(Tree(out()),
            (std::map<std::string, std::string>{{"dlg/a.dlg", "new a"}, {"dlg/b.dlg", "new b"}}));
}

TEST_F(DatUnpackTest, aLinkInTheTargetFolderIsNeverFollowed) {
  TempFolder elsewhere;
  fs::create_directories(out());
  std::error_code no_links;
  fs::create_directory_symlink(elsewhere.path(), out() / "dlg", no_links);
  if (no_links) GTEST_SKIP() << "this system makes no symbolic links here: " << no_links.message();
  // Its target does not exist, so writing through the link would create target.txt in the other
  // folder, where the emptiness check below would find it.
  fs::create_symlink(elsewhere.path() / "target.txt", out() / "top.txt");
  const fs::path archive = Archive({{"dlg\\a.dlg", "through the link"}, {"top.txt", "over the link"}});

  // Overwriting permits replacing regular files only; it must not open a way through links or
  // replace the link itself.
  for (const bool overwrite : {false, true}) {
    const DatUnpackResult result = Unpack(archive, Options("", overwrite));
    EXPECT_EQ(result.written, 0);
    ASSERT_EQ(result.refused.size(), 2u);
    EXPECT_NE(result.refused[0].find("is a symbolic link"), std::string::npos) << result.refused[0];
    EXPECT_NE(result.refused[1].find("is not a regular file"), std::string::npos) << result.refused[1];
  }
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  EXPECT_TRUE(fs::is_symlink(out() / "top.txt"));
}

TEST_F(DatUnpackTest, damagedAndOversizedStreamsAreRefusedWithNothingLeftBehind) {
  const std::string text = SampleText(50000);
  const std::string packed = Deflated(text);
  const fs::path archive = work_.path() / "game.dat";
  {
    DatWriter writer(archive);
    // The packed size is always the true length of the data, so every entry lies within the
    // archive and only the stated size or the stream can be wrong.
    auto raw = [&writer](const char* name, std::int32_t size, const std::string& data) {
      DatEntry entry;
      entry.name = name;
      entry.storage = kDatZlib;
      entry.size = size;
      entry.packed_size = static_cast<std::int32_t>(data.size());
      writer.AddRaw(entry, data);
    };
    raw("good.txt", 50000, packed);
    raw("bigger.txt", 40000, packed);   // inflates past its stated size
    raw("smaller.txt", 60000, packed);  // falls short of it
    std::string broken = packed;
    broken[broken.size() / 2] ^= 0x55;
    broken[broken.size() / 2 + 1] ^= 0x55;
    raw("broken.txt", 50000, broken);
    raw("cut.txt", 50000, packed.substr(0, packed.size() / 2));
    writer.Finish();
  }
  const DatUnpackResult result = Unpack(archive);
  EXPECT_EQ(result.written, 1);
  // The refusals come in the order the entries were added: bigger, smaller, broken, cut.
  ASSERT_EQ(result.refused.size(), 4u);
  EXPECT_NE(result.refused[0].find("more than the 40000 bytes"), std::string::npos) << result.refused[0];
  EXPECT_NE(result.refused[1].find("not the 60000"), std::string::npos) << result.refused[1];
  // rfind with position 0 looks at the very start only, so this demands that each message begin
  // with these words.
  for (const auto& refusal : result.refused) EXPECT_EQ(refusal.rfind("Cannot inflate \"", 0), 0u) << refusal;
  EXPECT_EQ(Tree(out()), (std::map<std::string, std::string>{{"good.txt", text}}));
}

TEST(InflateWholeTest, answersExactlyTheStatedBytesOrRefuses) {
  const std::string text = SampleText(100000, 5);
  const std::string packed = Deflated(text);
  EXPECT_EQ(InflateWhole(packed, text.size(), "x"), text);
  // Even empty text deflates to a few bytes of header and checksum, which is a valid stream of
  // size 0. An input with no bytes at all, tried last, is not a stream and is refused.
  EXPECT_EQ(InflateWhole(Deflated(""), 0, "empty"), "");
  // One byte too few and one too many: the stated size is an exact demand, not just an upper
  // limit.
  EXPECT_THROW(InflateWhole(packed, text.size() - 1, "x"), IoError);
  EXPECT_THROW(InflateWhole(packed, text.size() + 1, "x"), IoError);
  EXPECT_THROW(InflateWhole("not zlib at all", 10, "x"), IoError);
  EXPECT_THROW(InflateWhole("", 10, "x"), IoError);
}

}  // namespace
}  // namespace quorrin
