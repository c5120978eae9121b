// The .scr loader: ScrRead reads the input as a compiled game script. A
// script that reads whole must write back as the same bytes, and every line
// must show as text with the test vocabulary (kind bytes and focus indexes
// outside the tables included).

#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "platform/errors.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/statement_text.h"
#include "gamescripts/vocabulary.h"

using namespace quorrin;

namespace {

const ScrVocabulary& Vocabulary() {
  static const ScrVocabulary* vocabulary = [] {
    auto* made = new ScrVocabulary;
    ScrLoadVocabulary(QUORRIN_FUZZ_WALKS_DIR, fuzz::TheWorld().env, *made);
    return made;
  }();
  return *vocabulary;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static scriptrec* record = new scriptrec;
  const ScrVocabulary& vocabulary = Vocabulary();
  const std::string bytes(fuzz::AsText(data, size));
  std::istringstream in(bytes);
  try {
    ScrRead(in, "00042fuzz.scr", *record);
  } catch (const QuorrinError&) {
    return 0;
  }
  const std::string written = ScrEncode(*record);
  if (bytes.compare(0, written.size(), written) != 0) {
    fuzz::Fail("the script does not write back as the bytes it was read from");
  }
  for (const std::string& text : ScrScriptTexts(vocabulary, *record, MissingTemplate::kOpcodeNumber)) {
    (void)text;
  }
  (void)ScrFlagsText(record->script_flags);
  return 0;
}
