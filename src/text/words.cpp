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

std::string WrapText(std::string_view text, std::size_t width) {
  std::string out;
  std::size_t line_start = 0;
  std::size_t break_after = std::string_view::npos;  // the last break character of the current line
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      out.append(text.substr(line_start, i + 1 - line_start));
      line_start = i + 1;
      break_after = std::string_view::npos;
      quote = 0;
      continue;
    }
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || (c == '\'' && (i == line_start || text[i - 1] == ' ' || text[i - 1] == '\t'))) {
      // An apostrophe inside a word (I'm, Maud's) opens no quotation.
      quote = c;
    } else if (c == ' ' || c == '-' || c == '\t') {
      break_after = i;
    }
    if (i + 1 - line_start > width && break_after != std::string_view::npos && break_after < i) {
      out.append(text.substr(line_start, break_after + 1 - line_start));
      out.append("\r\n");
      line_start = break_after + 1;
      break_after = std::string_view::npos;
    }
  }
  out.append(text.substr(line_start));
  return out;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace quorrin
