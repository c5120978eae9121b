// The dialogue reader with its checks: LoadFile reads the input as a
// dialogue file, checks every record and every link and makes its summary;
// then every record is looked up again by its number, and the lint's
// analyses (reachability findings, the shortest way to every line, the
// graph) run over the table. One DialogueLibrary serves the whole run, as in the
// program, so slots are reused from load to load.

#include <string>

#include "analysis/dialogue_graph.h"
#include "engine/dialogue_library.h"
#include "fuzz_support.h"
#include "platform/errors.h"
#include "support/dialogue_fixture.h"

using namespace quorrin;

namespace {

DialogueLibrary& Library() {
  static DialogueLibrary* library = [] {
    fuzz::World& world = fuzz::TheWorld();
    world.Begin();
    // The tests' report texts name their key and carry every kind of argument.
    world.folder.Write("messages.scp", testing::kTestMessages);
    auto* made = new DialogueLibrary(world.env);
    made->LoadProgramTexts("messages.scp");
    return made;
  }();
  return *library;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DialogueLibrary& library = Library();
  fuzz::World& world = fuzz::TheWorld();
  world.Begin();
  world.folder.Write("fuzz.dlg", fuzz::AsText(data, size));
  try {
    library.LoadFile("fuzz.dlg");
  } catch (const ProgramEnds&) {
    fuzz::Fail("a dialogue file that exists ended the program");
  }
  const int count = library.record_count();
  if (count < 0 || count > DialogueLibrary::kMaxRecords) fuzz::Fail("record_count " + std::to_string(count));
  for (int i = 0; i < count; ++i) {
    const DialogueRecord& line = library.record(i);
    const int found = library.IndexOfLine(line.number);
    if (found < 0 || found > i) fuzz::Fail("record " + std::to_string(i) + " is not found by its number");
    if (line.kind != DialogueRecordKind::kNpcLine && line.kind != DialogueRecordKind::kPlayerOption) {
      fuzz::Fail("record " + std::to_string(i) + " has the kind " + std::to_string(static_cast<std::int32_t>(line.kind)));
    }
  }

  DialogueSource source;
  source.path = "fuzz.dlg";
  for (int i = 0; i < count; ++i) source.records.push_back(library.record(i));
  const DialogueGraph graph(std::move(source));
  (void)graph.Findings();
  for (const DialogueRecord& line : graph.source().records) (void)graph.ShortestPath(line.number);
  if (GraphDot(graph).find("digraph") == std::string::npos) fuzz::Fail("the graph is not a DOT graph");
  return 0;
}
