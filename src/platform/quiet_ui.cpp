#include "platform/quiet_ui.h"

namespace quorrin {

std::string OneLine(std::string_view text) {
  // CR LF and LF each become one blank.
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    line += text[i] == '\n' ? ' ' : text[i];
  }
  return line;
}

}  // namespace quorrin
