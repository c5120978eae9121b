/*
 * Checks how file names written the Windows way become paths on the running system. The names are
 * resolved against a base folder in a temporary directory, and the files are created first because
 * resolving looks at what exists on disk.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

TEST(PathsTest, windowsNamesResolveAgainstTheBaseFolder) {
  testing::TempFolder folder;
  folder.Write("dlg/00123Bob.dlg", "");
  folder.Write("scr/00123Bob.scr", "");
  const auto base = folder.path() / "dlg";
  // The ".." stays in the result: the path is joined, not shortened to its simplest form.
  EXPECT_EQ(ResolvePath(base, "..\\scr\\00123Bob.scr"), base / ".." / "scr" / "00123Bob.scr");
  EXPECT_EQ(ResolvePath(base, "00123Bob.dlg"), base / "00123Bob.dlg");
  // A full path wins over the base, even with both kinds of separator in it.
  EXPECT_EQ(ResolvePath(base, (folder.path() / "scr").string() + "\\00123Bob.scr"),
            folder.path() / "scr" / "00123Bob.scr");
}

TEST(PathsTest, aResolvedNameHasTheSystemsSeparatorsAndARootedNameStaysOnTheBasesDrive) {
  testing::TempFolder folder;
  const auto base = folder.path() / "dlg";
  EXPECT_EQ(PathText(ResolvePath(base, "..\\scr/00123Bob.scr")),
            PathText((base / ".." / "scr" / "00123Bob.scr").make_preferred()));
  // On Windows \games has a root but no drive; elsewhere the two are one.
  EXPECT_EQ(PathText(ResolvePath(base, "\\games\\x.dlg")),
            PathText((base.root_name() / "/games/x.dlg").make_preferred()));
}

TEST(PathsTest, aNameMissingInItsExactCaseFindsTheFileWrittenOtherwise) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows finds names without regard to case itself: the name asked for is never missing";
#endif
  testing::TempFolder folder;
  folder.Write("Semes/Condition.MES", "");
  // Each component is matched on its own, so both the folder and the file take their spelling from
  // the disk. The next check finds only the folder and corrects just that part.
  EXPECT_EQ(ResolvePath(folder.path(), "semes\\condition.mes"), folder.path() / "Semes" / "Condition.MES");
  // Nothing matches: the name comes back as written.
  EXPECT_EQ(ResolvePath(folder.path(), "semes\\value.mes"), folder.path() / "Semes" / "value.mes");
  EXPECT_EQ(ResolvePath(folder.path(), "mes\\x.mes"), folder.path() / "mes" / "x.mes");
}

TEST(PathsTest, plainFileNameTakesTheLastComponent) {
  EXPECT_EQ(PlainFileName("sound\\speech\\00123\\v1_m.mp3"), "v1_m.mp3");
  EXPECT_EQ(PlainFileName("a/b.txt"), "b.txt");
  EXPECT_EQ(PlainFileName("plain"), "plain");
  // A closing separator leaves an empty last component.
  EXPECT_EQ(PlainFileName("folder\\"), "");
}

}  // namespace
}  // namespace quorrin
