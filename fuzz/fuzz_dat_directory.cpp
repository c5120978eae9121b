// The archive directory reader and the directory cache (.inf) reader, both
// on the input: first as a whole archive, then as a cache. What either reads
// must hold in a directory table, find every name again, and survive being
// written as a cache and read back.

#include <sstream>
#include <string>
#include <vector>

#include "archive/dat_directory.h"
#include "archive/dat_format.h"
#include "fuzz_support.h"
#include "platform/errors.h"

using namespace quorrin;

namespace {

void Check(std::vector<DatEntry> entries) {
  if (entries.size() > static_cast<std::size_t>(kDatMaxEntries))
    fuzz::Fail("more entries than the table holds");
  for (const DatEntry& entry : entries) {
    if (entry.name.size() > static_cast<std::size_t>(kDatMaxNameLength)) fuzz::Fail("a name past its buffer");
  }
  // Written as a cache and read back, the directory keeps every name and field.
  const std::string cache = DatEncodeDirectory(entries);
  std::istringstream in(cache);
  std::vector<DatEntry> again = DatReadCacheEntries(in, static_cast<std::int64_t>(cache.size()), "again.inf");
  if (again.size() != entries.size()) fuzz::Fail("the cache of a directory holds another number of entries");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const DatEntry& a = entries[i];
    const DatEntry& b = again[i];
    if (a.name != b.name || a.extra != b.extra || a.storage != b.storage || a.size != b.size ||
        a.packed_size != b.packed_size || a.offset != b.offset) {
      fuzz::Fail("entry " + std::to_string(i) + " changes when written as a cache and read back");
    }
  }

  DatArchive header;
  header.Assign(std::move(entries));
  for (int i = 0; i < header.count(); ++i) {
    const std::string& name = header.entry(i).name;
    std::optional<int> found = DatFindEntry(header, name);
    if (!found || *found > i) fuzz::Fail("entry " + std::to_string(i) + " is not found by its name");
    if (!DatHasFolder(header, DatFolderPart(name))) fuzz::Fail("the folder of an entry is not found");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(fuzz::AsText(data, size));
  const auto length = static_cast<std::int64_t>(bytes.size());
  try {
    std::istringstream in(bytes);
    Check(DatReadDirectory(in, length, "fuzz.dat", &fuzz::TheWorld().ui).entries);
  } catch (const QuorrinError&) {
  }
  try {
    std::istringstream in(bytes);
    Check(DatReadCacheEntries(in, length, "fuzz.inf"));
  } catch (const QuorrinError&) {
  }
  return 0;
}
