// Option conditions: whether a player option is offered.

#include <string>
#include <vector>

#include "engine/dialogue_engine.h"
#include "engine/dialogue_rules.h"
#include "platform/errors.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

using Verdict = RestrictionOutcome::Verdict;
using Kind = RestrictionOutcome::Kind;

}  // namespace

std::string DialogueEngine::SkillNoteOf(RecordIndex index) const {
  const OptionEvaluation* evaluation = EvaluationOf(index);
  return evaluation != nullptr && evaluation->skill_tests_noted ? SkillTestNotes(*evaluation) : std::string();
}

const OptionEvaluation* DialogueEngine::EvaluationOf(RecordIndex index) const {
  // A line has few options: a look along them is quicker than any index.
  for (const auto& [evaluated, event] : evaluations_) {
    if (evaluated == index) return &std::get<OptionEvaluation>(*event);
  }
  return nullptr;
}

std::optional<std::string> DialogueEngine::ReadRow(const std::string& asked) {
  if (auto value = vars_.Find(asked)) return value;
  ShowBox(WalkBox::kMissingRow, MessageKind::kPlain, MissingRowText(asked));
  return std::nullopt;
}

void DialogueEngine::ShowBox(WalkBox box, MessageKind kind, const std::string& text) {
  events.Notify(WalkEvent(BoxShown{box, kind, text}));
  env_.ui().ShowMessage(kind, text);
}

bool DialogueEngine::TestRestriction(RestrictionOutcome& outcome) {
  const ConditionTest& test = *outcome.test;
  bool met = false;
  if (test.never) {
    met = false;
  } else if (test.subject.is_member()) {
    outcome.value = MemberValue(character_, test.subject.member);
    met = Holds(test, *outcome.value);
  } else {
    const std::optional<std::string> text = ReadRow(test.row_asked);
    outcome.row_missing = !text;
    if (test.compares_text) {
      // The row's text itself is compared: a missing row reads as empty text.
      if (text) outcome.value = TryStrToInt(*text);
      met = text && *text == IntToStr(test.bound);
    } else {
      // A missing row reads as empty text, which is no number.
      outcome.value = StrToInt(text ? *text : std::string());
      met = Holds(test, *outcome.value);
    }
  }
  outcome.verdict = met ? Verdict::kMet : Verdict::kFailed;
  return met;
}

void DialogueEngine::ForgetEvaluations() {
  for (auto& [index, event] : evaluations_) {
    // What the tracer or a snapshot still holds stays as it is.
    if (event.use_count() == 1) spare_evaluations_.push_back(std::move(event));
  }
  evaluations_.clear();
}

bool DialogueEngine::OptionPasses(RecordIndex index) {
  const DialogueRecord& r = dialogue_library_.record(index);
  std::shared_ptr<WalkEvent> event;
  if (spare_evaluations_.empty()) {
    event = std::make_shared<WalkEvent>(OptionEvaluation{});
  } else {
    event = std::move(spare_evaluations_.back());
    spare_evaluations_.pop_back();
  }
  OptionEvaluation& e = std::get<OptionEvaluation>(*event);
  e.restrictions.clear();
  e.item_count = 0;
  e.required = 0;
  e.met = 0;
  e.passed = false;
  e.error = false;
  e.index = index;
  e.number = r.number;
  e.text = r.text;
  e.conditions = r.conditions();
  e.skill_tests_noted = skill_tests_as_notes_;
  // The restriction being tested, which an error is about.
  RestrictionOutcome* current = nullptr;
  const auto begin = [&](Kind kind, std::string text) -> RestrictionOutcome& {
    current = &e.restrictions.emplace_back();
    current->kind = kind;
    current->text = std::move(text);
    return *current;
  };
  const auto count = [&](RestrictionOutcome& outcome) {
    ++e.required;
    if (TestRestriction(outcome)) ++e.met;
  };
  std::vector<std::string> items =
      r.conditions().empty() ? std::vector<std::string>() : ConditionItems(r.conditions(), &e.item_count);
  // The items, the minimum IQ and the gender: `current` stays where it points.
  e.restrictions.reserve(items.size() + 2);
  try {
    if (!r.minimum_iq.empty() && !Contains(r.minimum_iq, ",")) {
      RestrictionOutcome& outcome = begin(Kind::kMinimumIq, r.minimum_iq);
      outcome.test = MinimumIqTest(r.minimum_iq);
      count(outcome);
    }
    if (!r.conditions().empty()) {
      for (std::size_t k = 0; k < items.size(); ++k) {
        RestrictionOutcome& outcome = begin(Kind::kItem, std::move(items[k]));
        outcome.item = static_cast<int>(k + 1);
        if (outcome.text.empty()) throw InvalidOperation("an empty item");
        // An item comes without a blank in front: its code is its first word.
        const std::string_view item = outcome.text;
        const ConditionCode* code = FindConditionCode(item.substr(0, item.find(' ')));
        if (code != nullptr && code->operands == ConditionOperands::kSkill && !skill_tests_as_notes_) {
          ShowBox(WalkBox::kSkillTest, MessageKind::kPlain, "SKILL!");
        }
        outcome.test = ReadConditionItem(outcome.text);
        if (!outcome.test) continue;  // pa, rp and unknown codes are neither required nor met
        count(outcome);
      }
    }
    // The gender restriction is tested last, after the items.
    if (!r.gender_restriction().empty()) {
      RestrictionOutcome& outcome = begin(Kind::kGender, r.gender_restriction());
      outcome.test = GenderRestrictionTest(r.gender_restriction());
      count(outcome);
    }
    e.passed = e.met == e.required;
  } catch (const std::exception& error) {
    if (current != nullptr) {
      current->verdict = Verdict::kError;
      current->error = error.what();
    }
    e.error = true;
    e.passed = false;
  }
  events.Notify(*event);
  AppendTraceLines(event, extended_trace_, tracer_);
  const bool passed = e.passed;
  // An option is evaluated once per presentation; a line presented inside
  // another's actions has options of its own.
  std::erase_if(evaluations_, [index](const auto& entry) { return entry.first == index; });
  evaluations_.emplace_back(index, std::move(event));
  return passed;
}

}  // namespace quorrin
