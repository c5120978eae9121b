/*
 * Drives the `dat` subcommands pack, list, extract, unpack and cache through RunCliWith and checks
 * the exit status, the two output streams and the files left on disk. Every test starts with a
 * fresh tree of four files and packs it into game.dat in a second folder, because the later
 * commands work on that archive. The byte total in the expected output follows from the tree:
 * 20000 + 8196 + 0 + 3 = 28199.
 */
#include <gtest/gtest.h>

#include "cli/cli_runner.h"
#include "dat_fixture.h"

namespace quorrin {
namespace {

using testing::CliRun;
using testing::RunCliWith;
using testing::SampleText;
using testing::TempFolder;

// The parameter is true for packing with --store and false for compressing. Only a TEST_P test may
// call GetParam; the TEST_F tests on this class run once, without a parameter.
class DatCommandTest : public ::testing::TestWithParam<bool> {
 protected:
  DatCommandTest() {
    source_.Write("dlg/00123Guard.dlg", SampleText(20000, 1));
    // The explicit length 4 is needed because the first byte is a NUL, which would otherwise end
    // the literal at once and leave an empty string.
    source_.Write("scr/00123Guard.scr", std::string("\0\x01\x02\xFF", 4) + SampleText(8192, 2));
    source_.Write("mes/empty.mes", "");
    source_.Write("top.txt", "top");
  }
  // Puts the program folder ahead of the arguments, so that the log of a run lands in
  // work_/program, where the round-trip test reads it.
  CliRun Dat(std::vector<std::string> args) {
    args.insert(args.begin(), {"--program-folder", PathText(work_.path() / "program"), "dat"});
    return RunCliWith(args);
  }
  std::string Archive() const { return PathText(work_.path() / "game.dat"); }

  // Kept apart from work_, which takes the archive, the output and the log: a file written into
  // this tree would be packed as well and upset the count of 4.
  TempFolder source_;
  TempFolder work_;
};

TEST_P(DatCommandTest, packListAndExtractRoundTripByteForByte) {
  bool store = GetParam();
  std::vector<std::string> pack = {"pack", PathText(source_.path()), Archive()};
  if (store) pack.push_back("--store");
  CliRun packed = Dat(pack);
  ASSERT_EQ(packed.status, 0) << packed.err;
  EXPECT_EQ(packed.out, "Packed 4 files into " + Archive() + "\n");

  CliRun list = Dat({"list", Archive()});
  ASSERT_EQ(list.status, 0) << list.err;
  std::vector<std::string> names;
  std::istringstream lines(list.out);
  // Only the text before the first tab is the name; the names cut out here are passed back to
  // `extract` below.
  for (std::string line; std::getline(lines, line);) names.push_back(line.substr(0, line.find('\t')));
  EXPECT_EQ(names, (std::vector<std::string>{"dlg\\00123Guard.dlg", "mes\\empty.mes", "scr\\00123Guard.scr",
                                             "top.txt"}));
  // After the name come storage, size and packed size. A stored entry has storage 1 and packed
  // size 0; for a compressed one the packed size depends on the compressor, so the expected text
  // stops before it.
  if (store) {
    EXPECT_NE(list.out.find("top.txt\t1\t3\t0\n"), std::string::npos) << list.out;
  } else {
    EXPECT_NE(list.out.find("dlg\\00123Guard.dlg\t2\t20000\t"), std::string::npos) << list.out;
  }

  std::vector<std::string> extract = {"extract", Archive()};
  extract.insert(extract.end(), names.begin(), names.end());
  extract.push_back("--to");
  extract.push_back(PathText(work_.path() / "out"));
  CliRun extracted = Dat(extract);
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  // `extract` drops the folders inside the archive and writes plain file names, unlike `unpack`,
  // which rebuilds the tree.
  for (const auto& [inside, plain] :
       {std::pair{"dlg/00123Guard.dlg", "00123Guard.dlg"}, std::pair{"scr/00123Guard.scr", "00123Guard.scr"},
        std::pair{"mes/empty.mes", "empty.mes"}, std::pair{"top.txt", "top.txt"}}) {
    EXPECT_EQ(work_.Read(std::string("out/") + plain), source_.Read(inside)) << inside;
  }
  EXPECT_NE(work_.Read("program/datlib.log").find("DAT_LOAD: Got 4 files."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(StoredAndCompressed, DatCommandTest, ::testing::Values(true, false));

TEST_F(DatCommandTest, unpackWritesTheTreeAndAKeptFileMakesItsStatusOne) {
  ASSERT_EQ(Dat({"pack", PathText(source_.path()), Archive()}).status, 0);
  const std::string out = PathText(work_.path() / "out");
  CliRun run = Dat({"unpack", Archive(), "--to", out});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Unpacked 4 of 4 entries (28199 bytes) into " + out + "\n");
  EXPECT_EQ(run.err, "");  // no progress line when standard error is not a terminal
  for (const char* inside : {"dlg/00123Guard.dlg", "scr/00123Guard.scr", "mes/empty.mes", "top.txt"}) {
    EXPECT_EQ(work_.Read(std::string("out/") + inside), source_.Read(inside)) << inside;
  }

  // The pattern matches dlg\00123Guard.dlg in spite of its case, hence 1 entry; the file from the
  // first unpack is kept, hence 0 unpacked and status 1.
  run = Dat({"unpack", Archive(), "--to", out, "--only", "*.DLG"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Unpacked 0 of 1 entries (0 bytes) into " + out + "\n");
  EXPECT_NE(run.err.find("exists already (--overwrite replaces it)"), std::string::npos) << run.err;
  EXPECT_EQ(Dat({"unpack", Archive(), "--to", out, "--only", "*.DLG", "--overwrite"}).status, 0);
  EXPECT_EQ(Dat({"unpack", Archive()}).status, 2);  // --to is required
}

TEST_F(DatCommandTest, aCacheListsTheSameDirectory) {
  ASSERT_EQ(Dat({"pack", PathText(source_.path()), Archive()}).status, 0);
  CliRun cache = Dat({"cache", Archive(), "--to", PathText(work_.path() / "game.inf")});
  ASSERT_EQ(cache.status, 0) << cache.err;

  ScriptedUi ui;
  FixedClock clock({});
  Env cache_env(ui, clock, work_.path());
  DatLibrary lib(cache_env);
  DatArchive from_cache;
  // The cache is found from the archive's name: asked for game.dat, the library reads the game.inf
  // written above.
  lib.ReadDirectoryCache(from_cache, PathText(work_.path()), "game.dat");
  EXPECT_EQ(
      testing::EntryNames(from_cache),
      (std::vector<std::string>{"dlg\\00123Guard.dlg", "mes\\empty.mes", "scr\\00123Guard.scr", "top.txt"}));
  DatArchive from_archive;
  lib.ReadDirectory(from_archive, Archive());
  for (int i = 0; i < from_archive.count(); ++i) {
    EXPECT_EQ(from_cache.entry(i).offset, from_archive.entry(i).offset) << i;
    EXPECT_EQ(from_cache.entry(i).size, from_archive.entry(i).size) << i;
    EXPECT_EQ(from_cache.entry(i).packed_size, from_archive.entry(i).packed_size) << i;
  }
}

TEST_F(DatCommandTest, failuresGoToStderrWithANonZeroStatus) {
  ASSERT_EQ(Dat({"pack", PathText(source_.path()), Archive()}).status, 0);

  CliRun missing = Dat({"list", PathText(work_.path() / "none.dat")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("none.dat"), std::string::npos) << missing.err;
  EXPECT_TRUE(missing.out.empty());

  work_.Write("out/top.txt", "the writer's own");
  // One request fails for a missing name and one for a file in the way, yet the third is still
  // extracted, and standard output names that file alone. Its forward slash is accepted here,
  // though DatFindEntry itself matches backslashes only.
  CliRun partly = Dat({"extract", Archive(), "nothing\\here.txt", "top.txt", "mes/empty.mes", "--to",
                       PathText(work_.path() / "out")});
  EXPECT_EQ(partly.status, 1);
  EXPECT_NE(partly.err.find("No entry \"nothing\\here.txt\""), std::string::npos) << partly.err;
  EXPECT_NE(partly.err.find("exists already"), std::string::npos) << partly.err;
  EXPECT_EQ(work_.Read("out/top.txt"), "the writer's own");
  EXPECT_EQ(partly.out, PathText(work_.path() / "out" / "empty.mes") + "\n");

  work_.Write("damaged.dat", "far too short");
  CliRun damaged = Dat({"list", PathText(work_.path() / "damaged.dat")});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.err.find("too few for a DAT archive"), std::string::npos) << damaged.err;

  EXPECT_EQ(Dat({"pack", PathText(work_.path() / "no-folder"), Archive()}).status, 1);
  // Status 2 marks a command line that cannot be run as given, status 1 a command that ran and
  // failed.
  EXPECT_EQ(Dat({"extract", Archive()}).status, 2);
}

}  // namespace
}  // namespace quorrin
