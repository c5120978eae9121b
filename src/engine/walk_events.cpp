/*
 * Turns the events of a walk into tracer lines, into the notes under those lines and into short
 * reasons. AppendTraceLines writes an event's lines and gives each a shared pointer to the event,
 * so TraceLineNotes can later word the event itself without parsing the line's text. WalkTrace
 * holds these infos in a vector that runs parallel to the text lines of its base class, and each
 * change must be made to both. WhyBlocked and SkillTestNotes need no trace: they read an
 * evaluation's restrictions directly.
 */
#include "engine/walk_events.h"

#include <exception>

#include "text/numbers.h"

namespace quorrin {

namespace {

using Verdict = RestrictionOutcome::Verdict;
using Kind = RestrictionOutcome::Kind;

// Lives as long as the program, so that info() can return a reference even for an index past the
// end.
const TraceLineInfo kPlainLine{};

// How a restriction is named in a reason: the item, "gender 1", "minimum IQ 9".
std::string Label(const RestrictionOutcome& outcome) {
  switch (outcome.kind) {
    case Kind::kGender: return "gender " + outcome.text;
    case Kind::kMinimumIq: return "minimum IQ " + outcome.text;
    case Kind::kItem: break;
  }
  return outcome.text;
}

// What a test read: "Global Flag 12 is 0", "money is 40".
std::string WhatWasRead(const RestrictionOutcome& outcome) {
  // The caller must pass an outcome that has a test. The order counts: a test that can never hold
  // is named as such before the store's answer is looked at, and a missing row before a missing
  // value.
  if (outcome.test->never) return "holds for no value";
  const Subject& subject = outcome.test->subject;
  if (outcome.row_missing) return "there is no row " + subject.row;
  if (outcome.value) return ReadingWords(subject, *outcome.value);
  return subject.row + " holds no whole number";
}

std::vector<std::string> ConditionNotes(const OptionEvaluation& evaluation) {
  std::vector<std::string> notes;
  for (const RestrictionOutcome& outcome : evaluation.restrictions) {
    // The gender and the minimum IQ are not items of the condition field, so they get no note.
    if (outcome.kind != Kind::kItem) continue;
    std::string note = "    " + outcome.text + ": ";
    // An item without a test is worded from its text alone and gets no TRUE or FALSE.
    if (!outcome.test) {
      notes.push_back(note + ConditionItemWords(outcome.text));
      continue;
    }
    note += ConditionWords(*outcome.test);
    if (outcome.verdict == Verdict::kMet) note += ": TRUE";
    if (outcome.verdict == Verdict::kFailed) note += ": FALSE (" + WhatWasRead(outcome) + ")";
    notes.push_back(std::move(note));
  }
  return notes;
}

std::vector<std::string> ActionNotes(const ActionsRun& actions) {
  std::vector<std::string> notes;
  for (const ActionItem& item : ActionItems(actions.field)) {
    std::string meaning;
    // Caught for each item, so one that cannot be worded gets its error as the meaning and the
    // others keep their notes.
    try {
      meaning = ActionWords(item);
    } catch (const std::exception& error) {
      meaning = std::string("unreadable: ") + error.what();
    }
    notes.push_back("    " + ActionItemText(item) + ": " + meaning);
  }
  return notes;
}

}  // namespace

bool IsInformation(WalkBox box) { return box == WalkBox::kSkillTest || box == WalkBox::kGenericParameter; }

void WalkTrace::Append(std::string line, TraceLineInfo info) {
  // The line's info is there before anyone hears of the line.
  infos_.push_back(std::move(info));
  // The base class must be named: a plain Append(line) would pick the one-argument overload, which
  // calls this method again without end.
  TextLinesModel::Append(std::move(line));
}

void WalkTrace::Clear() {
  // Between the two steps info() answers with the plain line, not with an info whose text is gone.
  infos_.clear();
  TextLinesModel::Clear();
}

void WalkTrace::SetLines(std::vector<std::string> lines) {
  // The size is taken before the lines are moved away in the next step.
  infos_.assign(lines.size(), TraceLineInfo{});
  TextLinesModel::SetLines(std::move(lines));
}

void WalkTrace::Truncate(std::size_t count) {
  // Only ever shrinks: a larger count would add infos that have no line.
  if (count < infos_.size()) infos_.resize(count);
  TextLinesModel::Truncate(count);
}

// The reference holds until the trace is next changed.
const TraceLineInfo& WalkTrace::info(std::size_t index) const {
  return index < infos_.size() ? infos_[index] : kPlainLine;
}

// A null event adds nothing, as std::get_if gives nullptr for it.
void AppendTraceLines(const std::shared_ptr<const WalkEvent>& event, bool extended, WalkTrace& trace) {
  if (const auto* actions = std::get_if<ActionsRun>(event.get())) {
    if (actions->field.empty()) return;
    trace.Append("(Line " + IntToStr(actions->line) + ") Action: " + actions->field,
                 {TraceLineInfo::Role::kActions, event});
    return;
  }
  const auto* evaluation = std::get_if<OptionEvaluation>(event.get());
  if (evaluation == nullptr) return;
  if (extended) {
    for (const RestrictionOutcome& outcome : evaluation->restrictions) {
      // An empty item stops the evaluation before its line is written.
      if (outcome.kind != Kind::kItem || outcome.text.empty()) continue;
      trace.Append("Param " + IntToStr(outcome.item) + "/" + IntToStr(evaluation->item_count) + ": \"" +
                       outcome.text + "\"",
                   {TraceLineInfo::Role::kParam, event});
    }
  }
  // Comes before the test of `extended`, so an error is traced in the short form too, and it takes
  // the place of the condition line.
  if (evaluation->error) {
    trace.Append("ERROR Evaluating " + IntToStr(evaluation->number) + ": " + evaluation->text,
                 {TraceLineInfo::Role::kCondition, event});
    return;
  }
  if (!extended || evaluation->conditions.empty()) return;
  trace.Append("(Line " + IntToStr(evaluation->index) + ") Condition: " + evaluation->conditions +
                   (evaluation->passed ? " == TRUE [" : " == FALSE [") + IntToStr(evaluation->met) + "/" +
                   IntToStr(evaluation->required) + "]",
               {TraceLineInfo::Role::kCondition, event});
}

std::vector<std::string> TraceLineNotes(const TraceLineInfo& info) {
  if (info.event == nullptr) return {};
  if (info.role == TraceLineInfo::Role::kActions) {
    if (const auto* actions = std::get_if<ActionsRun>(info.event.get())) return ActionNotes(*actions);
  }
  if (info.role == TraceLineInfo::Role::kCondition) {
    const auto* evaluation = std::get_if<OptionEvaluation>(info.event.get());
    // An error line carries the kCondition role as well; it is told apart by the event's error
    // flag and gets no notes.
    if (evaluation != nullptr && !evaluation->error) return ConditionNotes(*evaluation);
  }
  return {};
}

// The restrictions are in the order they were tested, so the first error or failure found is the
// one reported. If none is marked so but the option did not pass, a general reason is given; an
// option that passed gives empty text.
std::string WhyBlocked(const OptionEvaluation& evaluation) {
  for (const RestrictionOutcome& outcome : evaluation.restrictions) {
    if (outcome.verdict == Verdict::kError) {
      if (outcome.row_missing) return Label(outcome) + ": there is no row " + outcome.test->subject.row;
      return "'" + Label(outcome) + "': " + outcome.error;
    }
    if (outcome.verdict == Verdict::kFailed) return Label(outcome) + ": " + WhatWasRead(outcome);
  }
  return evaluation.passed ? std::string() : "its conditions fail";
}

std::string SkillTestNotes(const OptionEvaluation& evaluation) {
  std::string notes;
  for (const RestrictionOutcome& outcome : evaluation.restrictions) {
    // The code pointer may be null and is checked before its operands are read.
    if (!outcome.test || outcome.test->code == nullptr || outcome.test->code->operands != ConditionOperands::kSkill)
      continue;
    // A skill test that was not counted or ended in an error has no result to note.
    if (outcome.verdict != Verdict::kMet && outcome.verdict != Verdict::kFailed) continue;
    notes += (notes.empty() ? "" : "; ") + ConditionWords(*outcome.test) +
             (outcome.verdict == Verdict::kMet ? ": passes" : ": fails");
  }
  return notes;
}

}  // namespace quorrin
