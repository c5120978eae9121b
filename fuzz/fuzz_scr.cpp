// The .scr loader: ReadGameScript reads the input as a compiled game script. A
// script that reads whole must write back as the same bytes, and every line
// must show as text with the test vocabulary (kind bytes and focus indexes
// outside the tables included).

#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/statement_text.h"
#include "gamescripts/vocabulary.h"
#include "platform/errors.h"

using namespace quorrin;

namespace {

const OpcodeVocabulary& Vocabulary() {
  static const OpcodeVocabulary* vocabulary = [] {
    auto* made = new OpcodeVocabulary;
    LoadOpcodeVocabulary(QUORRIN_FUZZ_WALKS_DIR, fuzz::TheWorld().env, *made);
    return made;
  }();
  return *vocabulary;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static GameScript* record = new GameScript;
  const OpcodeVocabulary& vocabulary = Vocabulary();
  const std::string bytes(fuzz::AsText(data, size));
  std::istringstream in(bytes);
  try {
    ReadGameScript(in, "00042fuzz.scr", *record);
  } catch (const QuorrinError&) {
    return 0;
  }
  const std::string written = EncodeGameScript(*record);
  if (bytes.compare(0, written.size(), written) != 0) {
    fuzz::Fail("the script does not write back as the bytes it was read from");
  }
  for (const std::string& text : ScriptListing(vocabulary, *record, MissingTemplate::kOpcodeNumber)) {
    (void)text;
  }
  (void)ScriptFlagsText(record->flags);
  return 0;
}
