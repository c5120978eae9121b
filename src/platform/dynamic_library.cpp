#include "platform/dynamic_library.h"

#include <string>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "platform/files.h"

namespace quorrin {

namespace {

#ifdef _WIN32

// The current folder and PATH are never searched this way: a full path's
// own dependencies are looked for beside it, then in the program's folder
// and the system folders; a bare name in those two only.
constexpr DWORD kBesideThenDefault = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;

HMODULE LoadFullPath(const std::filesystem::path& file) {
  return LoadLibraryExW(file.c_str(), nullptr, kBesideThenDefault);
}

// A bare name in the folders PATH lists. Only full folders count: an empty
// or relative entry would stand for the current folder or one under it.
HMODULE LoadFromPath(const std::filesystem::path& name) {
  const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (size == 0) return nullptr;
  std::wstring folders(size, L'\0');
  folders.resize(GetEnvironmentVariableW(L"PATH", folders.data(), size));
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(L';', start);
    if (end == std::wstring::npos) end = folders.size();
    const std::filesystem::path folder(folders.substr(start, end - start));
    start = end + 1;
    if (!folder.is_absolute()) continue;
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(folder / name, ignored)) continue;
    if (HMODULE library = LoadFullPath(folder / name)) return library;
  }
  return nullptr;
}

void* OpenNative(const std::filesystem::path& file, std::string& error) {
  HMODULE library = nullptr;
  DWORD failure = 0;
  if (file.has_parent_path()) {
    std::error_code ignored;
    library = LoadFullPath(file.is_absolute() ? file : std::filesystem::absolute(file, ignored));
    failure = GetLastError();
  } else {
    library = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    // The first search's reason is the one told: PATH is only a last resort.
    failure = GetLastError();
    if (library == nullptr) library = LoadFromPath(file);
  }
  if (library == nullptr) error = "cannot load " + PathText(file) + " (error " + std::to_string(failure) + ")";
  return reinterpret_cast<void*>(library);
}

void* SymbolNative(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseNative(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

#else

void* OpenNative(const std::filesystem::path& file, std::string& error) {
  dlerror();  // forgets an earlier failure, so the one read below is this one's
  // RTLD_NOW: a library missing something fails here rather than at a call;
  // RTLD_LOCAL: its names do not stand in for those of later libraries.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "cannot load " + PathText(file);
  }
  return library;
}

void* SymbolNative(void* library, const char* name) { return dlsym(library, name); }

void CloseNative(void* library) { dlclose(library); }

#endif

}  // namespace

DynamicLibrary::~DynamicLibrary() { Close(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      keep_loaded_(std::exchange(other.keep_loaded_, false)),
      error_(std::move(other.error_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    keep_loaded_ = std::exchange(other.keep_loaded_, false);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool DynamicLibrary::Open(const std::filesystem::path& file) {
  Close();
  error_.clear();
  handle_ = OpenNative(file, error_);
  return handle_ != nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return SymbolNative(handle_, name);
}

void DynamicLibrary::Close() {
  if (handle_ != nullptr && !keep_loaded_) CloseNative(handle_);
  handle_ = nullptr;
  keep_loaded_ = false;
}

}  // namespace quorrin
