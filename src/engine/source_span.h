#pragma once
// A stretch of a file's bytes.

#include <cstddef>

namespace quorrin {

// Bytes [begin, end) of a file (or of an editor's document).
struct SourceSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  // Whether the offset lies in the span or right at its end.
  bool Contains(std::size_t offset) const { return offset >= begin && offset <= end; }
  bool operator==(const SourceSpan&) const = default;
};

}  // namespace quorrin
