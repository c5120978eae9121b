#include "platform/encoding.h"

#include <gtest/gtest.h>

namespace quorrin {
namespace {

TEST(EncodingTest, everyAnsiByteSurvivesTheTripThroughUtf8) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(EncodingTest, theHighControlRangeUsesTheCodePageTable) {
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
  EXPECT_EQ(Cp1252ToUtf8("\x93quoted\x94"), "\xE2\x80\x9Cquoted\xE2\x80\x9D");
  EXPECT_EQ(Cp1252ToUtf8("caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(Utf8ToCp1252("\xE2\x80\x94"), "\x97");  // em dash
  EXPECT_EQ(Utf8ToCp1252("\xE6\x97\xA5"), "?");     // not in the code page
  EXPECT_EQ(Utf8ToCp1252("caf\xE9"), "caf\xE9");    // already cp1252: kept
}

}  // namespace
}  // namespace quorrin
