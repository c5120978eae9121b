// The dialogue as a Graphviz DOT graph.

#include <set>

#include "analysis/dialogue_graph.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

using State = DialogueGraph::State;
using StateKind = DialogueGraph::StateKind;
using EdgeKind = DialogueGraph::EdgeKind;

constexpr std::size_t kLabelLength = 40;
constexpr std::size_t kNeedsLength = 60;

// A text inside a DOT string: quotes and backslashes escaped, long texts cut.
std::string Escaped(const std::string& text, std::size_t length = kLabelLength) {
  // The cut comes before the escaping, so it cannot split a backslash from the character it
  // escapes. With a length of 40, a text of 41 characters becomes its first 37 plus three dots;
  // escapes may then make the result longer than 40.
  std::string shown = text.size() > length ? text.substr(0, length - 3) + "..." : text;
  std::string escaped;
  for (char c : shown) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// An option's restrictions, short: the minimum IQ 1 that marks most
// options as options is left out.
std::string ShortNeeds(const DialogueRecord& option) {
  std::string text;
  // Joins the parts with commas, as in "male, IQ 9"; the result stays empty when nothing is
  // restricted, which Record takes as no bracketed line in the label.
  auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  if (option.gender_restriction() == "1") {
    add("male");
  } else if (option.gender_restriction() == "0") {
    add("female");
  } else if (!option.gender_restriction().empty()) {
    add("gender " + option.gender_restriction());
  }
  if (!option.minimum_iq.empty() && option.minimum_iq != "1") add("IQ " + option.minimum_iq);
  if (!option.conditions().empty()) add(option.conditions());
  return text;
}

std::string RecordId(int index) { return "r" + IntToStr(index); }
std::string ScriptId(std::int64_t line) { return "s" + IntToStr(line); }

// Builds the text in one pass over the records, collecting on the way what is only known from
// their links: script lines returned to, targets that do not exist, and whether an option ends the
// dialogue. Write puts out those nodes afterwards, which works because DOT lets an edge name a
// node before it is described.
class DotWriter {
 public:
  explicit DotWriter(const DialogueGraph& graph) : graph_(graph), records_(graph.source().records) {}

  std::string Write() {
    out_ = "digraph dialogue {\n";
    out_ +=
        "  graph [label=\"" + Escaped(graph_.source().path) + "\", labelloc=t, fontname=\"Helvetica\"];\n";
    out_ += "  node [fontname=\"Helvetica\", fontsize=10];\n";
    out_ += "  edge [fontname=\"Helvetica\", fontsize=9];\n";
    Start();
    for (std::size_t i = 0; i < records_.size(); ++i) Record(static_cast<int>(i));
    // Must follow the record loop, since OptionEdges adds to entries_ each script line an option
    // returns to. The set also merges returns to the same line, so each entry is drawn once.
    for (std::int64_t line : entries_) ScriptEntry(line);
    for (const auto& line : extra_nodes_) out_ += line;
    if (has_end_) out_ += "  end [shape=doublecircle, label=\"end\", fontsize=9];\n";
    out_ += "}\n";
    return out_;
  }

 private:
  void Start() {
    if (graph_.source().script) {
      if (graph_.ScriptLineCount() > 0) entries_.insert(0);
      return;
    }
    for (const State& root : graph_.roots()) {
      out_ += "  start [shape=point, width=0.15];\n";
      out_ += "  start -> " + RecordId(root.at) + " [label=\"start line\"];\n";
    }
  }

  void Record(int index) {
    const DialogueRecord& r = records_[static_cast<std::size_t>(index)];
    const bool reached = graph_.Reached(index);
    // The line break marks are added outside Escaped, because escaping would double their
    // backslash and DOT would print it instead of breaking the line.
    std::string label = IntToStr(r.number) + ": " + Escaped(r.text);
    if (r.is_option()) {
      const std::string needs = ShortNeeds(r);
      if (!needs.empty()) label += "\\n[" + Escaped(needs, kNeedsLength) + "]";
      out_ +=
          "  " + RecordId(index) + " [shape=ellipse, label=\"" + label + "\", " +
          (reached ? "style=filled, fillcolor=\"#dae8fc\"" : "style=dashed, color=gray50, fontcolor=gray50") +
          "];\n";
      OptionEdges(index);
      return;
    }
    if (!reached) label += "\\n(never reached)";
    out_ += "  " + RecordId(index) + " [shape=box, label=\"" + label + "\", " +
            (reached ? "style=\"rounded,filled\", fillcolor=\"#fff2cc\""
                     : "style=\"rounded,dashed\", color=\"#cc0000\", fontcolor=\"#cc0000\"") +
            "];\n";
    // Draws an arrow to each option in the run below the line, including options that are not
    // listed; their dashed style shows the difference.
    for (int j = index + 1;
         j < static_cast<int>(records_.size()) && records_[static_cast<std::size_t>(j)].is_option(); ++j) {
      out_ += "  " + RecordId(index) + " -> " + RecordId(j) + ";\n";
    }
    // Only flashes and hand-overs are drawn from the successors here. The choice edges among them
    // are left to OptionEdges, which draws them from the option's own node.
    for (const auto& edge : graph_.Successors(State{StateKind::kNode, index})) {
      if (edge.kind == EdgeKind::kActionFlash) {
        out_ +=
            "  " + RecordId(index) + " -> " + RecordId(edge.to.at) + " [style=dashed, label=\"flashes\"];\n";
      } else if (edge.kind == EdgeKind::kHandOff) {
        out_ +=
            "  " + RecordId(index) + " -> " + RecordId(edge.to.at) + " [style=bold, label=\"hands over\"];\n";
      }
    }
  }

  void OptionEdges(int index) {
    const DialogueRecord& r = records_[static_cast<std::size_t>(index)];
    const std::string from = "  " + RecordId(index) + " -> ";
    // An empty link counts as 0, the end of the dialogue; only text that is not a number leaves
    // this without a value.
    auto link = r.link.empty() ? std::optional<std::int32_t>(0) : TryStrToInt(r.link);
    if (!link) {
      // The node is named after the option's index, so each unreadable link gets its own node,
      // while options linking to the same missing line share one.
      Missing("bad" + IntToStr(index), "link '" + Escaped(r.link) + "'?");
      out_ += from + "bad" + IntToStr(index) + ";\n";
    } else if (*link == 0) {
      has_end_ = true;
      out_ += from + "end;\n";
    } else if (*link > 0) {
      const int target = graph_.FindLine(*link);
      if (target >= 0) {
        out_ += from + RecordId(target) + ";\n";
      } else {
        Missing("m" + IntToStr(*link), "line " + IntToStr(*link) + "\\n(missing)");
        out_ += from + "m" + IntToStr(*link) + ";\n";
      }
    } else {
      const std::int64_t line = -static_cast<std::int64_t>(*link);
      if (!graph_.source().script) {
        Missing("noscript", "script\\n(none)");
        out_ += from + "noscript [label=\"returns\"];\n";
      } else if (line >= graph_.ScriptLineCount()) {
        Missing("sx" + IntToStr(line), "script line " + IntToStr(line) + "\\n(missing)");
        out_ += from + "sx" + IntToStr(line) + " [label=\"returns\"];\n";
      } else {
        entries_.insert(line);
        out_ += from + ScriptId(line) + " [label=\"returns\"];\n";
      }
    }
    // The flashes of the option's actions show when it is chosen.
    const int owner = graph_.OwnerOf(index);
    // The flashes are read from the successors of the record that lists this option, so an option
    // with no record above its run has none to draw.
    if (owner < 0) return;
    std::set<int> flashed;
    for (const auto& edge : graph_.Successors(State{StateKind::kNode, owner})) {
      // An option that flashes the same record twice gets one arrow.
      if (edge.kind == EdgeKind::kChooseFlash && edge.option == index && flashed.insert(edge.to.at).second) {
        out_ += from + RecordId(edge.to.at) + " [style=dashed, label=\"flashes\"];\n";
      }
    }
  }

  // A script line the walk enters, and the lines the script opens from there.
  void ScriptEntry(std::int64_t line) {
    const bool start = line == 0;
    out_ += "  " + ScriptId(line) + " [shape=cds, style=filled, fillcolor=gray90, label=\"" +
            (start ? std::string("script line 0\\n(start)") : "script line " + IntToStr(line)) + "\"];\n";
    // Follows the script from this line through its steps and gotos without drawing them, and
    // links the entry straight to the records it can reach. Lines already seen are skipped, which
    // ends the walk when gotos form a loop.
    std::set<int> seen;
    std::vector<int> queue = {static_cast<int>(line)};
    std::set<std::pair<int, bool>> drawn;
    while (!queue.empty()) {
      const int at = queue.back();
      queue.pop_back();
      if (!seen.insert(at).second) continue;
      for (const auto& edge : graph_.Successors(State{StateKind::kScript, at})) {
        if (edge.to.kind == StateKind::kScript) {
          queue.push_back(edge.to.at);
          continue;
        }
        const bool flash = edge.kind == EdgeKind::kScriptFlash;
        // One arrow is drawn for each record and manner: a record both shown and opened gets two,
        // while one opened from several script lines gets a single arrow labelled with the first
        // line met.
        if (!drawn.insert({edge.to.at, flash}).second) continue;
        out_ += "  " + ScriptId(line) + " -> " + RecordId(edge.to.at) + " [label=\"" +
                (flash ? "shows (script line " : "opens (script line ") + IntToStr(edge.script_line) + ")\"" +
                (flash ? ", style=dashed" : "") + "];\n";
      }
    }
  }

  void Missing(const std::string& id, const std::string& label) {
    // The node is described once for each id; the callers still add their own arrows to it.
    if (!missing_.insert(id).second) return;
    extra_nodes_.push_back("  " + id +
                           " [shape=box, style=dashed, color=\"#cc0000\", fontcolor=\"#cc0000\", label=\"" +
                           label + "\"];\n");
  }

  const DialogueGraph& graph_;
  const std::vector<DialogueRecord>& records_;
  std::string out_;
  std::set<std::int64_t> entries_;
  std::set<std::string> missing_;
  std::vector<std::string> extra_nodes_;
  bool has_end_ = false;
};

}  // namespace

std::string GraphDot(const DialogueGraph& graph) { return DotWriter(graph).Write(); }

}  // namespace quorrin
