/*
 * Checks the lookup against the real Windows registry. Each test writes the same key in one or
 * more of three places, reads it back through ReadRegistryString and leaves the removal to
 * TearDown. The key's name holds the process id, so two test runs at once do not disturb each
 * other.
 */
#include "platform/registry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/process.h"

namespace quorrin {
namespace {

// A key of the test's own, so a real installation's values are never touched.
const std::string kKey = "Software\\Quorrin\\RegistryTest" + std::to_string(CurrentProcessId());

struct Place {
  const char* what;
  HKEY root;
  REGSAM view;
};
// The view flags pick the 64-bit or 32-bit half of the machine's keys whatever the test program's
// own width. The user's Software keys are not split this way, so kUser needs no flag.
const Place kMachine{"machine", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY};
const Place kMachine32{"machine, 32-bit view", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY};
const Place kUser{"user", HKEY_CURRENT_USER, 0};

// Widens byte by byte, which is right for ASCII only; the key's name is.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Returns false if the key cannot be created, as happens for the machine's keys without
// administrator rights.
bool Write(const Place& place, const std::wstring& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(place.root, Wide(kKey).c_str(), 0, nullptr, 0, KEY_SET_VALUE | place.view, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  const bool written = RegSetValueExW(key, L"installed_to", 0, REG_SZ,
                                      reinterpret_cast<const BYTE*>(value.c_str()), bytes) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

void Remove(const Place& place) { RegDeleteKeyExW(place.root, Wide(kKey).c_str(), place.view, 0); }

class RegistryWindowsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // This also runs after a skipped or failed test. Keys that were not written are simply not
    // there to delete, so the result is not looked at.
    for (const Place* place : {&kMachine, &kMachine32, &kUser}) Remove(*place);
  }
};

TEST_F(RegistryWindowsTest, aMissingKeyIsNotFound) {
  EXPECT_EQ(ReadRegistryString("\\" + kKey, "installed_to"), std::nullopt);
}

// The value comes back in UTF-8, whatever its letters.
TEST_F(RegistryWindowsTest, theUsersValueIsReadWhenTheMachineHasNone) {
  ASSERT_TRUE(Write(kUser, L"C:\\Spiele\\M\u00f6rvane \u6e38\u620f\\"));
  EXPECT_EQ(ReadRegistryString("\\" + kKey, "installed_to"), "C:\\Spiele\\M\xC3\xB6rvane \xE6\xB8\xB8\xE6\x88\x8F\\");
  EXPECT_EQ(ReadRegistryString("\\" + kKey, "version"), "");
}

// The machine's key first, then its 32-bit view, then the user's: each
// removal uncovers the next.
TEST_F(RegistryWindowsTest, theMachineComesBeforeIts32BitViewAndTheUser) {
  if (!Write(kMachine, L"C:\\machine\\")) GTEST_SKIP() << "no right to write the machine's keys";
  ASSERT_TRUE(Write(kMachine32, L"C:\\machine32\\"));
  ASSERT_TRUE(Write(kUser, L"C:\\user\\"));
  struct Step {
    const Place* removed_before;
    const char* value;
  };
  const Step steps[] = {{nullptr, "C:\\machine\\"}, {&kMachine, "C:\\machine32\\"}, {&kMachine32, "C:\\user\\"}};
  for (const Step& step : steps) {
    if (step.removed_before != nullptr) Remove(*step.removed_before);
    SCOPED_TRACE(step.value);
    EXPECT_EQ(ReadRegistryString("\\" + kKey, "installed_to"), step.value);
  }
}

}  // namespace
}  // namespace quorrin
