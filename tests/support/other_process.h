#pragma once
// A process other than the test's own that is running for the whole test:
// what a record of another, still-going run of the program points at.

namespace quorrin::testing {

// Its number; 0 when none could be found.
long AnotherRunningProcessId();

}  // namespace quorrin::testing
