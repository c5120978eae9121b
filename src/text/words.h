#pragma once
// Taking text apart into words separated by a caller's set of delimiter
// characters, and replacing substrings. Positions and word numbers are
// 1-based; runs of delimiters only separate words, there are no empty words.

#include <array>
#include <string>
#include <string_view>

namespace quorrin {

// A set of byte values (all 256 possible), tested by membership.
class CharSet {
 public:
  constexpr explicit CharSet(std::string_view members) : bits_{} {
    for (char c : members) bits_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool Has(char c) const { return bits_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> bits_;
};

// The delimiter sets in use across the program.
inline constexpr CharSet kBlank{" "};
inline constexpr CharSet kComma{","};
inline constexpr CharSet kBlankColon{" :"};
inline constexpr CharSet kBlankFullStop{" ."};
inline constexpr CharSet kBraces{"{}"};

int WordCount(std::string_view text, const CharSet& delimiters);

// Position of the first character of word n, or 0 when n < 1 or the text has
// fewer than n words.
int WordPosition(int n, std::string_view text, const CharSet& delimiters);

// Word n, or empty text when WordPosition gives 0.
std::string ExtractWord(int n, std::string_view text, const CharSet& delimiters);

// `source` with every occurrence of `find` replaced, left to right, without
// overlaps and without looking at replaced text again. An empty `find`
// returns `source` unchanged.
std::string ReplaceAll(std::string_view find, std::string_view replacement, std::string_view source);

bool Contains(std::string_view text, std::string_view part);

// Breaks `text` into lines of at most `width` characters where it can: a line
// ends after the last blank, hyphen or tab that keeps it within `width` (a
// blank may stand one column past it, as the line's last character). A line
// with no such break runs on to the first break after it. Text between a
// double quote and the next one, or between a single quote at the start of
// a word and the next single quote that ends a word, is not broken; a quote
// that is never closed on its line protects nothing, so "'tis" and "'em"
// wrap like other words. Lines are joined with CR LF; line breaks already in
// the text start a new line.
std::string WrapText(std::string_view text, std::size_t width);

}  // namespace quorrin
