/*
 * Cuts script text into the flat token list that the statement pass reads, in one walk over the
 * bytes. Run gathers word bytes in word_ and quoted bytes in literal_; delimiters, separators and
 * comments end a pending word. Finished tokens go through Add, which enforces the limit, after
 * words and literals have been checked against the previous token. A literal still open at the end
 * yields no token.
 */
#include "macro/tokenizer.h"

#include "platform/errors.h"
#include "text/words.h"

namespace quorrin {

namespace {

enum class ByteClass { kDelimiter, kWord, kSeparator, kQuote, kIgnored };

ByteClass ClassOf(unsigned char byte) {
  switch (byte) {
    case '!':
    case '&':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '/':
    case ';':
    case '<':
    case '=':
    case '>':
    case '{':
    case '}':
      return ByteClass::kDelimiter;
    case '\t':
    case '\n':
    case ' ':
    case ':':
      return ByteClass::kSeparator;
    case '"':
      return ByteClass::kQuote;
    default:
      break;
  }
  // The range from 0x41 takes in the square brackets, the underscore and the backslash as well as
  // letters, so a[0] stays one word and escapes survive until Unescape.
  if (byte == '$' || byte == '.' || (byte >= '0' && byte <= '9') || (byte >= 0x41 && byte <= 0x99)) {
    return ByteClass::kWord;
  }
  return ByteClass::kIgnored;
}

std::string Unescape(const std::string& text) {
  return ReplaceAll("\\t", "\t", ReplaceAll("\\n", "\r\n", text));
}

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  std::vector<std::string> Run() {
    std::size_t pos = 0;
    while (pos < text_.size()) {
      auto byte = static_cast<unsigned char>(text_[pos]);
      // Tested before comments and delimiters, so // or ; inside quotes stays text.
      if (in_literal_) {
        ReadLiteralByte(byte);
        ++pos;
        continue;
      }
      if (byte == '/' && pos + 1 < text_.size() && text_[pos + 1] == '/') {
        EndWord(false);
        pos = text_.find('\n', pos);  // the line end itself separates as usual
        if (pos == std::string_view::npos) pos = text_.size();
        continue;
      }
      if (byte == '/' && pos + 1 < text_.size() && text_[pos + 1] == '*') {
        EndWord(false);
        auto end = text_.find("*/", pos + 2);
        pos = end == std::string_view::npos ? text_.size() : end + 2;
        continue;
      }
      if (byte == '*' && pos + 1 < text_.size() && text_[pos + 1] == '/') {
        EndWord(true);
        Add("*/");
        pos += 2;
        continue;
      }
      switch (ClassOf(byte)) {
        case ByteClass::kWord:
          word_ += static_cast<char>(byte);
          break;
        case ByteClass::kDelimiter:
          EndWord(true);
          Add(std::string(1, static_cast<char>(byte)));
          break;
        case ByteClass::kSeparator:
          EndWord(false);
          break;
        case ByteClass::kQuote:
          in_literal_ = true;
          literal_.clear();
          break;
        // Unlike a separator, an ignored byte leaves the pending word open: a#b gives the single
        // word ab.
        case ByteClass::kIgnored:
          break;
      }
      ++pos;
    }
    return std::move(tokens_);  // a word still pending is dropped
  }

 private:
  void ReadLiteralByte(unsigned char byte) {
    if (byte == '"') {
      // After nothing or a lone brace the quote is skipped and the literal goes on. No token is
      // therefore empty, and a quoted brace cannot pass for a block brace in the statement pass.
      if (literal_.empty() || literal_ == "{" || literal_ == "}") return;
      AddUnlessRepeated(Unescape(literal_));
      in_literal_ = false;
      return;
    }
    if (byte >= 0x20 && byte <= 0xF6) literal_ += static_cast<char>(byte);
  }

  void EndWord(bool at_delimiter) {
    if (word_.empty()) return;
    AddUnlessRepeated(at_delimiter ? Unescape(word_) : word_);
    word_.clear();
  }

  void AddUnlessRepeated(std::string token) {
    // A word or literal equal to the token before it is dropped, so x x yields one x. Delimiters
    // call Add directly, which keeps both braces of }} for the depth count.
    if (!tokens_.empty() && tokens_.back() == token) return;
    Add(std::move(token));
  }

  void Add(std::string token) {
    if (tokens_.size() >= kMaxTokens) {
      throw LimitError("Too many tokens: a script may hold at most " + std::to_string(kMaxTokens));
    }
    tokens_.push_back(std::move(token));
  }

  std::string_view text_;
  std::vector<std::string> tokens_;
  std::string word_;
  std::string literal_;
  bool in_literal_ = false;
};

}  // namespace

std::vector<std::string> Tokenize(std::string_view text) { return Tokenizer(text).Run(); }

}  // namespace quorrin
