#pragma once
// A shared library opened while the program runs, and the entry points
// looked up in it by name. For optional parts (the sound library) that the
// program works without: nothing of them is linked in, and a machine that
// lacks them only loses what they give.

#include <filesystem>
#include <string>

namespace quorrin {

class DynamicLibrary {
 public:
  // Nothing open.
  DynamicLibrary() = default;
  // Unloads the library, unless KeepLoaded was called.
  ~DynamicLibrary();
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Opens `file`, closing whatever this one had open first.
  //
  // A bare name (no folder part) is looked for by the system's own search
  // for libraries, and never in the current folder: on Linux ld.so.cache,
  // LD_LIBRARY_PATH and the system folders; on Windows the program's own
  // folder and the system folders, then the full folders PATH lists. A name
  // with a folder is that file and no other; on Windows its own
  // dependencies are looked for beside it, then in the program's own folder
  // and the system folders. A relative one is taken from the current
  // folder, so callers that must not depend on it pass absolute paths.
  //
  // False on failure: nothing is open then, and error() says why, naming
  // the file.
  bool Open(const std::filesystem::path& file);

  bool is_open() const { return handle_ != nullptr; }

  // The address of the entry point or variable `name`, or nullptr when the
  // library has none by that name (or nothing is open).
  void* Symbol(const char* name) const;

  // The library stays mapped until the process ends: neither Close nor the
  // destructor unload it any more, they only let go of it. For a library
  // whose threads may outlive this object, which unloading would crash.
  void KeepLoaded() { keep_loaded_ = true; }

  // Unloads the library (see KeepLoaded); nothing is open afterwards.
  void Close();

  // Why the last Open failed; empty after one that succeeded.
  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  bool keep_loaded_ = false;
  std::string error_;
};

}  // namespace quorrin
