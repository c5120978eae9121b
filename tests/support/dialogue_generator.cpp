/*
 * Builds a random but playable dialogue in two passes. The first decides the shape: how many lines
 * and options there are, what kind each line is and which lines may be led to. The second writes
 * the records, drawing links, flashes and hand-offs only from the pools the first pass filled, so
 * they point at existing lines. In between, a script may be written whose lines the options can
 * return to. All draws come from one Dice, so moving or adding a draw changes what follows for a
 * given seed.
 */
#include "support/dialogue_generator.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/clock.h"

namespace quorrin::testing {

namespace {

class Dice {
 public:
  explicit Dice(std::uint32_t seed) : random_(seed) {}

  int Below(int bound) { return random_.Below(bound); }
  // Both ends are included: Between(1, 5) adds a draw of 0 to 4 to 1. high must not be below low.
  int Between(int low, int high) { return low + random_.Below(high - low + 1); }
  // Percent(35) is true for the draws 0 to 34 out of 0 to 99.
  bool Percent(int percent) { return random_.Below(100) < percent; }
  template <typename T, std::size_t N>
  T Pick(const std::array<T, N>& items) {
    return items[static_cast<std::size_t>(random_.Below(static_cast<int>(N)))];
  }
  // The list must not be empty, since there would be nothing to draw; callers see to that.
  template <typename T>
  T Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(random_.Below(static_cast<int>(items.size())))];
  }

 private:
  Random random_;
};

// Rows the dialogue sets itself, with the conditions that read them.
// Global Flag 7 is also the script's flag.
constexpr std::array<std::string_view, 12> kSettingActions = {"gf 3 1", "gf 3 0", "gv 4 2", "gv 4 5",
                                                              "lf 2 1", "lf 2 0", "lc 1 2", "qu 6 2",
                                                              "qu 6 3", "ru 2",   "ru -2",  "gf 7 1"};
constexpr std::array<std::string_view, 13> kSetRowConditions = {
    "gf 3 1", "gf 3 0", "gv 4 2", "gv 4 5", "lf 2 1", "lf 2",  "lc 1 2",
    "qu 6 2", "qa 6 2", "qb 6 3", "ru 2",   "ru -2",  "gf 7 1"};
// Rows only conditions read: what the world brings to the conversation.
constexpr std::array<std::string_view, 6> kInputRowConditions = {"gf 11 1", "gv 12 3", "qa 13 0",
                                                                 "qb 13 2", "ru 9",    "lc 3 1"};

std::string Number(int n) { return std::to_string(n); }

// A condition on a member of the character, or on a row nothing sets.
std::string MemberItem(Dice& dice) {
  // The seven draws are equally likely, so one item in seven comes from the rows nothing sets.
  switch (dice.Below(7)) {
    case 0:
      return dice.Percent(60) ? "$$ " + Number(dice.Pick(std::array{50, 100, 400, 401, 1000}))
                              : "$$ -" + Number(dice.Pick(std::array{50, 400, 401}));
    case 1:
      return dice.Percent(60) ? "ch " + Number(dice.Pick(std::array{6, 8, 9, 12}))
                              : "ch -" + Number(dice.Pick(std::array{5, 8, 10}));
    case 2: {
      const std::string skill = Number(dice.Below(16));
      return dice.Percent(60) ? "sk " + skill + " " + Number(dice.Pick(std::array{0, 1, 2, 4}))
                              : "sk " + skill + " -" + Number(dice.Pick(std::array{0, 2, 3}));
    }
    case 3:
      return dice.Percent(60) ? "ps " + Number(dice.Pick(std::array{1, 3}))
                              : "ps -" + Number(dice.Pick(std::array{1, 2}));
    case 4:
      return (dice.Percent(60) ? "ra " : "ra -") + Number(dice.Between(1, 11));
    case 5:
      return dice.Percent(50) ? "me 1" : "me 0";
    default:
      return std::string(dice.Pick(kInputRowConditions));
  }
}

// Writers often leave out the blank after a code ("gf3 1", "$$50"); `ch`
// keeps it, since without it the item is no condition at all.
std::string MaybeCompact(Dice& dice, std::string item) {
  // Only the first blank goes: "gv 4 2" becomes "gv4 2", and the blank between the numbers stays.
  if (item.starts_with("ch") || !dice.Percent(10)) return item;
  const auto blank = item.find(' ');
  if (blank != std::string::npos) item.erase(blank, 1);
  return item;
}

std::string ConditionField(Dice& dice) {
  const int roll = dice.Below(100);
  // Out of 100 draws, 45 give no condition, 30 give one, 18 give two and 7 give three.
  const int items = roll < 45 ? 0 : roll < 75 ? 1 : roll < 93 ? 2 : 3;
  std::string field;
  for (int k = 0; k < items; ++k) {
    std::string item = dice.Percent(45) ? std::string(dice.Pick(kSetRowConditions)) : MemberItem(dice);
    field += (k == 0 ? "" : ", ") + MaybeCompact(dice, std::move(item));
  }
  return field;
}

// Returns one or two actions, never an empty field. The same row may be drawn twice, as in "gf 3
// 1, gf 3 0".
std::string SettingActions(Dice& dice) {
  std::string field;
  const int items = dice.Between(1, 2);
  for (int k = 0; k < items; ++k) field += (k == 0 ? "" : ", ") + std::string(dice.Pick(kSettingActions));
  if (dice.Percent(10)) field += dice.Percent(50) ? ", re 5" : ", re -5";
  return field;
}

// Leaves out the comma when either side is empty, so no empty item gets into the field.
std::string Joined(std::string a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + ", " + b;
}

// A plain line speaks its own text, a greeting is a bare "G:", and both hand-offs name another
// line, the hidden one with "fl " before the number.
enum class LineKind { kPlain, kGreeting, kHandOff, kHiddenHandOff };

// What is settled about a line before any text is written. Links can point forward, so all lines
// must be planned before the first record is built.
struct Plan {
  int options = 0;
  bool unreachable = false;
  LineKind kind = LineKind::kPlain;
  bool flashes = false;  // its actions flash another line
};

// Lines and options share this layout but not its use: the third field holds the female text for a
// line and the gender for an option. Lines leave the iq, fifth and link fields empty.
std::string Record(int number, const std::string& text, const std::string& third, const std::string& iq,
                   const std::string& fifth, const std::string& link, const std::string& actions) {
  return "{" + Number(number) + "}{" + text + "}{" + third + "}{" + iq + "}{" + fifth + "}{" + link + "}{" +
         actions + "}\n";
}

}  // namespace

// The result points into lines, so it lasts only while that vector is unchanged. An unknown number
// gives null.
const GeneratedLine* GeneratedModule::Line(std::int32_t number) const {
  for (const GeneratedLine& line : lines) {
    if (line.number == number) return &line;
  }
  return nullptr;
}

std::string GeneratedModule::Listing() const {
  std::string text = "--- dialogue of seed " + Number(static_cast<int>(seed)) + " ---\n" + dialogue;
  if (has_script()) text += "--- its script ---\n" + script_source;
  return text;
}

GeneratedModule GenerateDialogue(std::uint32_t seed, const GeneratorSettings& settings) {
  Dice dice(seed);
  GeneratedModule module;
  module.seed = seed;
  const bool with_script = dice.Percent(settings.script_percent);

  // The shape: lines with their options, within the record limits.
  std::vector<Plan> plans;
  const int target = dice.Between(settings.min_records, settings.max_records);
  int records = 0;
  // A record is a line or an option. The loop wants the target and at least three lines, but the
  // maximum wins over both.
  while ((records < target || plans.size() < 3) && records < settings.max_records) {
    Plan plan;
    plan.options = dice.Percent(8) ? 0 : dice.Between(1, 5);
    // Keeps room for the line itself: with 38 of 40 records used, 40 - 38 - 1 leaves one option.
    // The loop condition keeps this from going below zero.
    plan.options = std::min(plan.options, settings.max_records - records - 1);
    const bool first = plans.empty();
    // The first line can always be led to, so led_to is never empty.
    plan.unreachable = !first && dice.Percent(10);
    const int roll = dice.Below(100);
    if (first) {
      plan.kind = roll < 5 ? LineKind::kGreeting : LineKind::kPlain;
    } else {
      // Later lines are 8% hand-offs, 3% hidden hand-offs, 5% greetings and the rest plain. The
      // first line is never a hand-off.
      plan.kind = roll < 8    ? LineKind::kHandOff
                  : roll < 11 ? LineKind::kHiddenHandOff
                  : roll < 16 ? LineKind::kGreeting
                              : LineKind::kPlain;
    }
    plan.flashes = plan.kind == LineKind::kPlain && dice.Percent(8);
    records += 1 + plan.options;
    plans.push_back(plan);
  }
  module.records = records;
  // Numbering starts at 1, so no line has the number 0 that a link uses for the end.
  const auto number_of = [](std::size_t k) { return static_cast<int>(k) + 1; };

  // What may be led to: links and openings go to any line something may lead
  // to; flashes and hand-offs only to plain lines that flash nothing, so that
  // no presentation goes round in a circle.
  std::vector<int> led_to;
  std::vector<int> plain;
  for (std::size_t k = 0; k < plans.size(); ++k) {
    if (plans[k].unreachable) continue;
    led_to.push_back(number_of(k));
    if (plans[k].kind == LineKind::kPlain && !plans[k].flashes) plain.push_back(number_of(k));
  }
  // With no plain line to lead to, a hand-off would have no target. Hand-offs become plain and
  // flashes are dropped, then every reachable line joins the pool, greetings included. The first
  // line is reachable, so the pool cannot stay empty.
  if (plain.empty()) {
    for (Plan& plan : plans) {
      if (plan.kind == LineKind::kHandOff || plan.kind == LineKind::kHiddenHandOff)
        plan.kind = LineKind::kPlain;
      plan.flashes = false;
    }
    for (std::size_t k = 0; k < plans.size(); ++k) {
      if (!plans[k].unreachable) plain.push_back(number_of(k));
    }
  }

  // The script opens the dialogue at line 0 depending on met before, the
  // daytime or Global Flag 7; options come back at line 1 (the run ends), 2
  // (another opening), 3 (an opening if Global Flag 7 is up) or 4 (the flag
  // goes up, then an opening).
  std::vector<int> returns;
  if (with_script) {
    std::string opening;
    // One draw in four leaves the opening without a condition, and then the script line has no
    // else branch either.
    switch (dice.Below(4)) {
      case 0:
        opening = "if 10 | ";
        break;
      case 1:
        opening = "if 1 | ";
        break;
      case 2:
        opening = "if 43 n7 | ";
        break;
      default:
        break;
    }
    const auto open = [&] { return "4 n" + Number(dice.Pick(led_to)); };
    module.script_source = "# opens the dialogue, and takes options back\n";
    module.script_source +=
        "line " + opening + "then " + open() + (opening.empty() ? "" : " | else " + open()) + "\n";
    module.script_source += "line then 1\n";
    module.script_source += "line then " + open() + "\n";
    module.script_source += "line if 43 n7 | then " + open() + " | else 1\n";
    module.script_source += "line then 100 n7\n";
    module.script_source += "line then " + open() + "\n";
    returns = {-1, -2, -3, -4, -9};
  }

  for (std::size_t k = 0; k < plans.size(); ++k) {
    const Plan& plan = plans[k];
    GeneratedLine line;
    line.number = number_of(k);
    line.unreachable = plan.unreachable;
    const std::string name = "Line " + Number(line.number);
    std::string actions;
    switch (plan.kind) {
      case LineKind::kPlain:
        line.text = name + " speaks.";
        line.female_text = name + " speaks to her.";
        if (dice.Percent(35)) actions = SettingActions(dice);
        if (plan.flashes) {
          std::vector<int> others;
          for (int n : plain) {
            if (n != line.number) others.push_back(n);
          }
          // The targets flash nothing themselves, so a flash goes one step and stops.
          if (!others.empty()) actions = Joined(actions, "fl " + Number(dice.Pick(others)));
        }
        break;
      case LineKind::kGreeting:
        line.generic = true;
        line.text = line.female_text = "G:";
        if (dice.Percent(35)) actions = SettingActions(dice);
        break;
      case LineKind::kHandOff:
      case LineKind::kHiddenHandOff:
        line.generic = true;
        line.text = line.female_text = "G: " + name + " hands over, 9 " +
                                       (plan.kind == LineKind::kHiddenHandOff ? "fl " : "") +
                                       Number(dice.Pick(plain));
        break;
    }
    module.dialogue += Record(line.number, line.text, line.female_text, "", "", "", actions);

    for (int j = 0; j < plan.options; ++j) {
      const int number = 100 * line.number + j + 1;
      line.options.push_back(number);
      // Most options carry their own number in the text, so it tells which one was offered.
      const std::string text = dice.Percent(85) ? "Answer " + Number(number) + "." : "E:";
      const int gender_roll = dice.Below(100);
      const std::string gender = gender_roll < 80 ? "" : gender_roll < 90 ? "0" : "1";
      const int iq_roll = dice.Below(100);
      const std::string iq = iq_roll < 75   ? "1"
                             : iq_roll < 90 ? Number(dice.Pick(std::array{6, 8, 9, 11}))
                                            : "-" + Number(dice.Pick(std::array{4, 7, 8, 10}));
      std::string link;
      // The chances apply in turn: 12% end the dialogue, then with a script 20% of the other 88%
      // return to it. Without a script, 55% of that 88%, about 48% of all, go onwards and about
      // 40% go anywhere.
      if (dice.Percent(12)) {
        link = "0";
      } else if (!returns.empty() && dice.Percent(20)) {
        link = Number(dice.Pick(returns));
      } else if (dice.Percent(55)) {
        // Onwards, to one of the next few lines that can be led to.
        std::vector<int> ahead;
        for (int n : led_to) {
          if (n > line.number && ahead.size() < 3) ahead.push_back(n);
        }
        link = Number(dice.Pick(ahead.empty() ? led_to : ahead));
      } else {
        link = Number(dice.Pick(led_to));
      }
      std::string option_actions;
      if (dice.Percent(30)) option_actions = SettingActions(dice);
      if (dice.Percent(6)) option_actions = Joined(option_actions, "fl " + Number(dice.Pick(plain)));
      module.dialogue += Record(number, text, gender, iq, ConditionField(dice), link, option_actions);
    }
    module.lines.push_back(std::move(line));
  }
  return module;
}

}  // namespace quorrin::testing
