#pragma once
// An exclusive lock that processes sharing a folder take on one file, so
// that only one of them at a time reads, changes and writes back a file
// they all keep (the record of extracted copies). The lock file itself is
// never removed: another process may be waiting on it.

#include <filesystem>

namespace quorrin {

class FileLock {
 public:
  // Creates `file` when missing and waits until this process holds the
  // lock on it. Throws IoError, naming the file, when it can be neither
  // opened nor locked.
  explicit FileLock(const std::filesystem::path& file);
  // Lets go of the lock.
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int descriptor_ = -1;
#endif
};

}  // namespace quorrin
