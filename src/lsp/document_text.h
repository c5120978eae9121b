#pragma once
// An editor's document as the dialogue reader sees it, and the way between
// its bytes and an editor's positions.
//
// Editors send text as Unicode (UTF-8 in the protocol's JSON); the reader
// and every other part of the core read Windows-1252 bytes. The document
// keeps both: the bytes (one per character, '?' for what cp1252 cannot
// hold) and where the characters were that an editor counts as two
// (positions count UTF-16 code units, and characters beyond the Basic
// Multilingual Plane take two).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/source_span.h"

namespace quorrin {

// A place in the document as the protocol gives it: a line from 0 and a
// column in UTF-16 code units from 0.
struct TextPosition {
  int line = 0;
  int character = 0;
  bool operator==(const TextPosition&) const = default;
};

// Bytes [begin, end) of the document.
using TextSpan = SourceSpan;

class DocumentText {
 public:
  explicit DocumentText(std::string_view utf8_text);

  // The document in cp1252, as the reader takes it.
  const std::string& bytes() const { return bytes_; }

  TextPosition PositionOf(std::size_t offset) const;
  // The byte offset of a position; positions past a line's end or past the
  // last line are taken to the nearest end.
  std::size_t OffsetOf(TextPosition position) const;
  int line_count() const { return static_cast<int>(line_starts_.size()); }
  // A whole physical line (line from 0) without its line end.
  TextSpan LineSpan(int line) const;

 private:
  std::string bytes_;
  std::vector<std::size_t> line_starts_;
  std::vector<std::size_t> wide_;  // offsets of characters that take two code units
};

}  // namespace quorrin
