/*
 * Turns the conditions of options and script statements into requirements, puts them into words,
 * and reasons about which subject values satisfy them. RequirementsOf and
 * ScriptConditionRequirements produce the requirements. Solve groups them by subject, because
 * requirements on different subjects cannot conflict, and SolveOne settles each group by narrowing
 * an interval. ValuesToTry works from the same bounds but collects the values around them instead
 * of choosing one that fits.
 */
#include "analysis/requirements.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "platform/errors.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

constexpr std::int64_t kInt64Low = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64High = std::numeric_limits<std::int64_t>::max();

// The values of the subject a test lets through, as an interval with at
// most one value it must equal and values it must not.
struct Allowed {
  std::int64_t low = kInt64Low;
  std::int64_t high = kInt64High;
  std::optional<std::int64_t> equal;
  std::optional<std::int64_t> excluded;
  bool none = false;
};

// Exclusive bounds become inclusive ones, so that SolveOne can intersect with plain max and min:
// above 9 gives low 10, below 9 gives high 8. A test that always holds leaves the full interval,
// one that never holds sets none.
Allowed AllowedBy(const ConditionTest& test) {
  Allowed allowed;
  if (test.always) return allowed;
  if (test.never) {
    allowed.none = true;
    return allowed;
  }
  const std::int64_t b = test.bound;
  switch (test.comparison) {
    case Comparison::kEqual: allowed.equal = b; break;
    case Comparison::kNotEqual: allowed.excluded = b; break;
    case Comparison::kAtLeast: allowed.low = b; break;
    case Comparison::kAbove: allowed.low = b + 1; break;
    case Comparison::kAtMost: allowed.high = b; break;
    case Comparison::kBelow: allowed.high = b - 1; break;
  }
  return allowed;
}

// Whether the requirements on one subject can hold together; the value
// that makes them hold (the start value where it does).
std::optional<std::int64_t> SolveOne(const Subject& subject, const std::vector<const Requirement*>& requirements) {
  // The search begins from the subject's own range, so a requirement that only an impossible value
  // would meet counts as a conflict.
  const SubjectRange range = RangeOf(subject);
  std::int64_t low = range.low;
  std::int64_t high = range.high;
  std::set<std::int64_t> equal;
  std::set<std::int64_t> excluded;
  for (const Requirement* r : requirements) {
    const Allowed allowed = AllowedBy(r->test);
    if (allowed.none) return std::nullopt;
    low = std::max(low, allowed.low);
    high = std::min(high, allowed.high);
    if (allowed.equal) equal.insert(*allowed.equal);
    if (allowed.excluded) excluded.insert(*allowed.excluded);
  }
  const auto fits = [&](std::int64_t v) { return v >= low && v <= high && !excluded.contains(v); };
  // Two different values demanded at once cannot both hold; the set has already merged equal
  // demands.
  if (equal.size() > 1) return std::nullopt;
  if (equal.size() == 1) {
    const std::int64_t v = *equal.begin();
    return fits(v) ? std::optional(v) : std::nullopt;
  }
  // This must come before the clamp below, which is undefined when low exceeds high.
  if (low > high) return std::nullopt;
  // Nearest the start value: among one more values than are excluded, on
  // either side, one fits if any does.
  const std::int64_t from = std::clamp(range.start, low, high);
  // With 0 and 1 excluded from 0 to 10 and a start of 0, step 0 tries 0, step 1 tries 1 (-1 is
  // below low), and step 2 finds 2. Two excluded values can block no more than steps 0 and 1 on
  // one side, so going up to excluded.size() is enough. The upper side is tried first, so it wins
  // a tie.
  for (std::int64_t step = 0; step <= static_cast<std::int64_t>(excluded.size()); ++step) {
    if (from + step <= high && fits(from + step)) return from + step;
    if (from - step >= low && fits(from - step)) return from - step;
  }
  return std::nullopt;
}

Requirement Make(ConditionTest test, std::string item) { return {std::move(test), std::move(item)}; }

}  // namespace

bool Holds(const Requirement& requirement, std::int64_t value) { return Holds(requirement.test, value); }

Requirement Negated(const Requirement& requirement) { return {Negated(requirement.test), requirement.item}; }

std::string RequirementWords(const Requirement& requirement) {
  const ConditionTest& test = requirement.test;
  if (test.never) return "never holds";
  if (test.always) return "always holds";
  const std::string subject = SubjectWords(test.subject);
  // Only equality goes through the member's own words; the ordered comparisons below print plain
  // numbers.
  const auto value = [&](std::int64_t v) {
    return test.subject.is_member() ? MemberValueWords(test.subject.member, v) : IntToStr(v);
  };
  switch (test.comparison) {
    case Comparison::kEqual: return subject + " is " + value(test.bound);
    case Comparison::kNotEqual: return subject + " is not " + value(test.bound);
    case Comparison::kAtLeast: return subject + " is at least " + IntToStr(test.bound);
    case Comparison::kAbove: return subject + " is at least " + IntToStr(test.bound + 1);
    case Comparison::kAtMost: return subject + " is at most " + IntToStr(test.bound);
    case Comparison::kBelow: return subject + " is at most " + IntToStr(test.bound - 1);
  }
  return subject;
}

OptionRequirements RequirementsOf(const DialogueRecord& option) {
  OptionRequirements result;
  // Holds the item being read, so that the handler can name it. It is set before each item is
  // parsed, and an exception ends the reading there: requirements found earlier stay in the
  // result, later items are not looked at.
  std::string current;
  try {
    if (!option.minimum_iq.empty()) {
      current = "minimum IQ " + option.minimum_iq;
      if (auto test = MinimumIqTest(option.minimum_iq)) result.requirements.push_back(Make(*test, current));
    }
    if (!option.conditions().empty()) {
      for (const std::string& item : ConditionItems(option.conditions())) {
        current = item;
        if (item.empty()) throw InvalidOperation("an empty condition item");
        if (auto test = ReadConditionItem(item)) result.requirements.push_back(Make(std::move(*test), item));
      }
    }
    if (!option.gender_restriction().empty()) {
      current = "gender " + option.gender_restriction();
      result.requirements.push_back(Make(GenderRestrictionTest(option.gender_restriction()), current));
    }
  } catch (const std::exception& error) {
    // An empty item leaves current empty, and the message then stands alone instead of following a
    // pair of empty quotes.
    result.unreadable = current.empty() ? std::string(error.what()) : "'" + current + "': " + error.what();
  }
  return result;
}

std::optional<std::int64_t> ValueNow(const Subject& subject, const TestCharacter& character,
                                     const WorldVariables& vars) {
  if (subject.is_member()) return MemberValue(character, subject.member);
  const std::optional<std::string> value = vars.Find(subject.row);
  if (!value) return std::nullopt;
  return TryStrToInt(*value);
}

std::vector<Requirement> ScriptConditionRequirements(const ScriptStatement& c, const OpcodeVocabulary& vocabulary,
                                                     const std::string& where) {
  std::vector<Requirement> requirements;
  // Every test of the statement gets the same item text, so a conflict on any of them points back
  // to the script line.
  for (ConditionTest& test : ScriptConditionTests(c, vocabulary)) requirements.push_back(Make(std::move(test), where));
  return requirements;
}

// The groups hold pointers into the caller's vector, while the solution gets copies and can
// outlive it.
Solution Solve(const std::vector<Requirement>& requirements) {
  std::map<Subject, std::vector<const Requirement*>> by_subject;
  bool never = false;
  for (const Requirement& r : requirements) {
    // A test that holds for no value conflicts on its own, whatever it reads.
    if (r.test.never) {
      never = true;
      continue;
    }
    // A test that always holds limits nothing, so a subject read by such tests alone gets no entry
    // in values.
    if (r.test.always) continue;
    by_subject[r.test.subject].push_back(&r);
  }
  Solution solution;
  solution.holds = !never;
  if (never) {
    // One such requirement explains the failure by itself, so the first is reported and the
    // subjects are not solved at all.
    for (const Requirement& r : requirements) {
      if (r.test.never) {
        solution.conflict.push_back(r);
        break;
      }
    }
    return solution;
  }
  for (const auto& [subject, on_it] : by_subject) {
    if (auto value = SolveOne(subject, on_it)) {
      solution.values.emplace_back(subject, *value);
      continue;
    }
    solution.holds = false;
    // The fewest that conflict: one that never holds, a pair, or all of them.
    std::vector<const Requirement*> fewest = on_it;
    // Singles are tried before pairs, and each loop stops once fewest is small enough. At least 50
    // with at most 9 can each hold alone but not together, so they are reported as a pair. At
    // least 5, at most 6, not 5 and not 6 conflict only as a whole, so all four stay. The
    // conflicts of several subjects are appended one after another.
    for (std::size_t i = 0; i < on_it.size() && fewest.size() > 1; ++i) {
      if (!SolveOne(subject, {on_it[i]})) fewest = {on_it[i]};
    }
    for (std::size_t i = 0; i < on_it.size() && fewest.size() > 2; ++i) {
      for (std::size_t j = i + 1; j < on_it.size() && fewest.size() > 2; ++j) {
        if (!SolveOne(subject, {on_it[i], on_it[j]})) fewest = {on_it[i], on_it[j]};
      }
    }
    for (const Requirement* r : fewest) solution.conflict.push_back(*r);
  }
  // Subjects solved before or after the conflicting one have left values here; a failed solution
  // carries none.
  if (!solution.holds) solution.values.clear();
  return solution;
}

std::vector<std::int64_t> ValuesToTry(const Subject& subject, const std::vector<Requirement>& requirements) {
  const SubjectRange range = RangeOf(subject);
  std::set<std::int64_t> values;
  const auto add = [&](std::int64_t v) {
    // Values outside the range are dropped here, so the cases below may step past its ends. The
    // set removes duplicates and keeps the order increasing.
    if (v >= range.low && v <= range.high) values.insert(v);
  };
  for (const Requirement& r : requirements) {
    if (r.test.subject != subject || r.test.never || r.test.always) continue;
    const std::int64_t b = r.test.bound;
    switch (r.test.comparison) {
      case Comparison::kEqual:
      case Comparison::kNotEqual:
        add(b);
        // The other side: the start value, or a neighbour when that is the value.
        if (b != range.start) {
          // For a bound of 5 and a start of 0 this gives 0 and 5, one value that meets the test
          // and one that fails it. With a bound of 0 the neighbour 1 takes the place of the start.
          add(range.start);
        } else {
          add(b < range.high ? b + 1 : b - 1);
        }
        break;
      // The last value on each side of the boundary.
      case Comparison::kAtLeast: add(b - 1); add(b); break;
      case Comparison::kAbove: add(b); add(b + 1); break;
      case Comparison::kAtMost: add(b); add(b + 1); break;
      case Comparison::kBelow: add(b - 1); add(b); break;
    }
  }
  return {values.begin(), values.end()};
}

}  // namespace quorrin
