/*
 * Turns the result of an exploration into text and turns a path through the dialogue into
 * requirements. ExploreReportText builds the whole report: it counts, lists the setups and the
 * reached records with their witnesses, then adds the reasons from ExplainUnreached, the errors
 * and the notes on an early end. The reasons come from Explainer, which asks the static graph
 * first and the exploration second, and follows causes a few steps back. NeedsAlong stands apart
 * from the report and serves callers that want to know what a given path demands.
 */
#include "analysis/explore_report.h"

#include <set>

#include "analysis/dialogue_graph.h"
#include "analysis/way_text.h"
#include "engine/dialogue_rules.h"
#include "engine/test_character.h"
#include "platform/files.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// "'$$ 50' (money is at least 50) and '$$ -10' (money is at most 9)".
std::string RequirementList(const std::vector<Requirement>& requirements) {
  std::string text;
  for (std::size_t k = 0; k < requirements.size(); ++k) {
    // Three items come out as "a, b and c", two as "a and b".
    if (k > 0) text += k + 1 == requirements.size() ? " and " : ", ";
    text += Quoted(requirements[k].item) + " (" + RequirementWords(requirements[k]) + ")";
  }
  return text;
}

// A finding quoted inside a sentence of the report loses its own full stop.
std::string WithoutFullStop(std::string text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string What(const DialogueRecord& record) {
  return (record.is_option() ? "option " : "NPC line ") + IntToStr(record.number);
}

// Finds one reason for one unreached record. It keeps a reference to the result, which must
// outlive it, and builds its own graph from the same records and script, so indexes mean the same
// in both.
class Explainer {
 public:
  explicit Explainer(const ExplorationResult& result)
      : result_(result),
        graph_(DialogueSource{PathText(result.dialogue), result.records, result.script,
                              PathText(DialogueFiles::Beside(result.dialogue).script)}) {
    // The lint runs once here; StaticReason then searches the kept findings for each record.
    for (const auto& finding : graph_.Findings()) findings_.push_back(finding);
  }

  // A record the static walk does not reach is explained from the files alone, because no
  // character or setup could change that. The others need the exploration's view. Depth counts how
  // many causes back the call stands; outside callers leave it at 0.
  std::string Reason(RecordIndex index, int depth = 0) const {
    const DialogueRecord& record = result_.records[static_cast<std::size_t>(index)];
    if (!graph_.Reached(index)) return StaticReason(record);
    return record.is_option() ? OptionReason(index, depth) : LineReason(record, depth);
  }

 private:
  // What the reachability lint says about the record, without its opening.
  std::string StaticReason(const DialogueRecord& record) const {
    // Findings are matched by source line and then by wording, so the texts in
    // DialogueGraph::Findings and the searches here must change together.
    for (const auto& finding : findings_) {
      if (finding.line != record.source_line) continue;
      const auto colon = finding.text.find(": ");
      if (colon != std::string::npos && finding.text.find("never") < colon) {
        return WithoutFullStop(finding.text.substr(colon + 2));
      }
      // The space at the end keeps option 5 from matching a text about option 51. "Player option 5
      // stands before the first NPC line and is never listed." becomes "it stands before the first
      // NPC line and is never listed".
      const std::string subject = "Player option " + IntToStr(record.number) + " ";
      if (finding.text.find("never listed") != std::string::npos && finding.text.rfind(subject, 0) == 0) {
        return "it " + WithoutFullStop(finding.text.substr(subject.size()));
      }
    }
    // The lint has no finding for an option whose NPC line is unreached, so that case is worded
    // here.
    if (record.is_option()) {
      const int owner = graph_.OwnerOf(RecordIndexOf(record));
      if (owner >= 0) {
        return "its NPC line " + IntToStr(result_.records[static_cast<std::size_t>(owner)].number) +
               " is never presented, whatever the character";
      }
      return "it follows no NPC line";
    }
    return "no link and no opening of the script leads there";
  }

  // Works by pointer distance, so the record must be a reference into result_.records; a copy
  // would give a meaningless index.
  RecordIndex RecordIndexOf(const DialogueRecord& record) const {
    return static_cast<RecordIndex>(&record - result_.records.data());
  }

  // Tries the causes from the most certain to the least: unreadable conditions, conditions that
  // cannot hold, an NPC line that was not presented, and last that the exploration met no fitting
  // state.
  std::string OptionReason(RecordIndex index, int depth) const {
    const DialogueRecord& option = result_.records[static_cast<std::size_t>(index)];
    const OptionRequirements needs = RequirementsOf(option);
    if (needs.unreadable) return "its conditions cannot be read (" + *needs.unreadable + ")";
    const Solution solution = Solve(needs.requirements);
    if (!solution.holds) {
      // A conflict of one is a condition that fails by itself, so it is not worded as a clash
      // between several.
      if (solution.conflict.size() == 1) {
        return "its condition " + RequirementList(solution.conflict) + " never holds";
      }
      return "its conditions conflict: " + RequirementList(solution.conflict) + " cannot hold together";
    }
    const int owner = graph_.OwnerOf(index);
    if (owner >= 0 && !result_.reached[static_cast<std::size_t>(owner)]) {
      std::string text = "its NPC line " + IntToStr(result_.records[static_cast<std::size_t>(owner)].number) +
                         " is never presented";
      // The reason of the line can lead back to options and their lines in turn. The depth limit
      // keeps a dialogue that links in a circle from recursing without end.
      if (depth < kMaxDepth) text += " (" + Reason(owner, depth + 1) + ")";
      return text;
    }
    // Setups do not vary rows the dialogue sets itself, so these conditions depend on the way
    // taken and are named separately.
    std::vector<Requirement> set_by_dialogue;
    for (const Requirement& r : needs.requirements) {
      if (!r.subject().is_member() && result_.inputs.variables_set.contains(r.subject().row)) {
        set_by_dialogue.push_back(r);
      }
    }
    std::string text = "no setup and no way explored meets its conditions";
    if (!needs.requirements.empty()) text += " " + RequirementList(needs.requirements);
    if (!set_by_dialogue.empty()) {
      text += "; ";
      for (std::size_t k = 0; k < set_by_dialogue.size(); ++k) {
        text += (k > 0 ? ", " : "") + set_by_dialogue[k].subject().row;
      }
      text += set_by_dialogue.size() == 1 ? " is" : " are";
      text += " set only by the dialogue or its script, never so along a way explored";
    }
    return text + BudgetWords();
  }

  // Blames the options that link here when none of them was listed. Otherwise it can say only that
  // the exploration did not present the line.
  std::string LineReason(const DialogueRecord& line, int depth) const {
    // The options that link to the line, and whether any of them is listed.
    std::vector<RecordIndex> incoming;
    for (std::size_t j = 0; j < result_.records.size(); ++j) {
      const DialogueRecord& r = result_.records[j];
      if (r.is_option() && !r.link.empty() && r.link == IntToStr(line.number)) {
        incoming.push_back(static_cast<RecordIndex>(j));
      }
    }
    bool listed = false;
    for (RecordIndex j : incoming) listed = listed || result_.reached[static_cast<std::size_t>(j)].has_value();
    // At the depth limit the options are not followed any further and the general wording below is
    // used.
    if (!incoming.empty() && !listed && depth < kMaxDepth) {
      std::string text = incoming.size() == 1 ? "the option that leads there is never listed: "
                                              : "no option that leads there is ever listed: ";
      for (std::size_t k = 0; k < incoming.size(); ++k) {
        const DialogueRecord& option = result_.records[static_cast<std::size_t>(incoming[k])];
        text += (k > 0 ? "; " : "") + What(option) + " (" + Reason(incoming[k], depth + 1) + ")";
      }
      return text;
    }
    // Here the link itself was available, so the cause lies after the choice and not in the
    // option's conditions.
    if (listed) return "an option that leads there is listed, but choosing it never presents the line" + BudgetWords();
    return "no setup and no way explored presents it" + BudgetWords();
  }

  // Reasons name the reasons of what leads there, this many steps back.
  static constexpr int kMaxDepth = 2;

  // Softens a reason when the exploration ended early, since an unexplored state might still have
  // reached the record. A stop is named before a spent budget; after a full exploration the text
  // is empty.
  std::string BudgetWords() const {
    if (result_.stopped) return " (the exploration was stopped before everything was explored)";
    return result_.budget_spent ? " (the state budget was spent before everything was explored)" : "";
  }

  const ExplorationResult& result_;
  DialogueGraph graph_;
  std::vector<DialogueFinding> findings_;
};

}  // namespace

// Relies on result.reached having one entry per record, in the same order. One Explainer serves
// the whole loop, so the graph is built and linted once.
std::vector<Unreached> ExplainUnreached(const ExplorationResult& result) {
  std::vector<Unreached> unreached;
  Explainer explainer(result);
  for (std::size_t i = 0; i < result.records.size(); ++i) {
    if (result.reached[i]) continue;
    const auto index = static_cast<RecordIndex>(i);
    unreached.push_back({index, explainer.Reason(index)});
  }
  return unreached;
}

std::string ChoicesText(const std::vector<LineNumber>& choices) {
  // No choices means the record was met as soon as the dialogue began.
  if (choices.empty()) return "at the start";
  std::string text = "choosing ";
  for (std::size_t k = 0; k < choices.size(); ++k) text += (k > 0 ? ", " : "") + IntToStr(choices[k]);
  return text;
}

std::string SetupWords(const TestSetup& setup, const SubjectNames* names) {
  std::vector<std::string> words;
  if (!setup.character_file.empty()) words.push_back(PathText(setup.character_file.filename()));
  // The members in the order of the character editor.
  std::vector<std::pair<Subject, std::int64_t>> members;
  for (const auto& [key, value] : setup.members) {
    // A setting whose key or value cannot be read as a member and a number is still shown, in its
    // raw form and ahead of the readable members.
    const auto member = MemberOfKey(key);
    const auto number = TryStrToInt(value);
    if (member && number) {
      members.emplace_back(Subject::Of(*member), *number);
    } else {
      words.push_back(SettingWords(key, value, true, names));
    }
  }
  if (!members.empty()) words.push_back(SettingsWords(members, names));
  for (const auto& [row, value] : setup.sets) words.push_back(SettingWords(row, value, false, names));
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
  // An empty text means the setup changes nothing.
  return text.empty() ? "as the start character" : text;
}

std::string SetupName(const ExplorationResult& result, int setup, const SubjectNames* names) {
  // Checked access: a setup index outside the list throws instead of reading past the end.
  const TestSetup& s = result.setups.at(static_cast<std::size_t>(setup));
  // A setup without changes gets its label alone, which avoids a bracket that says nothing new.
  if (s.members.empty() && s.sets.empty() && s.character_file.empty()) return s.label;
  return s.label + " (" + SetupWords(s, names) + ")";
}

// The budget is only quoted in the text, so it has to be the one the exploration ran with. The
// order is fixed: summary, setups, reached records, unreached records, errors, then the notes on
// an early end.
std::string ExploreReportText(const ExplorationResult& result, const std::string& shown, int budget,
                              int* unreached_count) {
  const SubjectNames names(DialogueFiles::Beside(result.dialogue));
  std::string text;
  int lines = 0;
  int lines_reached = 0;
  int options = 0;
  int options_reached = 0;
  for (std::size_t i = 0; i < result.records.size(); ++i) {
    const bool option = result.records[i].is_option();
    (option ? options : lines) += 1;
    if (result.reached[i]) (option ? options_reached : lines_reached) += 1;
  }
  text += shown + ": note: " + IntToStr(result.states) + (result.states == 1 ? " state" : " states") +
          " explored with " + IntToStr(static_cast<std::int64_t>(result.setups.size())) +
          (result.setups.size() == 1 ? " setup" : " setups") + "; " + IntToStr(lines_reached) + " of " +
          IntToStr(lines) + " NPC lines and " + IntToStr(options_reached) + " of " + IntToStr(options) +
          " options reached.\n";
  // Starts at 1, so the first setup gets no line here, though the summary above counts it.
  for (std::size_t s = 1; s < result.setups.size(); ++s) {
    text += shown + ": note: " + result.setups[s].label + ": " + SetupWords(result.setups[s], &names) +
            (result.setups[s].why.empty() ? "" : " (" + result.setups[s].why + ")") + "\n";
  }
  // Starts a message with file name and source line, as in "name:12: ", so that tools can jump
  // there.
  const auto at = [&](RecordIndex index) {
    return shown + ":" + IntToStr(result.records[static_cast<std::size_t>(index)].source_line) + ": ";
  };
  for (std::size_t i = 0; i < result.records.size(); ++i) {
    if (!result.reached[i]) continue;
    const DialogueRecord& r = result.records[i];
    const Witness& w = *result.reached[i];
    text += at(static_cast<RecordIndex>(i)) + "note: " + What(r) + (r.is_option() ? " is listed" : " is presented") +
            " for " + result.setups[static_cast<std::size_t>(w.setup)].label + ", " + ChoicesText(w.choices) + ".\n";
  }
  const auto unreached = ExplainUnreached(result);
  for (const Unreached& u : unreached) {
    const DialogueRecord& r = result.records[static_cast<std::size_t>(u.index)];
    text += at(u.index) + What(r) + (r.is_option() ? " is never listed: " : " is never reached: ") + u.reason +
            ".\n";
  }
  // The count is optional; callers that do not need it pass nullptr.
  if (unreached_count != nullptr) *unreached_count = static_cast<int>(unreached.size());
  for (const ExploreError& error : result.errors) {
    // An error knows the number of its NPC line, not its index. The first NPC line with that
    // number is taken; without one the message names the file alone.
    const int index = [&] {
      for (std::size_t i = 0; i < result.records.size(); ++i) {
        if (result.records[i].is_npc_line() && result.records[i].number == error.line) return static_cast<int>(i);
      }
      return -1;
    }();
    const std::string where = index >= 0 ? at(index) : shown + ": ";
    text += where + "error: " + error.text + " (" + SetupName(result, error.witness.setup, &names) + ", " +
            ChoicesText(error.witness.choices) + ")\n";
  }
  // A stop and a spent budget exclude each other in the text. If both are set the stop is
  // reported, so the hint about a larger budget is left out.
  if (result.stopped) {
    text += shown + ": note: the exploration was stopped: " + IntToStr(result.untried) +
            (result.untried == 1 ? " listed option was" : " listed options were") + " not tried";
    if (result.untried_setups > 0) {
      text += " and " + IntToStr(result.untried_setups) +
              (result.untried_setups == 1 ? " setup was" : " setups were") + " not begun";
    }
    text += "; what is reported was reached before.\n";
  } else if (result.budget_spent) {
    text += shown + ": note: the state budget of " + IntToStr(budget) + " states was spent: " +
            IntToStr(result.untried) + (result.untried == 1 ? " listed option was" : " listed options were") +
            " not tried";
    if (result.untried_setups > 0) {
      text += " and " + IntToStr(result.untried_setups) +
              (result.untried_setups == 1 ? " setup was" : " setups were") + " not begun";
    }
    text += "; a larger --budget explores further.\n";
  }
  // Independent of the two notes above: long ways can be cut in an exploration that otherwise ran
  // to its end.
  if (result.cut_ways) {
    text += shown + ": note: ways longer than " + IntToStr(static_cast<std::int64_t>(kLongestExploredWay)) +
            " choices were cut there: the state keeps changing (a counter "
            "that goes up on every round?).\n";
  }
  return text;
}

// Walks the edges in path order and gathers requirements without checking whether they agree;
// callers pass them to Solve for that. Requirements of one subject met at several places all stay
// in the list.
WayNeeds NeedsAlong(const DialogueGraph& graph, const DialogueGraph::Path& path,
                    const OpcodeVocabulary& vocabulary) {
  using EdgeKind = DialogueGraph::EdgeKind;
  WayNeeds needs;
  const auto& records = graph.source().records;
  for (const auto& edge : path.edges) {
    if (edge.kind == EdgeKind::kChoose || edge.kind == EdgeKind::kChooseFlash || edge.kind == EdgeKind::kReturn) {
      // An edge of these kinds without an option asks nothing of the character.
      if (edge.option < 0) continue;
      const DialogueRecord& option = records[static_cast<std::size_t>(edge.option)];
      OptionRequirements of = RequirementsOf(option);
      // An unreadable option does not end the walk. The caller must look at `unreadable` before it
      // trusts the requirements to be complete.
      if (of.unreadable) needs.unreadable.push_back("option " + IntToStr(option.number) + ": " + *of.unreadable);
      for (Requirement& r : of.requirements) needs.requirements.push_back(std::move(r));
      continue;
    }
    // A branch taken unconditionally adds nothing, and neither does an edge that belongs to no
    // script line.
    if (edge.script_line < 0 || edge.branch == DialogueGraph::Branch::kAlways || !graph.source().script) continue;
    const ScriptLine& line = graph.source().script->lines.at(static_cast<std::size_t>(edge.script_line));
    for (Requirement& r :
         ScriptConditionRequirements(line.condition, vocabulary, "script line " + IntToStr(edge.script_line))) {
      // The branch the path takes decides the sense: a requirement is kept when the condition
      // holds and negated when the path goes on because it failed.
      needs.requirements.push_back(edge.branch == DialogueGraph::Branch::kHolds ? std::move(r) : Negated(r));
    }
  }
  return needs;
}

}  // namespace quorrin
