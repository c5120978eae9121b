#include "gamescripts/game_script.h"

#include <algorithm>

#include "platform/errors.h"
#include "text/numbers.h"

namespace quorrin {

int scriptrec::ValidLineCount() const { return std::clamp(script_linecount, 0, kScriptMaxLines); }

std::string scriptrec::description() const {
  const char* begin = script_desc.data();
  return std::string(begin, std::find(begin, begin + kScriptDescLength, '\0'));
}

void scriptrec::set_description(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(kScriptDescLength)) {
    throw LimitError("A script description holds at most " + IntToStr(kScriptDescLength) + " bytes, not " +
                     IntToStr(static_cast<std::int64_t>(text.size())));
  }
  script_desc.fill('\0');
  std::copy(text.begin(), text.end(), script_desc.begin());
}

}  // namespace quorrin
