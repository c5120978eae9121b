#include "engine/record_places.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/words.h"

namespace quorrin {
namespace {

// The record text's passes, one replacement after the other, as a plain
// string would take them.
std::string ReplacedOneByOne(const std::string& text) {
  std::string s = ReplaceAll("\t", "", text);
  s = ReplaceAll("{ ", "{", s);
  s = ReplaceAll(" }", "}", s);
  s = ReplaceAll("} ", "}", s);
  return ReplaceAll("{}", "{ }", s);
}

// Texts made of the bytes the passes look at, with a letter to tell the
// bytes apart, and a few written out.
std::vector<std::string> Texts() {
  std::vector<std::string> texts = {"",         "{}",     "{ }",      "{  }",  "}  {",        "{ a }  {",
                                    "\t{ \t}",  "{}{}}{", "{{ }} ",   " } { ", "{1}{ Hi }{}{}"};
  std::mt19937 random(20261218);
  const std::string bytes = "{} \ta,";
  for (int n = 0; n < 3000; ++n) {
    std::string text(random() % 12, ' ');
    for (char& c : text) c = bytes[random() % bytes.size()];
    texts.push_back(text);
  }
  return texts;
}

TEST(RecordPlacesTest, thePassesReadAsTheReplacementsOneByOneAndEveryKeptByteKeepsItsPlace) {
  for (const std::string& original : Texts()) {
    SCOPED_TRACE("\"" + original + "\"");
    std::string text = original;
    std::vector<std::size_t> at(text.size());
    for (std::size_t i = 0; i < at.size(); ++i) at[i] = 100 + i;  // a record further into its file
    const PlacedText placed{text, at};
    DropPlaced(placed, '\t');
    TightenBraces(placed);
    OpenEmptyFields(placed);

    ASSERT_EQ(text, ReplacedOneByOne(original));
    ASSERT_EQ(at.size(), text.size());
    std::size_t previous = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (at[i] == kInserted) {
        EXPECT_EQ(text[i], ' ') << "at " << i;
        continue;
      }
      ASSERT_GE(at[i], 100u);
      EXPECT_EQ(original[at[i] - 100], text[i]) << "at " << i;
      EXPECT_GE(at[i], previous) << "at " << i;
      previous = at[i] + 1;
    }
  }
}

}  // namespace
}  // namespace quorrin
