// Every condition code on both sides of its boundaries: the walk's verdict,
// the solver's and the one the words give agree.
//
// For each item (with and without a minus, a bound of 0, operands that are
// no number and skills that do not exist) and each value of its subject
// around the bound, three sides decide whether the item holds:
//   - the walk, which presents a line whose only option has the item and
//     says in its own evaluation whether the item was met, failed or could
//     not be read;
//   - the solver: the requirement the analyses read from the item holds for
//     the value, and solving it together with the value finds them possible;
//   - the words: the item as a writer reads it ("money below 50"), read back
//     by a small reader of its own here and applied to the value.
// Any difference names the item, the value and what each side said.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "analysis/headless_session.h"
#include "analysis/requirements.h"
#include "engine/dialogue_rules.h"
#include "engine/walk_events.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"
#include "text/numbers.h"

namespace quorrin {
namespace {

const std::filesystem::path kMessages = std::filesystem::path(QUORRIN_TEST_DATA) / "walks" / "messages.scp";

enum class Verdict { kHolds, kFails, kUnreadable };

std::string Said(Verdict verdict) {
  switch (verdict) {
    case Verdict::kHolds: return "holds";
    case Verdict::kFails: return "fails";
    case Verdict::kUnreadable: return "cannot be read";
  }
  return "?";
}

// What the restriction under test asks, as a line of the dialogue writes it.
struct Item {
  std::string conditions;  // field 5
  std::string minimum_iq;
  std::string gender;
};

Item Condition(std::string conditions) { return {std::move(conditions), "1", ""}; }

// The items: every code, on both sides of a bound, with and without minus,
// a bound of 0, and operands the walk cannot read.
std::vector<Item> Items() {
  std::vector<Item> items;
  for (const ConditionCode& code : kConditionCodes) {
    const std::string c(code.code);
    switch (code.operands) {
      case ConditionOperands::kMember:
        for (const char* bound : {"5", "-5", "0", "-0", "50", "-50", "2", "-2", "5-", "x", "-"}) {
          items.push_back(Condition(c + " " + bound));
        }
        break;
      case ConditionOperands::kSkill:
        for (const char* operands : {"12 5", "12 -5", "11 0", "11 -0", "0 3", "15 -3", "16 1", "-1 1", "x 1", "12 x"}) {
          items.push_back(Condition(c + " " + operands));
        }
        break;
      case ConditionOperands::kRow: {
        // Counters are 0 to 3; the other rows may be 12.
        const std::string n = code.family == VariableFamily::kCounter ? "2" : "12";
        for (const char* bound : {" 5", " -5", " 0", " x", ""}) items.push_back(Condition(c + " " + n + bound));
        break;
      }
      case ConditionOperands::kKnownRumor:
        for (const char* operand : {"4", "-4", "0", "x"}) items.push_back(Condition(c + " " + operand));
        break;
      case ConditionOperands::kNotChecked:
        break;
    }
  }
  // Written without the blank the codes are spaced out with.
  items.push_back(Condition("$$50"));
  items.push_back(Condition("ma-5"));
  items.push_back(Condition("gf12 5"));
  // The minimum IQ and the gender restriction.
  for (const char* iq : {"5", "-5", "0", "x", "9, 2"}) items.push_back({"", iq, ""});
  for (const char* gender : {"0", "1", "2", "x"}) items.push_back({"", "1", gender});
  return items;
}

std::string DialogueOf(const std::vector<Item>& items) {
  std::string text = "{1}{Well?}{Well?}{}{}{}{}\n";
  for (std::size_t k = 0; k < items.size(); ++k) {
    text += "{" + std::to_string(101 + k) + "}{Item " + std::to_string(k) + ".}{" + items[k].gender + "}{" +
            items[k].minimum_iq + "}{" + items[k].conditions + "}{0}{}\n";
  }
  return text;
}

// The subject an item reads, as its words name it, and the value it is
// compared with: read from the item by hand, so a wrong table is seen.
struct Probe {
  std::optional<Member> member;
  std::string row;
};

Probe SubjectOf(const Item& item) {
  if (!item.gender.empty()) return {Member::kGender, {}};
  if (item.conditions.empty()) return {Member::kIntelligence, {}};
  static const std::vector<std::pair<std::string, Member>> kMembers = {
      {"$$", Member::kMoney},          {"re", Member::kReaction}, {"ma", Member::kMagicalAptitude},
      {"ta", Member::kTechAptitude},   {"ch", Member::kCharisma}, {"ps", SkillMember(kPersuasionSkill)},
      {"ra", Member::kRace},           {"me", Member::kMetBefore}};
  const std::string code = item.conditions.substr(0, 2);
  for (const auto& [written, member] : kMembers) {
    if (code == written) return {member, {}};
  }
  std::smatch match;
  if (code == "sk" && std::regex_match(item.conditions, match, std::regex(R"(sk (\d+) .*)"))) {
    const int skill = std::stoi(match[1]);
    if (skill < static_cast<int>(kSkillNames.size())) return {SkillMember(skill), {}};
    return {};
  }
  static const std::vector<std::pair<std::string, std::string>> kRows = {
      {"gf", "Global Flag 12"}, {"gv", "Global Variable 12"}, {"qu", "Quest 12"}, {"qa", "Quest 12"},
      {"qb", "Quest 12"},       {"lf", "Local flag 12"},      {"lc", "Counter 2"}};
  for (const auto& [written, row] : kRows) {
    if (code == written) return {std::nullopt, row};
  }
  // Rumor 0 is no rumor: nothing is read, and no row is made for it.
  if (code == "ru" && std::regex_match(item.conditions, match, std::regex(R"(ru -?([1-9]\d*))"))) {
    return {std::nullopt, "Rumor " + match[1].str()};
  }
  return {};
}

// The values tried: around the bounds the items write, and the start values.
std::vector<std::int64_t> ValuesFor(const Probe& probe) {
  if (probe.member == Member::kGender || probe.member == Member::kMetBefore || probe.row.starts_with("Rumor")) {
    return {0, 1};
  }
  if (probe.member == Member::kRace) return {0, 1, 2, 10};
  return {-1, 0, 1, 2, 4, 5, 6, 49, 50, 51};
}

// The words of an item applied to a value, read without the rules module.
std::optional<Verdict> WordsSay(const std::string& words, std::int64_t value) {
  std::smatch m;
  if (words.starts_with("unreadable")) return Verdict::kUnreadable;
  const auto verdict = [](bool holds) { return holds ? Verdict::kHolds : Verdict::kFails; };
  if (std::regex_search(words, m, std::regex(R"( at least (-?\d+)$)"))) return verdict(value >= std::stoll(m[1]));
  if (std::regex_search(words, m, std::regex(R"( at most (-?\d+)$)"))) return verdict(value <= std::stoll(m[1]));
  if (std::regex_search(words, m, std::regex(R"( above (-?\d+)$)"))) return verdict(value > std::stoll(m[1]));
  if (std::regex_search(words, m, std::regex(R"( below (-?\d+)$)"))) return verdict(value < std::stoll(m[1]));
  if (std::regex_search(words, m, std::regex(R"( equals (-?\d+)$)"))) return verdict(value == std::stoll(m[1]));
  if (std::regex_search(words, m, std::regex(R"(^IN (-?\d+) or more$)"))) return verdict(value >= std::stoll(m[1]));
  if (std::regex_search(words, m, std::regex(R"(^IN (-?\d+) or less$)"))) return verdict(value <= std::stoll(m[1]));
  if (std::regex_search(words, m, std::regex(R"(^gender (-?\d+) )"))) return verdict(value == std::stoll(m[1]));
  if (words == "the NPC has met the player before") return verdict(value == 1);
  if (words == "the NPC has not met the player before") return verdict(value == 0);
  if (words.ends_with("which it never does") || words.starts_with("never holds")) return Verdict::kFails;
  if (std::regex_search(words, m, std::regex(R"( is not known$)"))) return verdict(value == 0);
  if (std::regex_search(words, m, std::regex(R"( is known$)"))) return verdict(value == 1);
  if (std::regex_search(words, m, std::regex(R"(^the race is (not )?(.+)$)"))) {
    const bool negated = m[1].matched;
    const std::string name = m[2];
    const auto found = std::find(kRaceNames.begin(), kRaceNames.end(), name);
    // "race number 12 (there is none)" names no race: it equals no index.
    const bool equal = found != kRaceNames.end() && value == found - kRaceNames.begin();
    return verdict(negated ? !equal : equal);
  }
  return std::nullopt;
}

class BoundaryAgreementTest : public ::testing::Test {
 protected:
  BoundaryAgreementTest() {
    items_ = Items();
    folder_.Write("game/dlg/00031Guard.dlg", DialogueOf(items_));
    std::filesystem::create_directories(folder_.path() / "program");
    HeadlessSession::Setup setup;
    setup.session.program_folder = folder_.path() / "program";
    setup.session.messages_file = kMessages;
    setup.session.game_folder = std::string();
    setup.session.vocabulary_optional = true;
    setup.dialogue = folder_.path() / "game" / "dlg" / "00031Guard.dlg";
    setup.start_line = 1;
    headless_ = std::make_unique<HeadlessSession>(ui_, clock_, std::move(setup));
    headless_->Start();
    headless_->LoadDialogue();
    // A skill test is a note, not a box, so the walk runs on without one.
    headless_->engine().set_skill_tests_as_notes(true);
  }

  // What the walk decided about the item of option `k` (its only
  // restriction besides a minimum IQ of 1 the start character meets).
  Verdict WalkSays(std::size_t k) {
    const DialogueLibrary& dlg = headless_->session().dialogue_library();
    const OptionEvaluation* evaluation = headless_->engine().EvaluationOf(dlg.IndexOfLine(101 + static_cast<int>(k)));
    EXPECT_NE(evaluation, nullptr) << "option " << 101 + k << " was not evaluated";
    if (evaluation == nullptr) return Verdict::kUnreadable;
    for (const RestrictionOutcome& outcome : evaluation->restrictions) {
      const bool under_test = items_[k].conditions.empty()
                                  ? (items_[k].gender.empty() ? outcome.kind == RestrictionOutcome::Kind::kMinimumIq
                                                              : outcome.kind == RestrictionOutcome::Kind::kGender)
                                  : outcome.kind == RestrictionOutcome::Kind::kItem;
      if (!under_test) continue;
      if (outcome.verdict == RestrictionOutcome::Verdict::kError) return Verdict::kUnreadable;
      if (outcome.verdict == RestrictionOutcome::Verdict::kMet) return Verdict::kHolds;
      if (outcome.verdict == RestrictionOutcome::Verdict::kFailed) return Verdict::kFails;
    }
    // Not tested at all: a minimum IQ with a comma is ignored, which holds.
    return evaluation->error ? Verdict::kUnreadable : Verdict::kHolds;
  }

  testing::TempFolder folder_;
  ScriptedUi ui_;
  FixedClock clock_{LocalTime{2026, 12, 18, 10, 0, 0}};
  std::unique_ptr<HeadlessSession> headless_;
  std::vector<Item> items_;
};

TEST_F(BoundaryAgreementTest, TheWalkTheSolverAndTheWordsAgreeOnEverySideOfEveryBoundary) {
  DialogueEngine& engine = headless_->engine();
  const TestCharacter start = engine.character();
  int compared = 0;
  int held = 0;
  int unreadable = 0;
  for (std::size_t k = 0; k < items_.size(); ++k) {
    const Item& item = items_[k];
    const std::string what = "item \"" + item.conditions + "\" (minimum IQ \"" + item.minimum_iq + "\", gender \"" +
                             item.gender + "\")";
    const DialogueRecord& record =
        headless_->session().dialogue_library().record(headless_->session().dialogue_library().IndexOfLine(101 + static_cast<int>(k)));
    const OptionRequirements needs = RequirementsOf(record);
    // The words of the restriction under test.
    std::string words;
    if (!item.conditions.empty()) {
      const std::vector<std::string> read = ConditionItems(item.conditions);
      try {
        words = ConditionItemWords(read.front());
      } catch (const std::exception& error) {
        words = std::string("unreadable: ") + error.what();
      }
    } else {
      try {
        const auto test = item.gender.empty() ? MinimumIqTest(item.minimum_iq) : GenderRestrictionTest(item.gender);
        words = test ? ConditionWords(*test) : "not tested";
      } catch (const std::exception& error) {
        words = std::string("unreadable: ") + error.what();
      }
    }
    const Probe probe = SubjectOf(item);
    for (const std::int64_t value : ValuesFor(probe)) {
      // The one subject at the value, everything else as the test starts.
      engine.character() = start;
      for (const WorldVariable& row : engine.vars().rows()) headless_->SetVariable(row.name, "0");
      if (probe.member) {
        SetMemberValue(engine.character(), *probe.member, static_cast<std::int32_t>(value));
      } else if (!probe.row.empty()) {
        ASSERT_TRUE(headless_->SetVariable(probe.row, std::to_string(value))) << what << ": no row " << probe.row;
      }
      ASSERT_TRUE(headless_->BeginTest()) << what;
      const Verdict walk = WalkSays(k);

      // The solver's side.
      Verdict solver = Verdict::kUnreadable;
      if (!needs.unreadable) {
        const Requirement* requirement = nullptr;
        for (const Requirement& r : needs.requirements) {
          const bool iq = r.item.starts_with("minimum IQ");
          const bool gender = r.item.starts_with("gender");
          if (item.conditions.empty() ? (item.gender.empty() ? iq : gender) : (!iq && !gender)) requirement = &r;
        }
        if (requirement == nullptr) {
          solver = Verdict::kHolds;  // nothing asked
        } else {
          const bool holds = Holds(*requirement, value);
          ConditionTest pinned;
          pinned.subject = requirement->subject();
          pinned.bound = value;
          const Solution solution = Solve({*requirement, Requirement{pinned, "the value"}});
          EXPECT_EQ(solution.holds, holds && value >= RangeOf(pinned.subject).low &&
                                        value <= RangeOf(pinned.subject).high)
              << what << " at " << value << ": Solve and Holds differ";
          solver = holds ? Verdict::kHolds : Verdict::kFails;
        }
      }

      // The words' side.
      const std::optional<Verdict> said = words == "not tested" ? std::optional(Verdict::kHolds) : WordsSay(words, value);
      ASSERT_TRUE(said) << what << ": the words \"" << words << "\" say nothing this test can read";

      EXPECT_EQ(Said(walk), Said(solver)) << what << " at " << value << " (words: " << words << ")";
      EXPECT_EQ(Said(walk), Said(*said)) << what << " at " << value << " (words: " << words << ")";
      ++compared;
      held += walk == Verdict::kHolds ? 1 : 0;
      unreadable += walk == Verdict::kUnreadable ? 1 : 0;
    }
  }
  // Both sides of the boundaries came up, and the unreadable items too.
  EXPECT_GT(compared, 800);
  EXPECT_GT(held, compared / 5);
  EXPECT_LT(held, compared - compared / 5);
  EXPECT_GT(unreadable, 50);
}

}  // namespace
}  // namespace quorrin
