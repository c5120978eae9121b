/*
 * Turns the varied subjects of a dialogue into test setups by greedy pair covering. Each subject
 * with values to try becomes a dimension, and the value pairs of every two dimensions go into one
 * set. Rows of value indexes are built until that set is empty, then written out as member and
 * variable texts behind the start character.
 */
#include "analysis/pairwise_setups.h"

#include <algorithm>
#include <array>
#include <set>

#include "platform/files.h"
#include "text/numbers.h"

namespace quorrin {

std::string SetupText(const TestSetup& setup) {
  std::string text;
  const auto add = [&text](const std::string& part) {
    if (!text.empty()) text += ", ";
    text += part;
  };
  if (!setup.character_file.empty()) add(PathText(setup.character_file.filename()));
  for (const auto& [name, value] : setup.members) add(name + "=" + value);
  for (const auto& [name, value] : setup.sets) add(name + "=" + value);
  return text.empty() ? setup.label : text;
}

std::vector<TestSetup> DeriveSetups(const DialogueInputs& inputs) {
  std::vector<TestSetup> setups(1);
  setups[0].label = "the start character";
  struct Dimension {
    Subject subject;
    std::vector<std::int64_t> values;
  };
  std::vector<Dimension> dimensions;
  for (const Subject& subject : inputs.varied) {
    auto values = ValuesToTry(subject, inputs.requirements);
    if (!values.empty()) dimensions.push_back({subject, std::move(values)});
  }
  if (dimensions.empty()) return setups;

  // The pairs still to meet: (dimension i, value a, dimension j, value b), i < j.
  using Pair = std::array<std::size_t, 4>;
  // Two subjects with 2 and 3 values give 6 pairs, three subjects with 2 values each give 12.
  // Keeping i < j gives each pair one spelling, which the lookup and the erasure below must
  // repeat.
  std::set<Pair> uncovered;
  for (std::size_t i = 0; i < dimensions.size(); ++i) {
    for (std::size_t j = i + 1; j < dimensions.size(); ++j) {
      for (std::size_t a = 0; a < dimensions[i].values.size(); ++a) {
        for (std::size_t b = 0; b < dimensions[j].values.size(); ++b) uncovered.insert({i, a, j, b});
      }
    }
  }
  std::vector<std::vector<std::size_t>> rows;
  // A single subject forms no pairs and the loop below would add nothing, so each of its values
  // gets a row here.
  if (dimensions.size() == 1) {
    for (std::size_t a = 0; a < dimensions[0].values.size(); ++a) rows.push_back({a});
  }
  constexpr std::size_t kUnset = static_cast<std::size_t>(-1);
  while (!uncovered.empty()) {
    // Seeding the row with a pair still uncovered means every pass erases at least that pair, so
    // the loop ends.
    const Pair seed = *uncovered.begin();
    std::vector<std::size_t> row(dimensions.size(), kUnset);
    row[seed[0]] = seed[1];
    row[seed[2]] = seed[3];
    for (std::size_t d = 0; d < dimensions.size(); ++d) {
      if (row[d] != kUnset) continue;
      // Without a pair to gain, the start value keeps the setup close to
      // the character a writer starts with.
      const auto& values = dimensions[d].values;
      const auto start = std::find(values.begin(), values.end(), RangeOf(dimensions[d].subject).start);
      std::size_t best = start == values.end() ? 0 : static_cast<std::size_t>(start - values.begin());
      std::size_t best_gain = 0;
      for (std::size_t v = 0; v < dimensions[d].values.size(); ++v) {
        std::size_t gain = 0;
        for (std::size_t e = 0; e < dimensions.size(); ++e) {
          if (e == d || row[e] == kUnset) continue;
          // The lower dimension goes first, as stored: with d = 2 and e = 0 the key is {0, row[0],
          // 2, v}.
          const Pair pair = e < d ? Pair{e, row[e], d, v} : Pair{d, v, e, row[e]};
          if (uncovered.contains(pair)) ++gain;
        }
        // Strictly greater: among equal gains the first value wins, and the start value stays only
        // when no value gains a pair.
        if (gain > best_gain) {
          best = v;
          best_gain = gain;
        }
      }
      row[d] = best;
    }
    for (std::size_t i = 0; i < row.size(); ++i) {
      for (std::size_t j = i + 1; j < row.size(); ++j) uncovered.erase({i, row[i], j, row[j]});
    }
    rows.push_back(std::move(row));
  }
  for (const auto& row : rows) {
    TestSetup setup;
    // The start character already holds the first place, so the first row becomes "setup 2".
    setup.label = "setup " + IntToStr(static_cast<std::int64_t>(setups.size() + 1));
    for (std::size_t d = 0; d < dimensions.size(); ++d) {
      const Dimension& dimension = dimensions[d];
      const std::string value = IntToStr(dimension.values[row[d]]);
      if (dimension.subject.is_member()) {
        setup.members.emplace_back(MemberKey(dimension.subject.member), value);
      } else {
        setup.sets.emplace_back(dimension.subject.row, value);
      }
    }
    setups.push_back(std::move(setup));
  }
  return setups;
}

}  // namespace quorrin
