/*
 * Changes an environment variable or the working folder and puts the earlier state back when the
 * object goes. Both belong to the whole process, so overlapping objects for the same setting must
 * end in the reverse order of their making.
 */
#include "support/scoped_env.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace quorrin::testing {

std::optional<std::string> GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  // Copied, because a later change of the environment may invalidate getenv's pointer.
  return std::string(value);
}

void SetEnv(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  // An empty value removes the variable there.
  const int failed = _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
  const int failed = value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
#endif
  if (failed != 0) throw std::runtime_error("cannot change the environment variable " + name);
}

// name_ is declared first and so initialised first: GetEnv reads the moved-in name, before SetEnv
// overwrites the value.
ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), earlier_(GetEnv(name_)) {
  SetEnv(name_, value);
}

ScopedEnv::~ScopedEnv() {
  try {
    SetEnv(name_, earlier_);
  } catch (const std::exception&) {
    // Nothing sensible is left to do in a destructor.
  }
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::filesystem::path& folder)
    : earlier_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
  // With an error_code a failure is not thrown out of the destructor.
  std::error_code ignored;
  std::filesystem::current_path(earlier_, ignored);
}

}  // namespace quorrin::testing
