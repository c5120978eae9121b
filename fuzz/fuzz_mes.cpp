// The message-file reader: CountMesFileEntries and ReadMesFileEntry on the input as
// a .mes file, for a few entry numbers.

#include <string>

#include "fuzz_support.h"
#include "platform/errors.h"
#include "text/mes_file.h"

using namespace quorrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::World& world = fuzz::TheWorld();
  world.Begin();
  world.folder.Write("fuzz.mes", fuzz::AsText(data, size));
  if (CountMesFileEntries("fuzz.mes", world.env) < 0) fuzz::Fail("a negative entry count");
  for (int n : {0, 1, 2, 7, 12, -1, 160}) {
    try {
      (void)ReadMesFileEntry(n, "fuzz.mes", world.env);
    } catch (const QuorrinError&) {
    }
  }
  return 0;
}
