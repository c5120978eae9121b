// One of two programs that share a record of extracted copies:
//
//   copy_record_writer RECORD NAME COUNT
//
// puts COUNT copies named NAME-0 to NAME-(COUNT-1) beside RECORD into the
// record, one change at a time, then removes the even-numbered ones again.
// Exit status 0 when every change was written.

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "archive/copy_record.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: copy_record_writer RECORD NAME COUNT\n";
    return 2;
  }
  const std::filesystem::path file = argv[1];
  const std::string name = argv[2];
  const int count = std::atoi(argv[3]);
  try {
    quorrin::CopyRecord record;
    record.Attach(file);
    const auto path = [&](int n) { return file.parent_path() / (name + "-" + std::to_string(n)); };
    for (int n = 0; n < count; ++n) {
      record.Put({path(n), "/archive.dat", "entry", quorrin::CurrentProcessId(), true, n, n});
    }
    for (int n = 0; n < count; n += 2) record.Remove(path(n));
  } catch (const std::exception& failure) {
    std::cerr << "copy_record_writer: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}
