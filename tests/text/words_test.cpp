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
      {"one two-three", 8, "one two-\r\nthree"},
      {"one twoo-three", 8, "one \r\ntwoo-\r\nthree"},  // a hyphen one past the width breaks nothing
      {"one two\tthree", 7, "one \r\ntwo\t\r\nthree"},  // nor does a tab
      {"one two three", 7, "one two \r\nthree"},        // a blank may stay one past the width
      {"'tis a fine day", 8, "'tis a \r\nfine day"},    // a quote that never closes protects nothing
      {"give 'em all a hand", 8, "give 'em \r\nall a \r\nhand"},
      {"'em and 'tis true", 8, "'em and \r\n'tis \r\ntrue"},
      {"say \"a b c d now", 8, "say \"a b \r\nc d now"},
      {"'Maud's hat' is red", 8, "'Maud's hat' \r\nis red"},  // the apostrophe inside closes nothing
      {"'a b c d\ne' f", 6, "'a b c \r\nd\ne' f"},            // a quote closes on its own line only
      {"one two\r\nthree", 7, "one two\r\nthree"},
      {"a long_unbreakable_word-and more", 8, "a \r\nlong_unbreakable_word-\r\nand more"},
      {"unbreakable_word here", 5, "unbreakable_word \r\nhere"},
      {"first\r\nsecond line", 8, "first\r\nsecond \r\nline"},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapText(c.text, c.width), c.wrapped) << c.text;
}

TEST(WrapTextTest, noLinePassesTheWidthWhereABreakWithinItExists) {
  // Blanks and hyphens at every column in turn: whatever the lead-in, each
  // line keeps within 80 columns (a last blank may stand in column 81) and
  // the lines join back to the text.
  for (std::size_t lead = 0; lead < 12; ++lead) {
    std::string text(lead, 'x');
    for (int k = 0; k < 40; ++k) text += k % 3 == 0 ? " well-worn" : k % 3 == 1 ? " ground-floor-" : " steps";
    const std::string wrapped = WrapText(text, 80);
    std::string joined;
    std::size_t start = 0;
    while (start <= wrapped.size()) {
      std::size_t end = wrapped.find("\r\n", start);
      if (end == std::string::npos) end = wrapped.size();
      const std::string line = wrapped.substr(start, end - start);
      EXPECT_TRUE(line.size() <= 80 || (line.size() == 81 && line.back() == ' ')) << lead << ": " << line;
      joined += line;
      start = end + 2;
    }
    EXPECT_EQ(joined, text);
  }
}

}  // namespace
}  // namespace quorrin
