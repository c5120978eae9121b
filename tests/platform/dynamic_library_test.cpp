/*
 * Opens a small probe library to check loading by path, by bare name and through PATH, along with
 * the state left by a failure, a move and a close. A closed DynamicLibrary answers Symbol with
 * null. Tests of the bare-name search first change into a temporary folder holding a copy of the
 * probe, so a wrong lookup there would succeed and be noticed.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "platform/files.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

const std::filesystem::path kProbe = QUORRIN_PROBE_LIBRARY;
constexpr const char* kProbeEntryPoint = "quorrin_probe_answer";
using ProbeAnswer = int (*)();

TEST(DynamicLibraryTest, failsOnALibraryThatIsNotThereAndNamesIt) {
  testing::TempFolder folder;
  const std::filesystem::path cases[] = {
      folder.path() / "quorrin_no_such_library.so",  // a full path
      "quorrin_no_such_library.so",                  // the system's search
  };
  for (const std::filesystem::path& file : cases) {
    SCOPED_TRACE(PathText(file));
    // A fresh object for each case, so that no error text from the previous one can satisfy the
    // check.
    DynamicLibrary library;
    EXPECT_FALSE(library.Open(file));
    EXPECT_FALSE(library.is_open());
    EXPECT_NE(library.error().find(PathText(file)), std::string::npos) << library.error();
    EXPECT_EQ(library.Symbol(kProbeEntryPoint), nullptr);
  }
}

TEST(DynamicLibraryTest, findsTheEntryPointsOfALibraryOpenedByItsPath) {
  DynamicLibrary library;
  ASSERT_TRUE(library.Open(kProbe)) << library.error();
  EXPECT_TRUE(library.error().empty()) << library.error();
  EXPECT_EQ(library.Symbol("quorrin_probe_no_such_entry_point"), nullptr);

  // Moved, it stays open in its new owner and leaves nothing behind.
  DynamicLibrary owner = std::move(library);
  // Reading the moved-from object is intended here: the class promises that it is closed.
  EXPECT_FALSE(library.is_open());
  ASSERT_TRUE(owner.is_open());
  // The cast has to match the probe's real signature, and the pointer may be called only while
  // owner is open, hence before Close.
  auto answer = reinterpret_cast<ProbeAnswer>(owner.Symbol(kProbeEntryPoint));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 4711);

  owner.Close();
  EXPECT_FALSE(owner.is_open());
  EXPECT_EQ(owner.Symbol(kProbeEntryPoint), nullptr);
}

TEST(DynamicLibraryTest, neverTakesABareNameFromTheCurrentFolder) {
  testing::TempFolder folder;
  // The copy has a name of its own, so the search cannot find the original probe instead.
  const std::filesystem::path name = "quorrin_probe_copy" + kProbe.extension().string();
  std::filesystem::copy_file(kProbe, folder.path() / name);
  // Declared after folder and therefore destroyed first, while the folder still exists.
  testing::ScopedWorkingFolder working(folder.path());

  DynamicLibrary library;
  EXPECT_FALSE(library.Open(name)) << "loaded from the current folder";
  EXPECT_FALSE(library.error().empty());
  // The copy itself loads by its full path, so the refusal above was the
  // search's.
  ASSERT_TRUE(library.Open(folder.path() / name)) << library.error();
  EXPECT_NE(library.Symbol(kProbeEntryPoint), nullptr);
}

#ifdef _WIN32
// PATH is searched last, and only its full folders: an entry such as "." or
// "libs" would stand for the current folder.
TEST(DynamicLibraryTest, findsABareNameInTheFullFoldersOfPathOnly) {
  testing::TempFolder folder;
  const std::filesystem::path name = "quorrin_probe_on_path.dll";
  std::filesystem::create_directories(folder.path() / "libs");
  std::filesystem::copy_file(kProbe, folder.path() / "libs" / name);
  testing::ScopedWorkingFolder working(folder.path());
  {
    // Each of these entries is relative, and two of them lead to the copy in libs. The block ends
    // this PATH before the next one is set.
    testing::ScopedEnv path("PATH", std::string(".;libs;.\\libs"));
    DynamicLibrary library;
    EXPECT_FALSE(library.Open(name)) << "loaded through a relative PATH entry";
  }
  // The relative entry comes first to show that it is skipped without ending the search.
  testing::ScopedEnv path("PATH", std::string("libs;") + PathText(folder.path() / "libs"));
  DynamicLibrary library;
  ASSERT_TRUE(library.Open(name)) << library.error();
  EXPECT_NE(library.Symbol(kProbeEntryPoint), nullptr);
}
#endif

TEST(DynamicLibraryTest, findsASystemLibraryByItsBareName) {
  DynamicLibrary library;
  if (!library.Open(QUORRIN_SYSTEM_LIBRARY)) {
    // A system without this library says nothing about Open, so the test is skipped, not failed.
    GTEST_SKIP() << "this system has no " << QUORRIN_SYSTEM_LIBRARY << ": " << library.error();
  }
  EXPECT_NE(library.Symbol(QUORRIN_SYSTEM_SYMBOL), nullptr);
}

}  // namespace
}  // namespace quorrin
