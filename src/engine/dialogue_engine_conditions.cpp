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
  const auto found = evaluations_.find(index);
  return found == evaluations_.end() ? nullptr : &std::get<OptionEvaluation>(*found->second);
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

bool DialogueEngine::OptionPasses(RecordIndex index) {
  const DialogueRecord& r = dialogue_library_.record(index);
  auto event = std::make_shared<WalkEvent>(OptionEvaluation{});
  OptionEvaluation& e = std::get<OptionEvaluation>(*event);
  e.index = index;
  e.number = r.number;
  e.text = r.text;
  e.conditions = r.conditions();
  e.skill_tests_noted = skill_tests_as_notes_;
  // The restriction being tested, which an error is about.
  RestrictionOutcome* current = nullptr;
  const auto begin = [&](Kind kind, const std::string& text) -> RestrictionOutcome& {
    current = &e.restrictions.emplace_back();
    current->kind = kind;
    current->text = text;
    return *current;
  };
  const auto count = [&](RestrictionOutcome& outcome) {
    ++e.required;
    if (TestRestriction(outcome)) ++e.met;
  };
  try {
    if (auto iq = r.minimum_iq.empty() ? std::nullopt : std::optional<std::string>(r.minimum_iq);
        iq && !Contains(*iq, ",")) {
      RestrictionOutcome& outcome = begin(Kind::kMinimumIq, *iq);
      outcome.test = MinimumIqTest(*iq);
      count(outcome);
    }
    if (!r.conditions().empty()) {
      const std::vector<std::string> items = ConditionItems(r.conditions(), &e.item_count);
      for (std::size_t k = 0; k < items.size(); ++k) {
        RestrictionOutcome& outcome = begin(Kind::kItem, items[k]);
        outcome.item = static_cast<int>(k + 1);
        if (items[k].empty()) throw InvalidOperation("an empty item");
        const ConditionCode* code = FindConditionCode(ExtractWord(1, items[k], kBlank));
        if (code != nullptr && code->operands == ConditionOperands::kSkill && !skill_tests_as_notes_) {
          ShowBox(WalkBox::kSkillTest, MessageKind::kPlain, "SKILL!");
        }
        outcome.test = ReadConditionItem(items[k]);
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
  evaluations_[index] = event;
  events.Notify(*event);
  AppendTraceLines(event, extended_trace_, tracer_);
  return e.passed;
}

}  // namespace quorrin
