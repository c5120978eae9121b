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

TEST(EncodingTest, utf8SequencesAreToldFromCp1252Text) {
  struct Case {
    const char* bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"plain ASCII", false},
      {"caf\xE9 cr\xE8me", false},     // cp1252
      {"\x93quoted\x94 \x85", false},  // cp1252 quotes and ellipsis
      {"\xC3", false},                 // a lead byte at the end
      {"\xC0\xAF", false},             // overlong
      {"\xED\xA0\x80", false},         // a surrogate
      {"caf\xC3\xA9", true},           // two bytes
      {"\xE2\x80\x94 dash", true},     // three
      {"\xF0\x9F\x99\x82", true},      // four
      {"\xEF\xBB\xBF{1}", true},       // a byte order mark
  };
  for (const Case& c : cases) EXPECT_EQ(HoldsUtf8Sequence(c.bytes), c.utf8) << c.bytes;
}

}  // namespace
}  // namespace quorrin
