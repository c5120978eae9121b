#pragma once
// The setups an exploration tries: values on each side of every boundary
// the conditions draw, combined so that every pair of values of two varied
// subjects meets in at least one setup.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "analysis/explore_inputs.h"

namespace quorrin {

// What is set before "Begin Dialog Test": a character file, then members of
// the test character, then world variable rows, as a walk file sets them.
struct TestSetup {
  std::string label;                    // "the start character", "setup 3", the file's name
  std::string why;                      // for a setup aimed at a line: "a later visit: ..."
  std::filesystem::path character_file;  // empty: the start values
  std::vector<std::pair<std::string, std::string>> members;
  std::vector<std::pair<std::string, std::string>> sets;
};
// "charrace=1, money=49, Global Flag 3=1", or the label alone.
std::string SetupText(const TestSetup& setup);

// The start character first, then setups that together hold every pair of
// values to try of two varied subjects (each value at least once).
std::vector<TestSetup> DeriveSetups(const DialogueInputs& inputs);

}  // namespace quorrin
