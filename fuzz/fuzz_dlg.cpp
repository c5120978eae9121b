// The dialogue reader with its checks: DlgLoadFile reads the input as a
// dialogue file, checks every record and every link and makes its summary;
// then every record is looked up again by its number, and the lint's
// analyses (reachability findings, the shortest way to every line, the
// graph) run over the table. One DlgLib serves the whole run, as in the
// program, so slots are reused from load to load.

#include <string>

#include "analysis/dialogue_graph.h"
#include "support/dialogue_fixture.h"
#include "engine/dialogue_library.h"
#include "fuzz_support.h"
#include "platform/errors.h"

using namespace quorrin;

namespace {

DlgLib& Library() {
  static DlgLib* library = [] {
    fuzz::World& world = fuzz::TheWorld();
    world.Begin();
    // The tests' report texts name their key and carry every kind of argument.
    world.folder.Write("messages.scp", testing::kTestMessages);
    auto* made = new DlgLib(world.env);
    made->DlgLibInit("messages.scp");
    return made;
  }();
  return *library;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DlgLib& library = Library();
  fuzz::World& world = fuzz::TheWorld();
  world.Begin();
  world.folder.Write("fuzz.dlg", fuzz::AsText(data, size));
  try {
    library.DlgLoadFile("fuzz.dlg");
  } catch (const ProgramEnds&) {
    fuzz::Fail("a dialogue file that exists ended the program");
  }
  const int count = library.DlgLineCount();
  if (count < 0 || count > DlgLib::kMaxRecords) fuzz::Fail("DlgLineCount " + std::to_string(count));
  for (int i = 0; i < count; ++i) {
    const dlgfilex& line = library.DlgLines(i);
    const int found = library.DlgFindLineSilent(line.number);
    if (found < 0 || found > i) fuzz::Fail("record " + std::to_string(i) + " is not found by its number");
    if (line.lineKind != DLG_NPC_LINE && line.lineKind != DLG_PLAYER_OPTION) {
      fuzz::Fail("record " + std::to_string(i) + " has the kind " + std::to_string(line.lineKind));
    }
  }

  DialogueSource source;
  source.path = "fuzz.dlg";
  for (int i = 0; i < count; ++i) source.records.push_back(library.DlgLines(i));
  const DialogueGraph graph(std::move(source));
  (void)graph.Findings();
  for (const dlgfilex& line : graph.source().records) (void)graph.ShortestPath(line.number);
  if (GraphDot(graph).find("digraph") == std::string::npos) fuzz::Fail("the graph is not a DOT graph");
  return 0;
}
