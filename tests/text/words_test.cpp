#include "text/words.h"

#include <gtest/gtest.h>

namespace quorrin {
namespace {

TEST(WordsTest, runsOfDelimitersOnlySeparateWords) {
  const std::string text = "  a  b ";
  EXPECT_EQ(WordCount(text, kBlank), 2);
  EXPECT_EQ(WordPosition(1, text, kBlank), 3);
  EXPECT_EQ(WordPosition(2, text, kBlank), 6);
  EXPECT_EQ(ExtractWord(2, text, kBlank), "b");
  EXPECT_EQ(ExtractWord(3, text, kBlank), "");
  EXPECT_EQ(WordPosition(3, text, kBlank), 0);
  EXPECT_EQ(WordCount("", kBlank), 0);
  EXPECT_EQ(WordCount("   ", kBlank), 0);
}

TEST(WordsTest, wordNumbersBelowOneFindNothing) {
  for (int n : {0, -1}) {
    EXPECT_EQ(WordPosition(n, "a b", kBlank), 0) << n;
    EXPECT_EQ(ExtractWord(n, "a b", kBlank), "") << n;
  }
}

TEST(WordsTest, eachCallerChoosesItsDelimiters) {
  EXPECT_EQ(WordCount("{12}{Some text}", kBraces), 2);
  EXPECT_EQ(ExtractWord(2, "{12}{Some text}", kBraces), "Some text");
  EXPECT_EQ(WordCount("gf 12 1, gv5 3,,ru 7", kComma), 3);
  EXPECT_EQ(ExtractWord(3, "gf 12 1, gv5 3,,ru 7", kComma), "ru 7");
  EXPECT_EQ(ExtractWord(2, "(num):(obj) x", kBlankColon), "(obj)");
  // Bytes above 0x7F are ordinary members or non-members.
  EXPECT_EQ(WordCount("\xe9t\xe9 \xff", kBlank), 2);
  EXPECT_EQ(WordCount("a\xff"
                      "b",
                      CharSet("\xff")),
            2);
}

TEST(WordsTest, replaceAllMatchesLeftToRightWithoutRevisitingReplacements) {
  struct Case {
    const char* find;
    const char* replacement;
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      {"a", "aa", "a", "aa"}, {"aa", "b", "aaa", "ba"},   {"", "x", "abc", "abc"},  {"b", "", "abcb", "ac"},
      {"A", "x", "aA", "ax"}, {"} ", "}", "}  {", "} {"}, {"xyz", "q", "xy", "xy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceAll(c.find, c.replacement, c.source), c.expected)
        << c.find << " -> " << c.replacement << " in " << c.source;
  }
}

}  // namespace
}  // namespace quorrin

namespace quorrin {
namespace {

TEST(WrapTextTest, breaksAfterBlanksHyphensAndTabsButNotInsideQuotes) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* wrapped;
  };
  const Case cases[] = {
      {"short line", 80, "short line"},
      {"one two three", 8, "one two \r\nthree"},
      {"well-known words", 8, "well-\r\nknown \r\nwords"},
      {"tab\tseparated", 5, "tab\t\r\nseparated"},
      {"say \"a b c d\" now", 8, "say \r\n\"a b c d\" \r\nnow"},
      {"say 'a b c d' now", 8, "say \r\n'a b c d' \r\nnow"},
      {"I'm here and there", 8, "I'm here \r\nand \r\nthere"},  // an apostrophe quotes nothing
      {"unbreakable_word here", 5, "unbreakable_word \r\nhere"},
      {"first\r\nsecond line", 8, "first\r\nsecond \r\nline"},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapText(c.text, c.width), c.wrapped) << c.text;
}

}  // namespace
}  // namespace quorrin
