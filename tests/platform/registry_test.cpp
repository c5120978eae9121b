#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_folder.h"

namespace quorrin {
namespace {

TEST(RegistryTest, valuesComeFromTheRegistryFile) {
  testing::TempFolder folder;
  auto file = folder.Write("registry.ini",
                           "[Software\\Halvek\\Morvane]\r\ninstalled_to=D:\\Game\\\r\n[Empty\\Key]\r\n");
  setenv("QUORRIN_REGISTRY", file.c_str(), 1);
  EXPECT_EQ(ReadRegistryString("\\Software\\Halvek\\Morvane", "installed_to"), "D:\\Game\\");
  EXPECT_EQ(ReadRegistryString("\\software\\halvek\\morvane", "INSTALLED_TO"), "D:\\Game\\");
  EXPECT_EQ(ReadRegistryString("\\Empty\\Key", "installed_to"), "");
  EXPECT_EQ(ReadRegistryString("\\Software\\Other", "installed_to"), std::nullopt);
  setenv("QUORRIN_REGISTRY", (folder.path() / "missing.ini").c_str(), 1);
  EXPECT_EQ(ReadRegistryString("\\Software\\Halvek\\Morvane", "installed_to"), std::nullopt);
  unsetenv("QUORRIN_REGISTRY");
}

}  // namespace
}  // namespace quorrin
