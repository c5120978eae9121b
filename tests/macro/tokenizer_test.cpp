#include "macro/tokenizer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/errors.h"

namespace quorrin {
namespace {

using Tokens = std::vector<std::string>;

TEST(TokenizerTest, cutsTextIntoTokensByCharacterClass) {
  struct Case {
    const char* text;
    Tokens tokens;
  };
  const Case cases[] = {
      {"int a, b;", {"int", "a", ",", "b", ";"}},
      {"x=(1+2)*3;", {"x", "=", "(", "1", "+", "2", ")", "*", "3", ";"}},
      {"ab%cd x;", {"abcd", "x", ";"}},  // % is ignored, not a separator
      {"a\r\nb;", {"a", "b", ";"}},      // CR ignored, LF separates
      {"x:y;", {"x", "y", ";"}},         // a colon separates, no token
      {"a#b?c@d'e;", {"abcde", ";"}},
      {"[i] $1F .5 ~|^_ ;", {"[i]", "$1F", ".5", "~|^_", ";"}},
      {"a\x99"
       "b \x9A"
       "c;",
       {"a\x99"
        "b",
        "c", ";"}},
      {"int a a;", {"int", "a", ";"}},  // a repeated word is dropped
      {"x ! y & z < w > v;", {"x", "!", "y", "&", "z", "<", "w", ">", "v", ";"}},
      {"a b", {"a"}},  // a word pending at the end is dropped
      {"abc", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokenize(c.text), c.tokens) << c.text;
}

TEST(TokenizerTest, escapesAreReplacedWhereAWordEndsAtADelimiterOrInALiteral) {
  EXPECT_EQ(Tokenize("x\\ty,"), (Tokens{"x\ty", ","}));
  EXPECT_EQ(Tokenize("x\\ty ;"), (Tokens{"x\\ty", ";"}));
  EXPECT_EQ(Tokenize("\"x\\ty\","), (Tokens{"x\ty", ","}));
  EXPECT_EQ(Tokenize("\"a\\nb\";"), (Tokens{"a\r\nb", ";"}));
}

TEST(TokenizerTest, stringLiterals) {
  struct Case {
    const char* text;
    Tokens tokens;
  };
  const Case cases[] = {
      {"\"two words\";", {"two words", ";"}},
      {"\"print(x);\";", {"print(x);", ";"}},      // delimiters are text inside
      {"\"\"abc\";", {"abc", ";"}},                // an empty literal does not close
      {"\"{\" x\";", {"{ x", ";"}},                // nor does a lone brace
      {"\"a\tb\rc\nd\";", {"abcd", ";"}},          // control bytes are dropped
      {"\"caf\xE9 \xF7x\";", {"caf\xE9 x", ";"}},  // 0xF7 and above are dropped
      {"\"same\" \"same\";", {"same", ";"}},       // a repeated literal is dropped too
      {"ab\"lit\"cd ;", {"lit", "abcd", ";"}},     // a literal does not end a word
      {"\"unclosed", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokenize(c.text), c.tokens) << c.text;
}

TEST(TokenizerTest, commentsYieldNoTokensAndAStrayEndMarkerDoes) {
  EXPECT_EQ(Tokenize("a // b c;\nd;"), (Tokens{"a", "d", ";"}));
  EXPECT_EQ(Tokenize("a /* b; c */ d;"), (Tokens{"a", "d", ";"}));
  EXPECT_EQ(Tokenize("a /* never closed; b;"), (Tokens{"a"}));
  EXPECT_EQ(Tokenize("a */ b;"), (Tokens{"a", "*/", "b", ";"}));
  EXPECT_EQ(Tokenize("\"http://x\";"), (Tokens{"http://x", ";"}));
  EXPECT_EQ(Tokenize("x = a / b;"), (Tokens{"x", "=", "a", "/", "b", ";"}));
}

TEST(TokenizerTest, refusesMoreTokensThanTheListHolds) {
  std::string text;
  for (std::size_t i = 0; i < kMaxTokens / 2; ++i) text += "a,";
  text += ";";  // exactly 6,001 tokens
  EXPECT_EQ(Tokenize(text).size(), kMaxTokens);
  EXPECT_THROW(Tokenize(text + "c;"), LimitError);
}

}  // namespace
}  // namespace quorrin
