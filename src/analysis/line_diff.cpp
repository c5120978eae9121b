#include "analysis/line_diff.h"

#include <algorithm>
#include <cstdint>

#include "text/numbers.h"

namespace quorrin {

namespace {

// Above this many cells the middle of two lists is shown as replaced whole
// rather than matched line by line; transcripts stay far below it.
constexpr std::size_t kMaxMatchCells = std::size_t{4} * 1024 * 1024;

struct Op {
  char kind;         // ' ' kept, '-' only before, '+' only after
  std::size_t line;  // index in the list the line comes from (before for ' ')
};

// The shortest edit of before into after: a longest common subsequence of
// the part between the common beginning and the common end.
std::vector<Op> EditScript(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  const std::size_t n = a.size() - head - tail;
  const std::size_t m = b.size() - head - tail;

  std::vector<Op> ops;
  for (std::size_t i = 0; i < head; ++i) ops.push_back({' ', i});
  if (n > 0 && m > 0 && (n + 1) * (m + 1) <= kMaxMatchCells) {
    // lcs[i][j]: the longest common subsequence of a[head+i..] and b[head+j..].
    std::vector<std::uint32_t> lcs((n + 1) * (m + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return lcs[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;) {
      for (std::size_t j = m; j-- > 0;) {
        at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
      }
    }
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && a[head + i] == b[head + j]) {
        ops.push_back({' ', head + i});
        ++i;
        ++j;
      } else if (j < m && (i == n || at(i, j + 1) > at(i + 1, j))) {
        ops.push_back({'+', head + j++});
      } else {
        ops.push_back({'-', head + i++});
      }
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) ops.push_back({'-', head + i});
    for (std::size_t j = 0; j < m; ++j) ops.push_back({'+', head + j});
  }
  for (std::size_t i = a.size() - tail; i < a.size(); ++i) ops.push_back({' ', i});
  return ops;
}

std::string Range(std::size_t start, std::size_t count) {
  return IntToStr(static_cast<std::int64_t>(count == 0 ? start : start + 1)) + "," +
         IntToStr(static_cast<std::int64_t>(count));
}

}  // namespace

std::string UnifiedDiff(const std::vector<std::string>& before, const std::vector<std::string>& after,
                        std::string_view before_name, std::string_view after_name, int context) {
  if (before == after) return {};
  const std::vector<Op> ops = EditScript(before, after);
  // Where each operation stands in both lists.
  std::vector<std::size_t> a_pos(ops.size() + 1, 0);
  std::vector<std::size_t> b_pos(ops.size() + 1, 0);
  for (std::size_t k = 0; k < ops.size(); ++k) {
    a_pos[k + 1] = a_pos[k] + (ops[k].kind != '+' ? 1 : 0);
    b_pos[k + 1] = b_pos[k] + (ops[k].kind != '-' ? 1 : 0);
  }
  std::vector<std::size_t> changes;
  for (std::size_t k = 0; k < ops.size(); ++k) {
    if (ops[k].kind != ' ') changes.push_back(k);
  }
  const auto span = static_cast<std::size_t>(std::max(context, 0));

  std::string text = "--- " + std::string(before_name) + "\n+++ " + std::string(after_name) + "\n";
  for (std::size_t c = 0; c < changes.size();) {
    const std::size_t first = changes[c] >= span ? changes[c] - span : 0;
    std::size_t last = changes[c];
    while (c + 1 < changes.size() && changes[c + 1] - last - 1 <= 2 * span) last = changes[++c];
    ++c;
    const std::size_t end = std::min(ops.size(), last + span + 1);
    text += "@@ -" + Range(a_pos[first], a_pos[end] - a_pos[first]) + " +" +
            Range(b_pos[first], b_pos[end] - b_pos[first]) + " @@\n";
    for (std::size_t k = first; k < end; ++k) {
      const std::string& line = ops[k].kind == '+' ? after[ops[k].line] : before[ops[k].line];
      text += ops[k].kind;
      text += line;
      text += '\n';
    }
  }
  return text;
}

}  // namespace quorrin
