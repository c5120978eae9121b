/*
 * Turns a dialogue and its optional script into a graph of states and finds the fewest choices
 * needed to reach each one. The constructor first digests every record into what its presentation
 * does and what choosing it does, then picks the roots and runs Explore. Explore asks Successors
 * for the edges of each state and stores distances and parent edges by state id. Reached, Listed
 * and ShortestPath only read those tables, so they depend on the constructor having finished. Ways
 * that cannot be followed end up in the notes.
 */
#include "analysis/dialogue_graph.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <set>

#include "gamescripts/game_script_file.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/format.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

using State = DialogueGraph::State;
using StateKind = DialogueGraph::StateKind;
using Edge = DialogueGraph::Edge;
using EdgeKind = DialogueGraph::EdgeKind;
using Branch = DialogueGraph::Branch;


// The flashes of an action field up to the first item that stops it with an
// error, as the engine runs the field.
std::vector<std::int32_t> ActionFlashes(const std::string& field, bool& stops) {
  std::vector<std::int32_t> flashes;
  const std::vector<ActionItem> items = ActionItems(field);
  const std::size_t carried_out = ActionItemsCarriedOut(items);
  // Set when at least one item was left undone; callers use it to drop what would come after the
  // actions.
  stops = carried_out < items.size();
  for (std::size_t k = 0; k < carried_out; ++k) {
    const ActionStep step = ReadActionItem(items[k]);
    if (step.code != nullptr && step.code->effect == ActionEffect::kFlash) flashes.push_back(*step.number);
  }
  return flashes;
}

// What a script statement does to the run; kNothing for one the walk does
// not carry out.
ScriptActionKind KindOf(const ScriptStatement& statement) {
  const ScriptActionRule* rule = FindScriptAction(statement.opcode);
  return rule != nullptr ? rule->kind : ScriptActionKind::kNothing;
}

bool IsLiteral(const ScriptStatement& statement) {
  // Looks at the first operand only, the one ScriptSuccessors reads as the line number.
  return statement.operand_kinds[0] == OperandKind::kNumber;
}


}  // namespace

DialogueSource DialogueSourceFromTable(const DialogueLibrary& dlg, const DialogueFiles& files,
                                       std::string shown_path) {
  DialogueSource source;
  source.path = std::move(shown_path);
  for (int i = 0; i < dlg.record_count(); ++i) source.records.push_back(dlg.record(i));
  const std::filesystem::path& script = files.script;
  // Filled in even when no such file exists, because the constructor's note names the place that
  // was looked at.
  source.script_path = PathText(script);
  std::error_code error;
  // The overload with an error code does not throw when the path cannot be examined; the dialogue
  // then counts as having no script.
  if (std::filesystem::is_regular_file(script, error)) {
    std::ifstream in(script, std::ios::binary);
    if (!in) throw IoError("Cannot open the script " + source.script_path);
    GameScript record;
    ReadGameScript(in, script.filename().string(), record);
    source.script = record;
  }
  return source;
}

// DialogueGraph ----------------------------------------------------------------

DialogueGraph::DialogueGraph(DialogueSource source)
    : source_(std::move(source)),
      stride_(std::max(static_cast<int>(source_.records.size()), ScriptLineCount()) + 1) {
  const auto& records = source_.records;
  const int count = static_cast<int>(records.size());
  // The first record of each number is the one a link finds.
  first_of_number_.reserve(records.size());
  // emplace leaves an existing entry alone: if records 3 and 8 both have number 20, a link to 20
  // finds record 3. The whole map is filled before the next loop, since a hand-over may name a
  // line further down.
  for (int i = 0; i < count; ++i) first_of_number_.emplace(records[static_cast<std::size_t>(i)].number, i);
  presentations_.resize(records.size());
  options_.resize(records.size());
  for (int i = 0; i < count; ++i) {
    const DialogueRecord& r = records[static_cast<std::size_t>(i)];
    Presentation& p = presentations_[static_cast<std::size_t>(i)];
    // Generic parameters, read as the presentation reads them: it stops at
    // one it cannot read, or hands off at a code 9.
    const GenericParameters generic = ReadGenericParameters(r.text);
    // hand_off_to stays -1 here, so Successors gives this record no edges at all: neither flashes
    // nor options.
    if (generic.unreadable) p.hands_off = true;
    if (generic.hands_off) {
      const GenericParameter& parameter = generic.parameters[generic.stop];
      p.hands_off = true;
      p.hand_off_to = FindLine(*parameter.target_number);
      p.hand_off_hidden = parameter.flash;
    }
    p.flashes = ActionFlashes(r.actions, p.actions_stop);
    // One past the last option that can be listed. For record 4 followed by options 5, 6 and 7,
    // where the link of 6 is no number, it ends as 6 and only option 5 is listed.
    p.listable_end = i + 1;
    while (p.listable_end < count && records[static_cast<std::size_t>(p.listable_end)].is_option()) {
      const DialogueRecord& option = records[static_cast<std::size_t>(p.listable_end)];
      // A link that is no number ends the listing at that option.
      if (!option.link.empty() && !TryStrToInt(option.link)) break;
      ++p.listable_end;
    }
    // Other records keep empty facts, so options_ can be indexed by table index like
    // presentations_.
    if (r.is_option()) {
      OptionFacts& o = options_[static_cast<std::size_t>(i)];
      o.link = r.link.empty() ? std::optional<std::int32_t>(0) : TryStrToInt(r.link);
      o.flashes = ActionFlashes(r.actions, o.actions_stop);
    }
  }

  if (source_.script) {
    if (ScriptLineCount() > 0) {
      roots_.push_back({StateKind::kScript, 0});
    } else {
      // No root is added, so Explore reaches nothing and every record counts as unreached.
      Note("The script " + source_.script_path + " has no lines: it never opens the dialogue.");
    }
  } else {
    auto first =
        std::find_if(records.begin(), records.end(), [](const DialogueRecord& r) { return r.is_npc_line(); });
    if (first != records.end()) {
      roots_.push_back({StateKind::kNode, static_cast<int>(first - records.begin())});
      Note("No script (looked for " + source_.script_path +
           "): the walk is taken to start at the first NPC line, " + IntToStr(first->number) + ".");
    }
  }
  // Has to come last: it reads the roots, presentations and option facts set up above.
  Explore();
}

void DialogueGraph::Note(std::string text) {
  // The same text is kept once, as when the action and the alternative of one script line both go
  // to a variable.
  if (std::find(notes_.begin(), notes_.end(), text) == notes_.end()) notes_.push_back(std::move(text));
}

// Gives 0 without a script, so bounds checks against it reject every script line and callers need
// not ask whether there is one.
int DialogueGraph::ScriptLineCount() const { return source_.script ? source_.script->ValidLineCount() : 0; }

int DialogueGraph::FindLine(std::int32_t number) const {
  const auto found = first_of_number_.find(number);
  return found == first_of_number_.end() ? -1 : found->second;
}

int DialogueGraph::StateId(const State& state) const {
  const int limit =
      state.kind == StateKind::kScript ? ScriptLineCount() : static_cast<int>(source_.records.size());
  if (state.at < 0 || state.at >= limit) return -1;
  return static_cast<int>(state.kind) * stride_ + state.at;
}

int DialogueGraph::OwnerOf(int index) const {
  // A record that is not an option is its own owner. The result is -1 when the run of options
  // starts at the top of the table.
  int i = index;
  while (i >= 0 && source_.records[static_cast<std::size_t>(i)].is_option()) --i;
  return i;
}

void DialogueGraph::ScriptSuccessors(int line, std::vector<Edge>& edges) const {
  const ScriptLine& current = source_.script->lines[static_cast<std::size_t>(line)];
  const State from{StateKind::kScript, line};
  const int count = ScriptLineCount();
  // Falling off the last script line adds no edge: the run simply ends there.
  auto next = [&](Branch branch) {
    if (line + 1 < count)
      edges.push_back({EdgeKind::kScriptNext, from, {StateKind::kScript, line + 1}, line, branch});
  };
  // Adds what one statement leads to, marked with the branch that takes it. A statement that ends
  // the run, jumps or opens the dialogue does not go on to the next line.
  auto take = [&](const ScriptStatement& statement, Branch branch) {
    const std::int32_t value = statement.operand_values[0];
    switch (KindOf(statement)) {
      case ScriptActionKind::kEndRun:
        return;
      case ScriptActionKind::kGoto:
        if (!IsLiteral(statement)) {
          return;
        }
        // A goto outside the script adds no edge, so each target passed to StateId has a valid id.
        if (value >= 0 && value < count)
          edges.push_back({EdgeKind::kScriptGoto, from, {StateKind::kScript, value}, line, branch});
        return;
      case ScriptActionKind::kOpenDialogue:
        if (IsLiteral(statement) && FindLine(value) >= 0) {
          edges.push_back({EdgeKind::kScriptOpen, from, {StateKind::kNode, FindLine(value)}, line, branch});
        }
        return;
      case ScriptActionKind::kFlashLine:
        if (IsLiteral(statement) && FindLine(value) >= 0) {
          Edge edge{EdgeKind::kScriptFlash, from, {StateKind::kFlash, FindLine(value)}, line, branch};
          edge.flashed = value;
          edges.push_back(edge);
        }
        // Goes on even when the flashed line is unknown or held in a variable, since a flash does
        // not end the run.
        next(branch);
        return;
      default:
        // Statements without an effect on the walk, including those with no known rule, just lead
        // to the next line.
        next(branch);
    }
  };
  // Opcode 0 means the line has no condition, so its alternative can never be taken.
  if (current.condition.opcode == 0) {
    take(current.action, Branch::kAlways);
  } else {
    take(current.action, Branch::kHolds);
    // Without an alternative the line does nothing when its condition fails.
    take(current.else_action, Branch::kFails);
  }
}

std::vector<Edge> DialogueGraph::Successors(const State& state) const {
  std::vector<Edge> edges;
  if (state.kind == StateKind::kScript) {
    if (state.at >= 0 && state.at < ScriptLineCount()) ScriptSuccessors(state.at, edges);
    return edges;
  }
  const Presentation& p = presentations_[static_cast<std::size_t>(state.at)];
  // A hand-over replaces the whole presentation: the record's own actions and options are left
  // out, and a target that is not found leaves it without any edge.
  if (p.hands_off) {
    if (p.hand_off_to >= 0) {
      edges.push_back({EdgeKind::kHandOff,
                       state,
                       {p.hand_off_hidden ? StateKind::kFlash : StateKind::kNode, p.hand_off_to}});
    }
    return edges;
  }
  // These apply to a flashed record as well, so one flash can lead to another.
  for (std::int32_t number : p.flashes) {
    if (FindLine(number) < 0) continue;
    Edge edge{EdgeKind::kActionFlash, state, {StateKind::kFlash, FindLine(number)}};
    edge.flashed = number;
    edges.push_back(edge);
  }
  // A flashed record shows no options, and actions that stop with an error end the presentation
  // before its options are listed.
  if (state.kind == StateKind::kFlash || p.actions_stop) return edges;
  for (int j = state.at + 1; j < p.listable_end; ++j) {
    const OptionFacts& o = options_[static_cast<std::size_t>(j)];
    // The option's flashes come before its link and count even if a later action stops with an
    // error; in that case only the link is dropped.
    for (std::int32_t number : o.flashes) {
      if (FindLine(number) < 0) continue;
      Edge edge{EdgeKind::kChooseFlash, state, {StateKind::kFlash, FindLine(number)}, -1, Branch::kAlways, j};
      edge.flashed = number;
      edges.push_back(edge);
    }
    // A link of 0 passes this check but matches neither case below: it ends the dialogue and gives
    // no edge.
    if (o.actions_stop || !o.link) continue;
    const std::int32_t link = *o.link;
    if (link > 0 && FindLine(link) >= 0) {
      edges.push_back({EdgeKind::kChoose, state, {StateKind::kNode, FindLine(link)}, -1, Branch::kAlways, j});
    } else if (link < 0 && -static_cast<std::int64_t>(link) < ScriptLineCount()) {
      edges.push_back({EdgeKind::kReturn, state, {StateKind::kScript, -link}, -1, Branch::kAlways, j});
    }
  }
  return edges;
}

void DialogueGraph::Explore() {
  // One block of stride_ ids for each of the three state kinds.
  const std::size_t states = 3 * static_cast<std::size_t>(stride_);
  distance_.assign(states, -1);
  parent_.assign(states, Edge{});
  has_parent_.assign(states, false);
  // Fewest choices first: script steps and presentations cost nothing.
  std::deque<State> queue;
  for (const State& root : roots_) {
    distance_[static_cast<std::size_t>(StateId(root))] = 0;
    queue.push_back(root);
  }
  std::vector<bool> done(states, false);
  // A shortest path search with weights 0 and 1. Free edges go to the front of the queue and
  // choices to the back, so states are taken in order of rising distance and the first time a
  // state is taken its distance is final.
  while (!queue.empty()) {
    const State state = queue.front();
    queue.pop_front();
    const auto id = static_cast<std::size_t>(StateId(state));
    // A state is queued again when a cheaper way to it turns up; the older entry is dropped here.
    if (done[id]) continue;
    done[id] = true;
    for (const Edge& edge : Successors(state)) {
      // Only edges that carry an option cost a choice, which includes the flashes of a chosen
      // option.
      const int weight = edge.option >= 0 ? 1 : 0;
      const auto to = static_cast<std::size_t>(StateId(edge.to));
      const int reach = distance_[id] + weight;
      // An equally short way does not replace the first one found, so the parent edge follows the
      // order in which Successors lists its edges.
      if (distance_[to] >= 0 && distance_[to] <= reach) continue;
      distance_[to] = reach;
      parent_[to] = edge;
      has_parent_[to] = true;
      if (weight == 0) {
        queue.push_front(edge.to);
      } else {
        queue.push_back(edge.to);
      }
    }
  }

  // What the script holds in variables is not followed; say where.
  for (int line = 0; line < ScriptLineCount(); ++line) {
    // A line the walk never gets to raises no note, which is why this runs after the search.
    if (!Reached(State{StateKind::kScript, line})) continue;
    const ScriptLine& current = source_.script->lines[static_cast<std::size_t>(line)];
    for (const ScriptStatement* statement : {&current.action, &current.else_action}) {
      if (statement == &current.else_action && current.condition.opcode == 0) continue;
      const ScriptActionKind kind = KindOf(*statement);
      if ((kind == ScriptActionKind::kGoto || kind == ScriptActionKind::kOpenDialogue ||
           kind == ScriptActionKind::kFlashLine) &&
          !IsLiteral(*statement)) {
        Note("Script line " + IntToStr(line) +
             (kind == ScriptActionKind::kGoto ? " goes to a script line" : " presents a dialogue line") +
             " held in a variable; that way is not followed.");
      }
    }
  }
}

bool DialogueGraph::Reached(const State& state) const {
  const int id = StateId(state);
  // Unknown lines and records have id -1 and count as not reached, so callers may pass any
  // position.
  return id >= 0 && distance_[static_cast<std::size_t>(id)] >= 0;
}

bool DialogueGraph::Reached(int index) const {
  return Reached(State{StateKind::kNode, index}) || Reached(State{StateKind::kFlash, index}) || Listed(index);
}

bool DialogueGraph::Listed(int index) const {
  // This test also keeps out records that are no options, which OwnerOf would return as their own
  // owner.
  if (source_.records[static_cast<std::size_t>(index)].kind != DialogueRecordKind::kPlayerOption)
    return false;
  const int owner = OwnerOf(index);
  if (owner < 0 || !Reached(State{StateKind::kNode, owner})) return false;
  const Presentation& p = presentations_[static_cast<std::size_t>(owner)];
  // The same conditions under which Successors goes through the owner's options; the two must
  // change together.
  return !p.hands_off && !p.actions_stop && index < p.listable_end;
}

std::optional<DialogueGraph::Path> DialogueGraph::ShortestPath(std::int32_t number) const {
  const int index = FindLine(number);
  if (index < 0) return std::nullopt;
  std::optional<Edge> last;
  State goal;
  // An option's way ends with its choice; an option that is never listed
  // may still be presented itself, when a link names it.
  if (Listed(index)) {
    goal = {StateKind::kNode, OwnerOf(index)};
    // Only the option matters in this edge. Its target repeats the owner, because where the choice
    // leads is no part of the way to the option.
    Edge choice{EdgeKind::kChoose, goal, goal, -1, Branch::kAlways, index};
    last = choice;
  } else {
    const State shown{StateKind::kNode, index};
    const State flashed{StateKind::kFlash, index};
    const int a = distance_[static_cast<std::size_t>(StateId(shown))];
    const int b = distance_[static_cast<std::size_t>(StateId(flashed))];
    if (a < 0 && b < 0) return std::nullopt;
    // Takes the way with fewer choices. On a tie the full presentation wins over the flash.
    goal = (a >= 0 && (b < 0 || a <= b)) ? shown : flashed;
  }
  Path path;
  std::vector<Edge> edges;
  State at = goal;
  // Follows parent edges back to a root. A root starts at distance 0, which no edge can improve,
  // so it never gets a parent and stops the loop.
  while (has_parent_[static_cast<std::size_t>(StateId(at))]) {
    const Edge& edge = parent_[static_cast<std::size_t>(StateId(at))];
    edges.push_back(edge);
    at = edge.from;
    if (edges.size() > distance_.size()) break;  // a parent chain never loops; this only guards it
  }
  // The edges were gathered from the goal backwards; at now holds the root they start from.
  std::reverse(edges.begin(), edges.end());
  path.root = at;
  path.edges = std::move(edges);
  if (last) path.edges.push_back(*last);
  // Counts the added choice of a listed option too, so an option under a root record has a path of
  // one choice.
  for (const Edge& edge : path.edges) path.choices += edge.option >= 0 ? 1 : 0;
  return path;
}

}  // namespace quorrin
