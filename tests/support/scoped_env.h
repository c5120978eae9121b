#pragma once
// A change of one environment variable for the lifetime of an object: the
// variable is set (or, with std::nullopt, removed) on construction and given
// back its earlier value, or removed again, on destruction. Tests that need
// a variable set use it so that no later test inherits the change.
//
//   quorrin::testing::ScopedEnv registry("QUORRIN_REGISTRY", file.string());
//   quorrin::testing::ScopedEnv no_editor("QUORRIN_EDITOR", std::nullopt);

#include <optional>
#include <string>

namespace quorrin::testing {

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

// The variable's value, or std::nullopt when it is not set.
std::optional<std::string> GetEnv(const std::string& name);
// Sets the variable, or removes it for std::nullopt.
void SetEnv(const std::string& name, const std::optional<std::string>& value);

}  // namespace quorrin::testing
