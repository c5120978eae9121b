// Conditions read as comparisons: what each code asks, which values a setup
// tries, whether requirements can hold together, and the pairwise setups.

#include <gtest/gtest.h>

#include <map>

#include "analysis/explorer.h"
#include "analysis/requirements.h"
#include "engine/dialogue_library.h"

namespace quorrin {
namespace {

// A subject as walk files name it.
std::string Key(const Subject& subject) { return subject.is_member() ? MemberKey(subject.member) : subject.row; }

DialogueRecord Option(std::string conditions, std::string minimum_iq = "1", std::string gender = "") {
  DialogueRecord r;
  r.kind = DialogueRecordKind::kPlayerOption;
  r.number = 101;
  r.text = "Yes.";
  r.female_text_or_gender = std::move(gender);
  r.minimum_iq = std::move(minimum_iq);
  r.speech_or_conditions = std::move(conditions);
  r.link = "0";
  return r;
}

// Each code's comparison, boundaries as the walk draws them: the words say
// what holds, and the values just inside and just outside are checked.
TEST(RequirementsTest, EachCodeReadsAsTheWalkComparesIt) {
  struct Case {
    std::string conditions;
    std::string words;
    std::int64_t holds;
    std::int64_t fails;
  };
  const Case cases[] = {
      {"$$ 50", "money is at least 50", 50, 49},
      {"$$ -10", "money is at most 9", 9, 10},
      {"re -40", "the NPC's reaction is at most 39", 39, 40},
      {"ma5", "magical aptitude is at least 5", 5, 4},
      {"ta -3", "technological aptitude is at most 3", 3, 4},
      {"ch 8", "CH is at least 8", 8, 7},
      {"sk 12 2", "Repair is at least 3", 3, 2},
      {"sk 12 -2", "Repair is at most 2", 2, 3},
      {"ps 40", "Persuasion is at least 40", 40, 39},
      {"ra 2", "the race is Dwarf", 1, 0},
      {"ra -1", "the race is not Human", 2, 0},
      {"me 1", "met before is 1", 1, 0},
      {"gf12 1", "Global Flag 12 is 1", 1, 0},
      {"lc 2", "Counter 2 is 0", 0, 3},
      {"qa 4 1", "Quest 4 is at least 2", 2, 1},
      {"qb 4 2", "Quest 4 is at most 1", 1, 2},
      {"ru 7", "Rumor 7 is 1", 1, 0},
  };
  for (const Case& c : cases) {
    const OptionRequirements needs = RequirementsOf(Option(c.conditions, ""));
    ASSERT_FALSE(needs.unreadable) << c.conditions;
    ASSERT_EQ(needs.requirements.size(), 1u) << c.conditions;
    const Requirement& r = needs.requirements[0];
    EXPECT_EQ(RequirementWords(r), c.words) << c.conditions;
    EXPECT_TRUE(Holds(r, c.holds)) << c.conditions;
    EXPECT_FALSE(Holds(r, c.fails)) << c.conditions;
    EXPECT_FALSE(Holds(Negated(r), c.holds)) << c.conditions;
    EXPECT_TRUE(Holds(Negated(r), c.fails)) << c.conditions;
  }
}

// In the walk's order: the minimum IQ, the items, the gender restriction.
TEST(RequirementsTest, RestrictionsComeInTheWalksOrderAndUnreadableItemsBlock) {
  const OptionRequirements needs = RequirementsOf(Option("gf 3 1, pa 2", "-9", "1"));
  ASSERT_EQ(needs.requirements.size(), 3u);  // pa is neither required nor met
  EXPECT_EQ(needs.requirements[0].item, "minimum IQ -9");
  EXPECT_EQ(RequirementWords(needs.requirements[0]), "IN is at most 9");
  EXPECT_EQ(needs.requirements[1].item, "gf 3 1");
  EXPECT_EQ(RequirementWords(needs.requirements[2]), "the gender is male");

  for (const char* bad : {"gf 3 x", "gf 3 1,  ,gv 2 1", "sk 16 1"}) {
    EXPECT_TRUE(RequirementsOf(Option(bad)).unreadable) << bad;
  }
  EXPECT_TRUE(RequirementsOf(Option("ru 0", "")).requirements.at(0).test.never);
}

TEST(RequirementsTest, SolveFindsValuesOrTheFewestConflictingRequirements) {
  const auto needs = [](const char* conditions, const char* iq = "1") {
    return RequirementsOf(Option(conditions, iq)).requirements;
  };
  Solution money = Solve(needs("$$ 50, $$ -10, gf 3 1"));
  ASSERT_FALSE(money.holds);
  ASSERT_EQ(money.conflict.size(), 2u);
  EXPECT_EQ(money.conflict[0].item, "$$ 50");
  EXPECT_EQ(money.conflict[1].item, "$$ -10");

  Solution race = Solve(needs("ra 2, ra -2"));
  EXPECT_FALSE(race.holds);
  EXPECT_EQ(race.conflict.size(), 2u);

  Solution rumor = Solve(needs("gf 1 1, ru 0"));
  ASSERT_FALSE(rumor.holds);
  ASSERT_EQ(rumor.conflict.size(), 1u);
  EXPECT_EQ(rumor.conflict[0].item, "ru 0");

  // Values that hold, the start values where they do (money starts at 400,
  // so "$$ 50" leaves it), and past excluded values where needed.
  Solution fine = Solve(needs("$$ 50, gf 3 1, ra -1, ra -2, ra -3", "12"));
  ASSERT_TRUE(fine.holds);
  std::map<std::string, std::int64_t> values;
  for (const auto& [subject, value] : fine.values) values[Key(subject)] = value;
  EXPECT_EQ(values["money"], 400);
  EXPECT_EQ(values["Global Flag 3"], 1);
  EXPECT_EQ(values["stat_intelligence"], 12);
  EXPECT_EQ(values["charrace"], 3);
}

TEST(RequirementsTest, ValuesToTryLieOnEachSideOfEachBoundary) {
  const auto requirements = RequirementsOf(Option("$$ 50, $$ -10", "9")).requirements;
  EXPECT_EQ(ValuesToTry(Subject::Of(Member::kMoney), requirements), (std::vector<std::int64_t>{9, 10, 49, 50}));
  EXPECT_EQ(ValuesToTry(Subject::Of(Member::kIntelligence), requirements),
            (std::vector<std::int64_t>{8, 9}));
  // A flag compared with its start value is tried on the other side too;
  // values outside a member's range are left out.
  const auto flags = RequirementsOf(Option("gf 4 0, me 2")).requirements;
  EXPECT_EQ(ValuesToTry(Subject::Row("Global Flag 4"), flags), (std::vector<std::int64_t>{0, 1}));
  EXPECT_EQ(ValuesToTry(Subject::Of(Member::kMetBefore), flags), (std::vector<std::int64_t>{0}));
}

// Every pair of values of two varied subjects meets in some setup; variables
// the dialogue sets are not varied.
TEST(RequirementsTest, DerivedSetupsCoverEveryPairOfValues) {
  std::vector<DialogueRecord> records;
  DialogueRecord line;
  line.kind = DialogueRecordKind::kNpcLine;
  line.number = 1;
  line.actions = "gf 9 1";
  records.push_back(line);
  for (const char* conditions : {"ra 2", "$$ 50, $$ -10", "gf 12 1", "gf 9 1", "sk 12 2", "me 1"}) {
    records.push_back(Option(conditions, "9"));
  }
  const DialogueInputs inputs = InputsOf(records, nullptr, OpcodeVocabulary{});
  EXPECT_TRUE(inputs.variables_set.contains("Global Flag 9"));
  for (const Subject& s : inputs.varied) EXPECT_NE(s.row, "Global Flag 9");

  const auto setups = DeriveSetups(inputs);
  ASSERT_GT(setups.size(), 1u);
  EXPECT_TRUE(setups[0].members.empty() && setups[0].sets.empty());
  // Full product: 2 races x 4 money x 2 flags x 2 skills x 2 met x 2 IN = 128.
  EXPECT_LT(setups.size(), 40u);
  std::map<std::string, std::vector<std::string>> values;  // name -> value in each setup
  for (std::size_t s = 1; s < setups.size(); ++s) {
    for (const auto& [name, value] : setups[s].members) values[name].push_back(value);
    for (const auto& [name, value] : setups[s].sets) values[name].push_back(value);
  }
  ASSERT_EQ(values.size(), inputs.varied.size());
  for (const auto& [a, a_values] : values) {
    for (const auto& [b, b_values] : values) {
      if (a >= b) continue;
      std::set<std::pair<std::string, std::string>> met;
      for (std::size_t s = 0; s < a_values.size(); ++s) met.insert({a_values[s], b_values[s]});
      const std::set<std::string> as(a_values.begin(), a_values.end());
      const std::set<std::string> bs(b_values.begin(), b_values.end());
      EXPECT_EQ(met.size(), as.size() * bs.size()) << a << " x " << b;
    }
  }
}

}  // namespace
}  // namespace quorrin
