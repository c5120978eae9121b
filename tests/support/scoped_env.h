#pragma once
// Changes of the process's environment that last as long as an object, so
// that no later test inherits them.

#include <filesystem>
#include <optional>
#include <string>

namespace quorrin::testing {

// One environment variable, set (or, with std::nullopt, removed) on
// construction and given back its earlier value, or removed again, on
// destruction:
//
//   quorrin::testing::ScopedEnv registry("QUORRIN_REGISTRY", file.string());
//   quorrin::testing::ScopedEnv no_editor("QUORRIN_EDITOR", std::nullopt);
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> earlier_;
};

// The process's working folder changed to `folder` for the lifetime of an
// object, and changed back on destruction.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::filesystem::path& folder);
  ~ScopedWorkingFolder();
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

 private:
  std::filesystem::path earlier_;
};

// The variable's value, or std::nullopt when it is not set.
std::optional<std::string> GetEnv(const std::string& name);
// Sets the variable, or removes it for std::nullopt.
void SetEnv(const std::string& name, const std::optional<std::string>& value);

}  // namespace quorrin::testing
