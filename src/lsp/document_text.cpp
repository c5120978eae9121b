/*
 * Turns an editor's UTF-8 text into cp1252 bytes once, in the constructor, and notes in two
 * ascending tables where lines start and which characters take two UTF-16 units. The position
 * methods then work from those tables alone, by binary search or a short walk along one line, so
 * both must stay sorted.
 */
#include "lsp/document_text.h"

#include <algorithm>

#include "platform/encoding.h"

namespace quorrin {

DocumentText::DocumentText(std::string_view utf8_text) : bytes_(Utf8ToCp1252(utf8_text)) {
  // The protocol's text is valid UTF-8, so each character became one byte;
  // a four-byte sequence is a character beyond the Basic Multilingual Plane.
  std::size_t character = 0;
  for (std::size_t i = 0; i < utf8_text.size(); ++character) {
    const auto lead = static_cast<unsigned char>(utf8_text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 4) wide_.push_back(character);
    i += std::min(length, utf8_text.size() - i);
  }
  if (character != bytes_.size()) wide_.clear();  // not the one-to-one text expected: count bytes
  line_starts_.push_back(0);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (bytes_[i] == '\n') line_starts_.push_back(i + 1);
  }
}

TextPosition DocumentText::PositionOf(std::size_t offset) const {
  offset = std::min(offset, bytes_.size());
  const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  const auto line = static_cast<std::size_t>(after - line_starts_.begin()) - 1;
  const std::size_t start = line_starts_[line];
  // Each wide character between the line's start and the offset adds one unit: with a start of 10,
  // an offset of 14 and one wide character at 12, the column is 4 + 1 = 5.
  const auto wide = std::lower_bound(wide_.begin(), wide_.end(), offset) -
                    std::lower_bound(wide_.begin(), wide_.end(), start);
  return {static_cast<int>(line), static_cast<int>(offset - start + static_cast<std::size_t>(wide))};
}

TextSpan DocumentText::LineSpan(int line) const {
  if (line < 0) return {0, 0};
  if (line >= line_count()) return {bytes_.size(), bytes_.size()};
  const std::size_t start = line_starts_[static_cast<std::size_t>(line)];
  std::size_t end = static_cast<std::size_t>(line) + 1 < line_starts_.size()
                        ? line_starts_[static_cast<std::size_t>(line) + 1] - 1
                        : bytes_.size();
  // A CRLF end loses both characters; the check against the start keeps an empty line from
  // reaching into the line before.
  if (end > start && bytes_[end - 1] == '\r') --end;
  return {start, end};
}

std::size_t DocumentText::OffsetOf(TextPosition position) const {
  if (position.line < 0) return 0;
  if (position.line >= line_count()) return bytes_.size();
  const TextSpan line = LineSpan(position.line);
  std::size_t offset = line.begin;
  int units = 0;
  // A column inside a wide character lands after it: its two units are counted in one step.
  while (offset < line.end && units < position.character) {
    units += std::binary_search(wide_.begin(), wide_.end(), offset) ? 2 : 1;
    ++offset;
  }
  return offset;
}

}  // namespace quorrin
