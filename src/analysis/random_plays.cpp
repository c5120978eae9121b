/*
 * Plays one dialogue repeatedly in a single Playground and tallies how often its records come up.
 * Hits come from the on_reached callback and from the options listed at each step. Messages are
 * drained after Begin and after each Choose, so an error is kept with the setup and the choices
 * that led to it.
 */
#include "analysis/random_plays.h"

#include <set>

namespace quorrin {

RandomPlays PlayAtRandom(const ExploreSettings& settings, const std::filesystem::path& dialogue, const Clock& clock,
                         int plays, std::uint32_t seed) {
  constexpr int kMaxChoices = 200;
  Playground playground(settings, dialogue, clock);
  RandomPlays result;
  result.records = playground.records;
  result.hits.assign(playground.records.size(), 0);
  playground.on_reached = [&result](RecordIndex index) { ++result.hits[static_cast<std::size_t>(index)]; };
  Random random(seed);
  std::set<std::string> error_texts;
  std::vector<LineNumber> choices;
  int setup = 0;
  const auto collect = [&] {
    for (auto& text : playground.TakeMessages()) {
      // Only the first occurrence of a text is kept, so its witness is the earliest way found to
      // it.
      if (error_texts.insert(text).second) {
        result.errors.push_back({std::move(text), playground.last_line, Witness{setup, choices}});
      }
    }
  };
  for (int play = 0; play < plays; ++play) {
    setup = random.Below(static_cast<int>(playground.setups.size()));
    choices.clear();
    const bool begun = playground.Begin(playground.setups[static_cast<std::size_t>(setup)]);
    collect();
    ++result.plays;
    // A play that cannot begin still counts in plays.
    if (!begun) continue;
    for (int step = 0; step < kMaxChoices; ++step) {
      if (playground.engine().dialogue_running()) {
        for (RecordIndex index : playground.ListedIndexes()) ++result.hits[static_cast<std::size_t>(index)];
      }
      if (!playground.AtChoice()) break;
      const int position = random.Below(playground.engine().option_count());
      // The number is read before Choose, which may change the list the position refers to.
      choices.push_back(playground.engine().listed_options()[static_cast<std::size_t>(position)].number);
      playground.Choose(position);
      collect();
    }
  }
  return result;
}

}  // namespace quorrin
