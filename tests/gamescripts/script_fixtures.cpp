/*
 * Writes the made-up vocabulary that script tests look words up in. Each of the four message files
 * is built as text and stored in a temporary folder, so tests can place the set wherever a lookup
 * should find it.
 */
#include "gamescripts/script_fixtures.h"

#include <map>

namespace quorrin::testing {

std::string TestFocusWord(int index) {
  static const char* const kWords[] = {"Self", "Listener", "Leader", "Follower", "Anyone", "Local Object"};
  // Indexes past the six named words, and negative ones, get a numbered name: 6 gives "Focus6".
  if (index >= 0 && index < 6) return kWords[index];
  return "Focus" + std::to_string(index);
}

std::string MesText(std::initializer_list<std::pair<int, std::string_view>> entries) {
  std::string text;
  for (const auto& [n, words] : entries)
    text += "{" + std::to_string(n) + "}{" + std::string(words) + "}\r\n";
  return text;
}

void WriteTestVocabulary(const TempFolder& folder, std::string_view semes_path) {
  std::map<int, std::string> actions = {
      {0, "do nothing"},           {1, "end the script"},
      {3, "go to line (num)"},     {4, "open the dialogue at line (num)"},
      {10, "set (num) to (num)"},  {11, "set (num) to (num) plus (num)"},
      {20, "give_(num)_to_(obj)"},
  };
  std::string action_text;
  for (int n = 0; n <= 20; ++n) {
    // Fills the gaps between the listed actions, so that entry 2 reads "action 2"; opcodes above
    // 20 stay without words.
    auto known = actions.find(n);
    action_text += "{" + std::to_string(n) + "}{" +
                   (known != actions.end() ? known->second : "action " + std::to_string(n)) + "}\r\n";
  }
  std::string base(semes_path);
  folder.Write(base + "/action.mes", action_text);
  folder.Write(base + "/condition.mes", MesText({{1, "it is daytime"},
                                                 {3, "local flag (num) is set"},
                                                 {4, "(num) equals (num)"},
                                                 {6, "(obj) has quest (num) at state (num)"},
                                                 {10, "(obj) has met the player"}}));
  std::string focus_text;
  for (int n = 0; n < 24; ++n) focus_text += "{" + std::to_string(n) + "}{" + TestFocusWord(n) + "}\r\n";
  folder.Write(base + "/focus.mes", focus_text);
  std::string value_text;
  // The bound must match the seven entries of kTestValueWords; a larger one would read past the
  // array.
  for (int n = 0; n < 7; ++n) value_text += "{" + std::to_string(n) + "}{" + kTestValueWords[n] + "}\r\n";
  folder.Write(base + "/value.mes", value_text);
}

}  // namespace quorrin::testing
