#pragma once
// Which process this is, and whether another one is still running. Used to
// tell the files an earlier, ended run left behind from those of a run that
// is still going.

namespace quorrin {

// The operating system's number of this process.
long CurrentProcessId();

// Whether a process with that number is running now. A number the system
// does not know, or zero and below, answers false.
bool ProcessIsRunning(long process_id);

}  // namespace quorrin
