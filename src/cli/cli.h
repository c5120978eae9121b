#pragma once
// quorrin-cli as a function, so tests drive it in process with their own
// streams. Returns the exit status: 0 success, 1 a failure or a finding the
// command reports, 2 a usage error (a command may document more).

#include <iosfwd>
#include <string>
#include <vector>

namespace quorrin {

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace quorrin
