#pragma once
// Runs quorrin-cli in process with its own streams, as a user would type it.

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace quorrin::testing {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

inline CliRun RunCliWith(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  int status = RunCli(args, in, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace quorrin::testing
