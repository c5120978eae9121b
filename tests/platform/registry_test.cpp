/*
 * Checks the registry that is kept in an ini file, where each section is a key and each entry a
 * value. The environment decides which file is read: QUORRIN_REGISTRY first, then XDG_CONFIG_HOME,
 * then HOME. Every test therefore sets these variables before it calls the lookup functions. A
 * lookup has three outcomes: the value, an empty string for a missing value, and no result for a
 * missing key.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

using testing::ScopedEnv;

TEST(RegistryTest, theFileIsTheOneQuorrinRegistryNamesOrOneInTheUsersConfigurationFolder) {
  struct Case {
    const char* what;
    std::optional<std::string> registry, config_home, home;
    std::filesystem::path file;
  };
  // An empty variable counts the same as an unset one: in both cases the next variable is tried.
  const Case cases[] = {
      {"named", "/etc/quorrin/registry.ini", "/config", "/home/me", "/etc/quorrin/registry.ini"},
      {"named empty", "", "/config", "/home/me", "/config/quorrin/registry.ini"},
      {"configuration folder", std::nullopt, "/config", "/home/me", "/config/quorrin/registry.ini"},
      {"home", std::nullopt, "", "/home/me", "/home/me/.config/quorrin/registry.ini"},
      {"home only", std::nullopt, std::nullopt, "/home/me", "/home/me/.config/quorrin/registry.ini"},
      {"nowhere", std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    // All three are set in each case, so the environment the tests run in cannot decide the
    // result.
    ScopedEnv registry("QUORRIN_REGISTRY", c.registry);
    ScopedEnv config_home("XDG_CONFIG_HOME", c.config_home);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(RegistryFile(), c.file) << c.what;
    // The text for the user has to follow the same choice of file as RegistryFile.
    EXPECT_EQ(RegistryPlaceText(),
              "Registry file: " + (c.file.empty() ? "none (no configuration folder)" : c.file.string()))
        << c.what;
  }
}

TEST(RegistryTest, keysAndValueNamesAreLookedUpWithoutRegardToCase) {
  testing::TempFolder folder;
  // The section is written without a leading backslash, while most lookups below pass one; both
  // forms have to reach it.
  const auto file = folder.Write(
      "registry.ini", "[Software\\Halvek\\Morvane]\r\ninstalled_to=D:\\Game\\\r\n[Empty\\Key]\r\n");
  ScopedEnv registry("QUORRIN_REGISTRY", file.string());
  struct Case {
    const char* key;
    const char* value_name;
    std::optional<std::string> value;
  };
  // The last case asks for the parent of an existing key. Only a section written out in the file
  // is a key, so the parent does not exist.
  const Case cases[] = {
      {"\\Software\\Halvek\\Morvane", "installed_to", "D:\\Game\\"},
      {"\\software\\halvek\\morvane", "INSTALLED_TO", "D:\\Game\\"},
      {"Software\\Halvek\\Morvane", "installed_to", "D:\\Game\\"},
      {"\\Software\\Halvek\\Morvane", "version", ""},  // the key exists, the value does not
      {"\\Empty\\Key", "installed_to", ""},
      {"\\Software\\Other", "installed_to", std::nullopt},
      {"\\Software\\Halvek", "installed_to", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadRegistryString(c.key, c.value_name), c.value) << c.key << " " << c.value_name;
  }
}

TEST(RegistryTest, withoutARegistryFileNoKeyExists) {
  testing::TempFolder folder;
  ScopedEnv config_home("XDG_CONFIG_HOME", std::nullopt);
  // The folder is empty, so the path built from HOME points at a file that is not there.
  ScopedEnv home("HOME", folder.path().string());
  // Named but missing, in an empty home folder, and nowhere at all.
  for (const std::optional<std::string>& named :
       {std::optional<std::string>((folder.path() / "missing.ini").string()), std::optional<std::string>()}) {
    ScopedEnv registry("QUORRIN_REGISTRY", named);
    EXPECT_EQ(ReadRegistryString("\\Software\\Halvek\\Morvane", "installed_to"), std::nullopt);
  }
  ScopedEnv registry("QUORRIN_REGISTRY", std::nullopt);
  // With HOME gone too there is no path to try, and the answer must still be a missing key.
  ScopedEnv no_home("HOME", std::nullopt);
  EXPECT_EQ(ReadRegistryString("\\Software\\Halvek\\Morvane", "installed_to"), std::nullopt);
}

TEST(RegistryTest, theFileInTheHomeFolderIsRead) {
  testing::TempFolder folder;
  folder.Write(".config/quorrin/registry.ini", "[Software\\Halvek\\Morvane]\ninstalled_to=/games/morvane/\n");
  ScopedEnv registry("QUORRIN_REGISTRY", std::nullopt);
  ScopedEnv config_home("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv home("HOME", folder.path().string());
  EXPECT_EQ(ReadRegistryString("\\Software\\Halvek\\Morvane", "installed_to"), "/games/morvane/");
}

}  // namespace
}  // namespace quorrin
