#pragma once
// Which process this is, and whether another one is still running. Used to
// tell the files an earlier, ended run left behind from those of a run that
// is still going. And the process's standard streams for programs that speak
// a byte protocol over them.

namespace quorrin {

// The operating system's number of this process.
long CurrentProcessId();

// Whether a process with that number is running now. A number the system
// does not know, or zero and below, answers false.
bool ProcessIsRunning(long process_id);

// Makes standard input and output pass bytes as they are: on Windows they
// would otherwise turn CR LF into LF when reading and LF into CR LF when
// writing. Elsewhere nothing changes.
void UseBinaryStandardStreams();

}  // namespace quorrin
