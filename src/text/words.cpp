#include "text/words.h"

namespace quorrin {

namespace {

// Walks the words of `text`, calling `visit(position0, length)` for each until
// it returns false.
template <typename Visit>
void ForEachWord(std::string_view text, const CharSet& delimiters, Visit visit) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && delimiters.Has(text[pos])) ++pos;
    if (pos >= text.size()) return;
    std::size_t start = pos;
    while (pos < text.size() && !delimiters.Has(text[pos])) ++pos;
    if (!visit(start, pos - start)) return;
  }
}

}  // namespace

int WordCount(std::string_view text, const CharSet& delimiters) {
  int count = 0;
  ForEachWord(text, delimiters, [&](std::size_t, std::size_t) {
    ++count;
    return true;
  });
  return count;
}

int WordPosition(int n, std::string_view text, const CharSet& delimiters) {
  if (n < 1) return 0;
  int count = 0;
  int result = 0;
  ForEachWord(text, delimiters, [&](std::size_t start, std::size_t) {
    if (++count == n) {
      result = static_cast<int>(start) + 1;
      return false;
    }
    return true;
  });
  return result;
}

std::string ExtractWord(int n, std::string_view text, const CharSet& delimiters) {
  if (n < 1) return {};
  int count = 0;
  std::string result;
  ForEachWord(text, delimiters, [&](std::size_t start, std::size_t length) {
    if (++count == n) {
      result = std::string(text.substr(start, length));
      return false;
    }
    return true;
  });
  return result;
}

std::string ReplaceAll(std::string_view find, std::string_view replacement, std::string_view source) {
  if (find.empty()) return std::string(source);
  std::string result;
  result.reserve(source.size());
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = source.find(find, pos);
    if (hit == std::string_view::npos) break;
    result.append(source.substr(pos, hit - pos));
    result.append(replacement);
    pos = hit + find.size();
  }
  result.append(source.substr(pos));
  return result;
}

namespace {

bool IsWordCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || byte >= 0xC0;
}

// Where a quotation opened at `open` closes: the next double quote for a
// double quote; for a single quote the next one that ends a word, so that
// the apostrophes of "'tis" or "Maud's" close nothing. npos when the line
// (up to the next line break) holds no closing quote.
class QuoteCloser {
 public:
  explicit QuoteCloser(std::string_view text) : text_(text) {}

  std::size_t Find(std::size_t open) {
    const bool single = text_[open] == '\'';
    Search& search = single ? single_ : double_;
    // An earlier search answers for every opening between its start and
    // where it stopped.
    if (search.from == std::string_view::npos || open < search.from || open >= search.stop) {
      search.from = open + 1;
      search.stop = open + 1;
      search.found = false;
      for (; search.stop < text_.size() && text_[search.stop] != '\n'; ++search.stop) {
        const std::size_t i = search.stop;
        if (text_[i] != text_[open]) continue;
        if (single && i + 1 < text_.size() && IsWordCharacter(text_[i + 1])) continue;
        search.found = true;
        break;
      }
    }
    return search.found ? search.stop : std::string_view::npos;
  }

 private:
  struct Search {
    std::size_t from = std::string_view::npos;
    std::size_t stop = 0;  // the closing quote, or where the search gave up
    bool found = false;
  };
  std::string_view text_;
  Search single_;
  Search double_;
};

}  // namespace

std::string WrapText(std::string_view text, std::size_t width) {
  constexpr std::size_t kNone = std::string_view::npos;
  std::string out;
  QuoteCloser closer(text);
  std::size_t line_start = 0;
  std::size_t last_fit = kNone;    // the last break character within the width
  std::size_t first_over = kNone;  // the first one past it, for a line that cannot fit
  std::size_t quoted_until = kNone;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      out.append(text.substr(line_start, i + 1 - line_start));
      line_start = i + 1;
      last_fit = first_over = quoted_until = kNone;
      continue;
    }
    // The CR of a CR LF already in the text takes no column.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    const std::size_t column = i - line_start + 1;
    // A blank may stand one column past the width: it ends the line there.
    if (column > width && !(c == ' ' && column == width + 1)) {
      const std::size_t after = last_fit != kNone ? last_fit : first_over;
      if (after != kNone) {
        out.append(text.substr(line_start, after + 1 - line_start));
        out.append("\r\n");
        line_start = after + 1;
        last_fit = first_over = kNone;
      }
    }
    if (quoted_until != kNone && i <= quoted_until) continue;
    quoted_until = kNone;
    const bool opens_word = i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\n';
    if (c == '"' || (c == '\'' && opens_word)) {
      // A quotation protects its text only when it closes.
      quoted_until = closer.Find(i);
      if (quoted_until != kNone) continue;
    }
    if (c == ' ' || c == '-' || c == '\t') {
      const std::size_t at = i - line_start + 1;
      if (at <= width || (c == ' ' && at == width + 1)) {
        last_fit = i;
      } else if (first_over == kNone) {
        first_over = i;
      }
    }
  }
  out.append(text.substr(line_start));
  return out;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace quorrin
