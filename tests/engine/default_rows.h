#pragma once
// The rows every dialogue test starts with, top to bottom, all "0": Local 0
// to 9, Local flag 0 to 31, Counter 0 to 3.

#include <string>
#include <vector>

namespace quorrin::testing {

inline std::vector<std::string> DefaultRowNames() {
  std::vector<std::string> names;
  for (int n = 0; n <= 9; ++n) names.push_back("Local " + std::to_string(n));
  for (int n = 0; n <= 31; ++n) names.push_back("Local flag " + std::to_string(n));
  for (int n = 0; n <= 3; ++n) names.push_back("Counter " + std::to_string(n));
  return names;
}

}  // namespace quorrin::testing
