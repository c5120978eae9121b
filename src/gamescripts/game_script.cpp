/*
 * Guards the fixed-size script record: a line count is clamped to 0 to 301, and a description is
 * read and stored within its 40 bytes.
 */
#include "gamescripts/game_script.h"

#include <algorithm>

#include "platform/errors.h"
#include "text/numbers.h"

namespace quorrin {

int GameScript::ValidLineCount() const { return std::clamp(line_count, 0, kScriptMaxLines); }

std::string GameScript::description() const {
  const char* begin = description_bytes.data();
  return std::string(begin, std::find(begin, begin + kScriptDescLength, '\0'));
}

void GameScript::set_description(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(kScriptDescLength)) {
    throw LimitError("A script description holds at most " + IntToStr(kScriptDescLength) + " bytes, not " +
                     IntToStr(static_cast<std::int64_t>(text.size())));
  }
  // Clearing first leaves no tail of a longer old text; a 40-byte text has no NUL.
  description_bytes.fill('\0');
  std::copy(text.begin(), text.end(), description_bytes.begin());
}

}  // namespace quorrin
