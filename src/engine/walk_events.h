#pragma once
// What the walk did, as data: an option's restrictions as they were tested
// (what each read and whether it held), the actions run, the boxes shown.
// The engine reports these as they happen; the command tracer's lines are
// made from them, and whatever else wants to know what the walk did (the
// tracer's words, the blocked options, the exploration) reads them instead
// of the text a user reads.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/dialogue_library.h"
#include "engine/dialogue_rules.h"
#include "platform/models.h"
#include "platform/ui.h"

namespace quorrin {

// One restriction of a player option as the walk tested it.
struct RestrictionOutcome {
  enum class Kind : std::uint8_t { kGender, kMinimumIq, kItem };
  enum class Verdict : std::uint8_t {
    kMet,
    kFailed,
    kNotCounted,  // an item the walk neither requires nor checks (pa, rp, a word that is no code)
    kError,       // the test could not be made: the option is blocked
  };
  Kind kind = Kind::kItem;
  int item = 0;      // kItem: the item's place in the field, from 1
  std::string text;  // kItem: the item as the walk read it; otherwise the field
  std::optional<ConditionTest> test;
  Verdict verdict = Verdict::kNotCounted;
  std::optional<std::int64_t> value;  // what the test read, when it read a number
  bool row_missing = false;           // the store had no row of the test's subject
  std::string error;                  // kError: the error's message
};

// A player option's conditions, evaluated.
struct OptionEvaluation {
  RecordIndex index = 0;
  LineNumber number = 0;
  std::string text;        // the option's text as written
  std::string conditions;  // the condition field as written
  int item_count = 0;      // the items the field holds, those past the limit included
  std::vector<RestrictionOutcome> restrictions;  // in the order the walk tested them
  int required = 0;
  int met = 0;
  bool passed = false;
  bool error = false;  // an error ended the evaluation; the option is blocked
  // Whether its skill tests were made as notes rather than with a box.
  bool skill_tests_noted = false;
};

// An action field carried out.
struct ActionsRun {
  std::int32_t line = 0;  // the dialogue line (or script line) whose actions ran
  std::string field;
};

// The boxes the walk shows, by what they are about.
enum class WalkBox : std::uint8_t {
  kSkillTest,         // "SKILL!": a skill test is made (information)
  kGenericParameter,  // "Test k = ...": a generic parameter is read (information)
  kMissingLine,       // a line the dialogue does not have
  kMissingRow,        // a world variable row the store does not have
  kStillRunning,      // the script starts while a dialogue runs
  kScriptError,       // a script line could not be evaluated or carried out
  kCircle,            // the script goes round in a circle
  kNotWritten,        // the transcript or a speech copy could not be written; the walk goes on without
};
// Whether a box only informs: nothing went wrong.
bool IsInformation(WalkBox box);

struct BoxShown {
  WalkBox box = WalkBox::kMissingLine;
  MessageKind kind = MessageKind::kPlain;
  std::string text;
};

using WalkEvent = std::variant<OptionEvaluation, ActionsRun, BoxShown>;

// What a line of the command tracer is, besides its text.
struct TraceLineInfo {
  enum class Role : std::uint8_t {
    kPlain,
    kParam,      // the extended trace's "Param k/n" line of one condition item
    kCondition,  // an option's condition line (or its error line)
    kActions,    // an action field's line
  };
  Role role = Role::kPlain;
  std::shared_ptr<const WalkEvent> event;  // kParam, kCondition, kActions
};

// The command tracer: its text lines, each with what it is. Whoever reads
// it may take it as a TextLinesModel; it is changed through this class
// only, which keeps each line's info beside it.
class WalkTrace : public TextLinesModel {
 public:
  WalkTrace() = default;
  WalkTrace(const WalkTrace&) = delete;
  WalkTrace& operator=(const WalkTrace&) = delete;

  // A plain line.
  void Append(std::string line) { Append(std::move(line), TraceLineInfo{}); }
  void Append(std::string line, TraceLineInfo info);
  void Clear();
  void SetLines(std::vector<std::string> lines);
  void Truncate(std::size_t count);
  // What line `index` is; kPlain past the end.
  const TraceLineInfo& info(std::size_t index) const;

 private:
  std::vector<TraceLineInfo> infos_;
};

// The tracer's lines of an event: an option's "Param" lines (when `extended`),
// then its condition line (only when `extended` and the field is not empty)
// or its error line; an action field's line. No lines for a box.
void AppendTraceLines(const std::shared_ptr<const WalkEvent>& event, bool extended, WalkTrace& trace);

// The words under a tracer line: for a condition line one line per item,
// indented by four blanks, with what it means and how it went ("    gf 12 1:
// Global Flag 12 equals 1: FALSE (Global Flag 12 is 0)"; items the walk
// does not count have no TRUE or FALSE); for an action line one per item
// with its meaning. Nothing for other lines.
std::vector<std::string> TraceLineNotes(const TraceLineInfo& info);

// Why an option evaluated so was not listed: its first restriction that
// failed and what it read ("gf 12 1: Global Flag 12 is 0", "minimum IQ 9:
// IN is 8"), or the error that blocked it.
std::string WhyBlocked(const OptionEvaluation& evaluation);
// The skill tests of an evaluation as notes: "Repair above 2: passes", "; "
// between two; empty text without skill tests.
std::string SkillTestNotes(const OptionEvaluation& evaluation);

}  // namespace quorrin
