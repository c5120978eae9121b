// Generic lines: which list of messages.scp a code draws from, and which
// element a seed draws.

#include <gtest/gtest.h>

#include "engine/engine_fixture.h"

namespace quorrin {
namespace {

using testing::EngineFixture;

// One element per list, named after the list, so a text tells where it came from.
const char* const kGenericLists = R"(
defarray G_default_notmet_m = ("G notmet m");
defarray G_default_notmet_f = ("G notmet f");
defarray G_default_met_m = ("G met m");
defarray G_default_met_f = ("G met f");
defarray E_smart = ("E smart");
defarray E_dumb = ("E dumb");
defarray Y_smart = ("Y smart");
defarray Y_dumb = ("Y dumb");
defarray W_smart = ("Farewell.", "Until later.", "Go well.");
)";

// Uses real program texts, because GenericLine finds its lists by the names they have in
// messages.scp.
class GenericLineTest : public ::testing::Test {
 protected:
  GenericLineTest() {
    // The lists are appended to the standard test texts, so the engine's other texts stay
    // available.
    f_.folder_.Write("messages.scp", std::string(testing::kTestMessages) + kGenericLists);
    f_.dialogue_library_.LoadProgramTexts("messages.scp");
  }

  EngineFixture f_;
  DialogueEngine& engine_ = f_.engine_;
};

TEST_F(GenericLineTest, theListFollowsWitAboveFourAndForGreetingsMetBeforeAndGender) {
  struct Case {
    const char* code;
    std::int32_t intelligence;
    bool met;
    std::int32_t gender;  // 1 male
    const char* shown;
  };
  // Intelligence splits E: and Y: between 4 and 5, and met or gender makes no difference there. G:
  // ignores intelligence, so 1 and 10 both give "G notmet m", and it treats a gender other than 1
  // as female.
  const Case cases[] = {
      {"E:", 4, false, 1, "E dumb"},
      {"E:", 5, false, 1, "E smart"},
      {"E:", -3, true, 0, "E dumb"},
      {"E:", 20, true, 0, "E smart"},
      {"Y:", 4, false, 0, "Y dumb"},
      {"Y:", 5, false, 0, "Y smart"},
      {"G:", 1, false, 1, "G notmet m"},
      {"G:", 10, false, 1, "G notmet m"},
      {"G:", 10, false, 0, "G notmet f"},
      {"G:", 10, true, 1, "G met m"},
      {"G:", 1, true, 0, "G met f"},
      {"G:", 1, true, 2, "G met f"},  // not male
      {"A:", 10, true, 1, ""},        // no list of its own
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine_.GenericLine(c.code, c.intelligence, c.met, c.gender), c.shown)
        << c.code << " IN " << c.intelligence << (c.met ? " met" : " not met") << " gender " << c.gender;
  }
  // Covers "A:" too: a code without a list gives an empty text and no message.
  EXPECT_EQ(f_.ui_.messages(), std::vector<std::string>{});
}

TEST_F(GenericLineTest, aSeedDrawsTheSameElementsOnEveryPlatform) {
  // std::mt19937 seeded with 5 gives 953453411, 236996814, 3739766767 first;
  // modulo 3 these are 2, 0 and 1.
  f_.env_.random().Seed(5);
  std::vector<std::string> drawn;
  // The remainder is the element's index, so 2, 0, 1 picks the third, first and second farewell.
  // Three calls consume three numbers; an additional draw inside GenericLine would shift the
  // sequence.
  for (int k = 0; k < 3; ++k) drawn.push_back(engine_.GenericLine("W:", 9, false, 1));
  EXPECT_EQ(drawn, (std::vector<std::string>{"Go well.", "Farewell.", "Until later."}));
}

TEST_F(GenericLineTest, aNodeShowsTheLinesOfTheTestCharacter) {
  // Node 1 is followed by its two options, and each text is a bare code, so whatever is shown was
  // chosen at presentation time.
  f_.Load("{1}{G:}{G:}{}{}{}{}\n{101}{E:}{}{1}{}{0}{}\n{102}{Y:}{}{1}{}{0}{}\n");
  engine_.load_state().npc_name = "Ida";
  engine_.character().gender = 0;
  engine_.character().met_before = true;
  // 5 is the lowest value that selects the smart lists.
  engine_.character().stat_intelligence = 5;
  engine_.PresentLine(1, false);
  EXPECT_EQ(engine_.npc_line().text(), "G met f");
  EXPECT_EQ(engine_.options().lines(), (std::vector<std::string>{"E smart", "Y smart"}));

  // Turns all three inputs to their other side, so a line kept from the first presentation would
  // be noticed.
  engine_.character().gender = 1;
  engine_.character().met_before = false;
  engine_.character().stat_intelligence = 4;
  // Presenting the node again without reloading must look at the character afresh and replace the
  // options; appending would leave four lines.
  engine_.PresentLine(1, false);
  EXPECT_EQ(engine_.npc_line().text(), "G notmet m");
  EXPECT_EQ(engine_.options().lines(), (std::vector<std::string>{"E dumb", "Y dumb"}));
}

}  // namespace
}  // namespace quorrin
