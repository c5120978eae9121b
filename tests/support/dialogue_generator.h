#pragma once
// Dialogues made up from a seed, for tests that play many of them: NPC lines
// with options behind conditions on the character and the world, actions
// that set what other options ask for, links forward, back and to the end,
// generic lines, lines nothing leads to and sometimes a game script that
// opens the dialogue and takes options back. The same seed gives the same
// dialogue on every platform (the generator is the program's own Random).
//
// Every NPC line that is not a generic line says something only it says
// ("Line 7 speaks." and "Line 7 speaks to her."), so that a walk's output
// tells which lines it presented.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorrin::testing {

struct GeneratorSettings {
  int min_records = 10;
  int max_records = 40;
  int script_percent = 35;  // how often a dialogue comes with a script
};

struct GeneratedLine {
  std::int32_t number = 0;
  std::string text;         // field 2
  std::string female_text;  // field 3
  // A "G:" line: drawn from a list of the program's texts, or handing the
  // presentation to another line. Its own text is never shown as written.
  bool generic = false;
  // Nothing links, flashes, hands off or opens the dialogue here.
  bool unreachable = false;
  std::vector<std::int32_t> options;  // the option numbers below it, in order
};

struct GeneratedModule {
  std::uint32_t seed = 0;
  std::string dialogue;       // the dialogue file's text
  std::string script_source;  // for CompileGameScriptSource; empty without a script
  int records = 0;
  // The NPC lines in file order; the first one starts a dialogue without a script.
  std::vector<GeneratedLine> lines;

  bool has_script() const { return !script_source.empty(); }
  const GeneratedLine* Line(std::int32_t number) const;
  // The dialogue and its script as one text, for a failure message.
  std::string Listing() const;
};

GeneratedModule GenerateDialogue(std::uint32_t seed, const GeneratorSettings& settings = {});

}  // namespace quorrin::testing
