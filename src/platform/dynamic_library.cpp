#include "platform/dynamic_library.h"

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

void* OpenNative(const std::filesystem::path& file, std::string& error) {
  SetDllDirectoryW(L"");  // takes the current folder out of the search
  // LOAD_WITH_ALTERED_SEARCH_PATH is only defined for a full path; any
  // other name gets the ordinary search.
  HMODULE library = file.is_absolute() ? LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
                                       : LoadLibraryW(file.c_str());
  if (library == nullptr)
    error = "cannot load " + PathText(file) + " (error " + std::to_string(GetLastError()) + ")";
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
