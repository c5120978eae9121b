#include "platform/wide_text.h"

// windows.h first: shellapi.h depends on it.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

namespace quorrin {
namespace {

// What a started program reads back from a command line of a first word and
// the quoted argument: the argument, whole and unchanged.
TEST(WideTextTest, aQuotedArgumentIsReadBackWholeByTheProgramItStarts) {
  const std::wstring arguments[] = {
      L"debuglog.log", L"debug log.log", L"\"00482Corvin.dlg\"", L"C:\\Games\\M\u00f6rvane\\",
      L"ends with\\", L"a\\\\\"b", L"tab\there", L"",
  };
  for (const std::wstring& argument : arguments) {
    SCOPED_TRACE(Utf8FromWide(argument));
    const std::wstring line = L"editor.exe " + QuotedArgument(argument);
    int count = 0;
    LPWSTR* read = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::wstring(read[1]), argument);
    LocalFree(read);
  }
}

TEST(WideTextTest, utf8AndUtf16GoBothWays) {
  const std::string utf8 = "M\xC3\xB6rvane \xE6\xB8\xB8\xE6\x88\x8F \xF0\x9F\x8E\xB2";
  const std::wstring wide = L"M\u00f6rvane \u6e38\u620f \U0001F3B2";
  EXPECT_EQ(WideFromUtf8(utf8), wide);
  EXPECT_EQ(Utf8FromWide(wide), utf8);
}

}  // namespace
}  // namespace quorrin
