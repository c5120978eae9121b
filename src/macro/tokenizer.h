#pragma once
// The first stage of reading a macro script: bytes to tokens.
//
// Outside string literals every byte belongs to one class:
//   delimiter  ! & ( ) * + , - / ; < = > { }   ends the word, is a token itself
//   word       $ . 0-9 and 0x41..0x99 but { }   joins the current word
//   separator  TAB LF space :                  ends the word, no token
//   quote      "                               starts a string literal
//   ignored    everything else (CR, #, %, ', ?, @, 0x9A..0xFF, controls)
// A word that ends equal to the token before it is dropped. A word ended by a
// delimiter has \n turned into CR LF and \t into TAB; one ended by a separator
// is kept as written; one still pending at the end of the file is dropped.
// A literal keeps bytes 0x20..0xF6 but the quote, turns \n and \t the same
// way, and is closed only by a quote that follows a text which is neither
// empty nor exactly { or }. `//` to the end of the line and `/* ... */` are
// comments and yield nothing; a `*/` outside a comment yields the token "*/",
// which the statement pass reports.

#include <string>
#include <string_view>
#include <vector>

namespace quorrin {

inline constexpr std::size_t kMaxTokens = 6001;

// Throws LimitError when the text holds more than kMaxTokens tokens.
std::vector<std::string> Tokenize(std::string_view text);

}  // namespace quorrin
