#pragma once
// What a dialogue allows, read from its files without playing it: which NPC
// lines the NPC's game script and the options' links reach, the shortest way
// to a line, findings for the lint, and a Graphviz picture.
//
// The script is read the way the runner walks it: from line 0, and from each
// line an option returns to, line after line, through gotos (action 3),
// until a line ends the run (action 1) or opens the dialogue (action 4). A
// line with a condition may take its action or its alternative: conditions
// are not evaluated, either way counts. Only literal line numbers are
// followed; a goto or an opening whose line is held in a variable is noted.
// Presenting a line runs its actions, where "fl N" flashes line N (shown
// without options); a generic parameter with code 9 ("G: text, 9 25") hands
// the presentation to another line. Every option of a presented line may be
// listed: its restrictions are what a character must meet, not evaluated.
//
// A dialogue without a script starts at the line the user picks; the
// analyses take its first NPC line, as the start line list offers it first.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/dat_directory.h"
#include "engine/dialogue_files.h"
#include "engine/dialogue_library.h"
#include "engine/dialogue_rules.h"
#include "gamescripts/game_script.h"
#include "gamescripts/vocabulary.h"

namespace quorrin {

struct DialogueSource {
  std::string path;                     // the dialogue, as shown to the user
  std::vector<DialogueRecord> records;  // the line table in file order
  std::optional<GameScript> script;     // the NPC's game script, when there is one
  std::string script_path;              // where the script is (or was looked for)
};

// The loaded line table with the dialogue's script. Throws IoError or
// LimitError when the script is there but cannot be read.
DialogueSource DialogueSourceFromTable(const DialogueLibrary& dlg, const DialogueFiles& files,
                                       std::string shown_path);

// A lint finding: the file (dialogue or script), the line (line feeds from 0
// for a dialogue record, the script line for a script), the text. A finding
// about a dialogue record also names the record (its table index) and the
// field (1 to 7) that shows the problem, so an editor can mark the field.
struct DialogueFinding {
  std::string file;
  int line = 0;
  std::string text;
  int record = -1;  // -1: a finding about the script
  int field = 1;
};

class DialogueGraph {
 public:
  enum class StateKind { kScript, kNode, kFlash };
  // Where the walk can be: the script running at a line, or a table record
  // presented with its options (kNode) or without them (kFlash).
  struct State {
    StateKind kind = StateKind::kScript;
    int at = 0;
    bool operator==(const State&) const = default;
  };
  enum class Branch { kAlways, kHolds, kFails };
  enum class EdgeKind {
    kScriptNext,   // the script goes on at the next line
    kScriptGoto,   // action 3
    kScriptOpen,   // action 4
    kScriptFlash,  // actions 23 and 24: a line shown without options; the script goes on
    kActionFlash,  // "fl N" among a presented line's actions
    kHandOff,      // a generic parameter with code 9
    kChoose,       // an option's link to a line
    kChooseFlash,  // "fl N" among a chosen option's actions
    kReturn,       // an option's negative link: back into the script
  };
  struct Edge {
    EdgeKind kind = EdgeKind::kScriptNext;
    State from;
    State to;
    int script_line = -1;  // script edges: the line whose statement it is
    Branch branch = Branch::kAlways;
    int option = -1;  // choice edges: the option's table index
    std::int32_t flashed = 0;
  };

  explicit DialogueGraph(DialogueSource source);

  const DialogueSource& source() const { return source_; }
  int ScriptLineCount() const;
  // The table index of the first record numbered `number`, or -1.
  int FindLine(std::int32_t number) const;
  // The states the walk begins in (none for a script without lines).
  const std::vector<State>& roots() const { return roots_; }
  std::vector<Edge> Successors(const State& state) const;

  // Whether a record can be presented (NPC lines, and records links name)
  // or, for an option, listed.
  bool Reached(int index) const;
  bool Reached(const State& state) const;
  // The table index of the record whose presentation lists option `index`
  // (the record before its run of options), or -1.
  int OwnerOf(int index) const;

  // The lint's reachability findings, in file order, and notes on what the
  // analysis could not follow.
  std::vector<DialogueFinding> Findings() const;
  const std::vector<std::string>& notes() const { return notes_; }

  // The way to the record numbered `number` with the fewest choices; the
  // edges from a root, and for an option the last edge is its choice.
  struct Path {
    State root;
    std::vector<Edge> edges;
    int choices = 0;
  };
  std::optional<Path> ShortestPath(std::int32_t number) const;

 private:
  struct Presentation {
    bool hands_off = false;  // a code 9 parameter, or a parameter that stops it
    int hand_off_to = -1;    // table index
    bool hand_off_hidden = false;
    std::vector<std::int32_t> flashes;  // "fl N" of its actions, in order
    bool actions_stop = false;          // an action stops with an error before the options
    int listable_end = 0;               // options from index+1 to this are listed
  };
  struct OptionFacts {
    std::optional<std::int32_t> link;  // none: not a number
    std::vector<std::int32_t> flashes;
    bool actions_stop = false;
  };

  // The state's index in the tables below; -1 for a line or record the
  // dialogue does not have.
  int StateId(const State& state) const;
  // Whether option `index` is listed when the record before its run of
  // options is presented.
  bool Listed(int index) const;
  void ScriptSuccessors(int line, std::vector<Edge>& edges) const;
  void Explore();
  void Note(std::string text);

  DialogueSource source_;
  std::unordered_map<std::int32_t, int> first_of_number_;  // line number -> table index
  int stride_;  // state ids: kind * stride_ + at
  std::vector<Presentation> presentations_;
  std::vector<OptionFacts> options_;
  std::vector<State> roots_;
  std::vector<int> distance_;  // by state id; -1 unreached
  std::vector<Edge> parent_;   // by state id: the edge the shortest way came by
  std::vector<bool> has_parent_;
  std::vector<std::string> notes_;
};

// The dialogue as a Graphviz DOT graph: NPC lines (boxes) and options
// (ellipses), links, the script's openings and returns into it, the end;
// lines never reached drawn dashed in red. Texts stay in the Windows ANSI
// code page.
std::string GraphDot(const DialogueGraph& graph);

}  // namespace quorrin
