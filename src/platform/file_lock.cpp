#include "platform/file_lock.h"

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include "platform/errors.h"
#include "platform/files.h"

namespace quorrin {

#ifdef _WIN32

FileLock::FileLock(const std::filesystem::path& file) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw IoError("Cannot open the lock file " + PathText(file) + " (error " + std::to_string(GetLastError()) +
                  ")");
  }
  OVERLAPPED whole{};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    throw IoError("Cannot lock " + PathText(file) + " (error " + std::to_string(error) + ")");
  }
  handle_ = handle;
}

FileLock::~FileLock() {
  OVERLAPPED whole{};
  UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &whole);
  CloseHandle(static_cast<HANDLE>(handle_));
}

#else

FileLock::FileLock(const std::filesystem::path& file) {
  const int descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) throw IoError("Cannot open the lock file " + PathText(file) + ": " + std::strerror(errno));
  // A signal that comes while waiting (a stop request noted by its handler)
  // interrupts the wait; the wait goes on, and the stop is handled after.
  int locked;
  do {
    locked = flock(descriptor, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno;
    close(descriptor);
    throw IoError("Cannot lock " + PathText(file) + ": " + std::strerror(error));
  }
  descriptor_ = descriptor;
}

FileLock::~FileLock() {
  // Closing the descriptor lets go of the lock.
  close(descriptor_);
}

#endif

}  // namespace quorrin
