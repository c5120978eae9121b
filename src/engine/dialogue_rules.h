#pragma once
// Rules of the dialogue and game script formats that the walk follows and
// the offline analyses reason about. Both read them from here, so a rule
// changed for one is changed for the other.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamescripts/game_script.h"
#include "gamescripts/vocabulary.h"

namespace quorrin {

// Game script actions the dialogue run carries out itself.
inline constexpr std::int32_t kScriptActionEndRun = 1;         // the run stops
inline constexpr std::int32_t kScriptActionGoto = 3;           // on at the script line in operand 0
inline constexpr std::int32_t kScriptActionOpenDialogue = 4;   // the dialogue opens at the line in operand 0
inline constexpr std::int32_t kScriptActionFlashLine = 23;     // presents the line in operand 0 without
inline constexpr std::int32_t kScriptActionFlashLineToo = 24;  // its options, and the run goes on

inline bool IsFlashLineAction(std::int32_t opcode) {
  return opcode == kScriptActionFlashLine || opcode == kScriptActionFlashLineToo;
}
// Actions that call another script: traced and listed, never followed.
inline bool CallsAnotherScript(std::int32_t opcode) { return opcode == 7 || opcode == 54 || opcode == 55; }

// A condition or action field holds at most this many comma-separated
// items; the rest is ignored.
inline constexpr int kMaxFieldItems = 20;

// One item of an action field with its code spaced out from its operands
// ("gf12 1" reads as code "gf", first "12", second "1"). `fl` is not spaced
// out: "fl 7" needs its blank.
struct ActionItem {
  std::string code;
  std::string first;
  std::string second;
};
// The items of an action field, up to kMaxFieldItems.
std::vector<ActionItem> ActionItems(std::string_view field);

// The items of an option's condition field as the walk reads them: up to
// kMaxFieldItems, one blank trimmed at each end, codes spaced out from their
// operands ("gf12 1" reads "gf 12 1", "ma5" reads "ma 5"; `ch` is not spaced
// out and needs its blank), doubled blanks made single. An item of blanks
// only comes out empty: the walk stops evaluating there. `count` is told the
// number of items the field holds, those past the limit included.
std::vector<std::string> ConditionItems(std::string_view field, int* count = nullptr);

// A value word of a condition: a minus anywhere asks for "less than" (each
// code has its own boundary), without it for "equal or larger". Throws
// ConversionError when the rest is no number.
struct ModeValue {
  bool less_than = false;
  std::int32_t value = 0;
};
ModeValue ReadModeValue(const std::string& word);

// A generic NPC line reads "G: text, code target, code fl target, ...".
// Code 9 hands the presentation to the target line, with "fl" without the
// target's options.
inline constexpr std::int32_t kGenericHandOff = 9;
struct GenericParameter {
  std::string text;    // the whole parameter, as the walk traces it
  std::string code;    // its first word
  bool flash = false;  // "fl" after the code
  std::string target;  // the word after the code (or after "fl")
};
// Whether the NPC line text is a generic line with parameters, and its
// parameters from the second comma-separated part on.
bool ReadGenericParameters(std::string_view text, std::vector<GenericParameter>& parameters);

// The world variable row a variable operand of a script statement names
// ("Global Variable 12"): the vocabulary's word for its kind, or the game's
// usual word where the vocabulary has none.
std::string ScriptOperandName(const OpcodeVocabulary& vocabulary, const ScriptStatement& statement, int k);

// The script of a dialogue: the dialogue's name with ".scr", in the "scr"
// folder beside the dialogue's folder (ScriptFileOf: letter case as found on
// disk).
inline constexpr const char* kScriptFolderBesideDialogue = "..\\scr\\";
std::string ScriptFileNameOf(std::string_view dialogue_file_name);
std::filesystem::path ScriptFileOf(const std::filesystem::path& dialogue_file);

// The speech archive folder of the script numbered `id`; scripts numbered
// 1000 and below have no speech.
std::optional<std::string> SpeechFolderOfScript(std::int32_t id);

// A text with the player's name for @PCNAME@ (or @pcname@).
std::string WithPlayerName(std::string text, const std::string& name);

}  // namespace quorrin
