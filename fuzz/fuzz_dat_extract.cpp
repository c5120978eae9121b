// Extraction: the input is written as an archive, its directory read, and up
// to 8 of its entries (stored and zlib) copied out into the work folder;
// then the clean-up deletes the copies. Every copy must land directly in the
// work folder, no larger than its entry states, and after the clean-up only
// the archive may be left: no copy, no ".zlib" intermediate, no temporary
// file. Then the whole archive is unpacked into a folder of the work
// folder: every file must land inside it, no larger than some entry states,
// and no temporary file may stay. Last, the input is inflated on its own as
// a zlib stream.

#include <string>

#include "archive/dat_library.h"
#include "archive/dat_unpack.h"
#include "fuzz_support.h"
#include "platform/errors.h"
#include "platform/files.h"

using namespace quorrin;

namespace {

constexpr int kMaxExtractions = 8;

// Extracts entries one by one and cleans up: only fuzz.dat stays.
void ExtractAll(fuzz::World& world, DatLibrary& library, DatArchive& header) {
  for (int i = 0; i < header.count() && i < kMaxExtractions; ++i) {
    // A name may stand twice in a directory; extraction takes its first entry.
    const DatEntry entry = header.entry(*DatFindEntry(header, header.entry(i).name));
    try {
      std::optional<std::filesystem::path> written = library.ExtractEntry(header, entry.name);
      if (!written) fuzz::Fail("an entry of the directory was not found by its own name");
      world.folder.ExpectInside(*written, "a copy");
      const auto copied = static_cast<std::int64_t>(std::filesystem::file_size(*written));
      if (copied > std::max<std::int32_t>(entry.size, 0)) {
        fuzz::Fail("a copy of " + std::to_string(copied) + " bytes from an entry of " +
                   std::to_string(entry.size));
      }
    } catch (const QuorrinError&) {
    }
  }
  library.DeleteExtractedCopies(header, PathText(world.folder.path()) + "/");
  const std::vector<std::string> left = world.folder.Names();
  if (left != std::vector<std::string>{"fuzz.dat"}) {
    std::string names;
    for (const std::string& name : left) names += " " + name;
    fuzz::Fail("after the clean-up the work folder holds" + names);
  }
}

void UnpackAll(fuzz::World& world, const DatArchive& header) {
  std::int32_t largest = 0;
  for (const DatEntry& entry : header.entries()) largest = std::max(largest, entry.size);
  const std::filesystem::path out = world.folder.path() / "out";
  try {
    DatUnpack(header, world.folder.path() / "fuzz.dat", out, {});
  } catch (const QuorrinError&) {
  }
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(world.folder.path(), error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::filesystem::path& file = it->path();
    if (file == world.folder.path() / "fuzz.dat" || it->is_directory()) continue;
    if (file.lexically_relative(out).native().rfind("..", 0) == 0)
      fuzz::Fail("a file unpacked outside its folder");
    if (PathText(file).find(".unpacking-") != std::string::npos)
      fuzz::Fail("an unpacking left its temporary file");
    if (static_cast<std::int64_t>(it->file_size()) > largest)
      fuzz::Fail("an unpacked file larger than any entry");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::World& world = fuzz::TheWorld();
  world.Begin();
  world.folder.Write("fuzz.dat", fuzz::AsText(data, size));
  {
    DatLibrary library(world.env);
    DatArchive header;
    bool read = true;
    try {
      library.ReadDirectory(header, "fuzz.dat");
    } catch (const QuorrinError&) {
      read = false;
    }
    if (read) {
      ExtractAll(world, library, header);  // the folder holds only fuzz.dat again after it
      UnpackAll(world, header);
    }
  }

  world.Begin();
  world.folder.Write("in.zlib", fuzz::AsText(data, size));
  DatLibrary library(world.env);
  try {
    library.InflateFile("in.zlib", "out.bin");
    if (world.folder.Names() != std::vector<std::string>{"out.bin"}) {
      fuzz::Fail("an inflation kept its source or made other files");
    }
  } catch (const QuorrinError&) {
    if (world.folder.Names() != std::vector<std::string>{"in.zlib"}) {
      fuzz::Fail("a failed inflation left files behind or lost its source");
    }
  }
  return 0;
}
