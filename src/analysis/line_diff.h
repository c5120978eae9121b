#pragma once
// A readable difference between two lists of lines, in the unified layout
// that diff -u and version control show:
//
//   --- recorded transcript
//   +++ replayed transcript
//   @@ -3,4 +3,4 @@
//    Tam: Hop in.
//   -Tam: Mind the gap.
//   +Tam: Mind the step.
//
// Lines that stay are shown around each change (`context` of them).

#include <string>
#include <string_view>
#include <vector>

namespace quorrin {

// Empty text when the lists are equal.
std::string UnifiedDiff(const std::vector<std::string>& before, const std::vector<std::string>& after,
                        std::string_view before_name, std::string_view after_name, int context = 3);

}  // namespace quorrin
