#pragma once
// The game's rules for dialogues and game scripts, written once, as tables.
// The walk plays by them; the analyses (requirements, exploration, solved
// paths, blocked options, the tracer's words) and the language server read
// the same tables and never restate a rule. Change a rule here and every
// one of them follows.
//
//   items            kMaxFieldItems; how condition and action fields split into items
//   world variables  the families of rows and their names (RowName)
//   conditions       kConditionCodes: the subject each code reads and how it compares
//   option tests     the gender restriction and the minimum IQ
//   actions          kActionCodes: what each code changes
//   game scripts     kScriptConditions, kScriptActions: what each opcode reads and writes
//   generic lines    the codes, their lists in messages.scp, the parameters of "G: text, 9 25"
//   files            the script beside a dialogue, the name files, the speech samples

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/test_character.h"
#include "gamescripts/game_script.h"
#include "gamescripts/vocabulary.h"

namespace quorrin {

// Items ----------------------------------------------------------------------

// A condition or action field holds at most this many comma-separated
// items; the rest is ignored.
inline constexpr int kMaxFieldItems = 20;

// World variables --------------------------------------------------------------

// The families of world variable rows. ORDER: the first seven are the game
// scripts' operand kinds 0 to 6 (kind 3, a number, names no row).
enum class VariableFamily : std::uint8_t {
  kCounter,         // "Counter n", n 0 to 3, default rows
  kGlobalVariable,  // "Global Variable n"
  kLocal,           // "Local n", n 0 to 9, default rows
  kNumber,          // no row: the operand is its value
  kGlobalFlag,      // "Global Flag n"
  kPcVariable,      // "PC Variable n": the store never has these rows
  kPcFlag,          // "PC Flag n": nor these
  kLocalFlag,       // "Local flag n", n 0 to 31, default rows
  kQuest,           // "Quest n", the quest's state 0 to 6
  kRumor,           // "Rumor n", 1 when the player knows the rumor
  kReputation,      // "Reputation n", shown only
  kPartyMember,     // "Party Member n", shown only
};

// The first words of the family's rows: "Global Flag".
std::string_view FamilyWord(VariableFamily family);
// A row of the family: "Global Flag 12". The number is kept as written, so
// "Quest 05" and "Quest 5" are two rows.
std::string RowName(VariableFamily family, std::string_view number);
std::string RowName(VariableFamily family, std::int64_t number);
// The family and number of a row name of the store ("Global Flag 12").
struct FamilyRow {
  VariableFamily family = VariableFamily::kGlobalFlag;
  std::string number;
};
std::optional<FamilyRow> FamilyRowOf(std::string_view row);

// The rows every test starts with, all 0, in this order: Local 0 to 9,
// Local flag 0 to 31, Counter 0 to 3.
struct DefaultRows {
  VariableFamily family;
  int count;
};
inline constexpr std::array<DefaultRows, 3> kDefaultRows = {
    {{VariableFamily::kLocal, 10}, {VariableFamily::kLocalFlag, 32}, {VariableFamily::kCounter, 4}}};

// What a rule reads or sets: a member of the test character, or a world
// variable row by its name as the store keeps it (no minus signs).
struct Subject {
  enum class Kind : std::uint8_t { kMember, kVariable };
  Kind kind = Kind::kMember;
  Member member = Member::kMoney;
  std::string row;

  static Subject Of(Member member) { return {Kind::kMember, member, {}}; }
  static Subject Row(std::string row) { return {Kind::kVariable, Member::kMoney, std::move(row)}; }
  bool is_member() const { return kind == Kind::kMember; }
  auto operator<=>(const Subject&) const = default;
  bool operator==(const Subject&) const = default;
};
// "IN", "the race", "Repair", "Global Flag 12".
std::string SubjectWords(const Subject& subject);
// The values a setup may give the subject (a real character's; a row is
// never below 0, as the walk reads rows without their minus signs) and the
// value a test starts with.
struct SubjectRange {
  std::int64_t low = 0;
  std::int64_t high = 0;
  std::int64_t start = 0;
};
SubjectRange RangeOf(const Subject& subject);

// Comparisons ----------------------------------------------------------------------

enum class Comparison : std::uint8_t {
  kEqual,
  kNotEqual,
  kAtLeast,  // the bound included
  kAtMost,   // the bound included
  kAbove,    // the bound excluded
  kBelow,    // the bound excluded
};
bool Compare(Comparison comparison, std::int64_t value, std::int64_t bound);
// The comparison that holds exactly when `comparison` fails.
Comparison Opposite(Comparison comparison);
// "is", "is not", "is at least", "is at most", "is above", "is below".
std::string_view ComparisonWords(Comparison comparison);

// One test the walk makes: a subject's value against a bound.
struct ConditionCode;
struct ConditionTest {
  const ConditionCode* code = nullptr;  // nullptr: the gender restriction, the minimum IQ, a script line
  Subject subject;
  Comparison comparison = Comparison::kEqual;
  std::int64_t bound = 0;  // on the subject's own value (a race number is a race index here)
  bool never = false;      // holds for no value (`ru 0`)
  bool always = false;     // holds for every value (the opposite of `never`)
  // The row's text, not its number, must be the bound in decimal ("1" and
  // not "01"): what a setup sets always is.
  bool compares_text = false;
  // The row as the walk asks the store for it: the item's number as
  // written, minus signs and all (the store drops them).
  std::string row_asked;
};
bool Holds(const ConditionTest& test, std::int64_t value);
ConditionTest Negated(const ConditionTest& test);

// Condition codes ----------------------------------------------------------------

// What the words of a condition item name.
enum class ConditionOperands : std::uint8_t {
  kMember,      // "code v": a member of the character against v
  kSkill,       // "code s v": skill s against v; each is shown in a "SKILL!" box
  kRow,         // "code n v": row n of the family against v
  kKnownRumor,  // "code n": n > 0 asks that rumor n is known, n < 0 that rumor -n is not, 0 never holds
  kNotChecked,  // "code n": a row is made for n, but nothing is tested
};
// How the bound word reads.
enum class BoundReading : std::uint8_t {
  kMinusChoosesComparison,     // a minus anywhere picks `with_minus`; every minus goes, the rest is the number
  kWholeNumber,   // a whole number, a minus its sign
  kWholeNumberOrZero,  // the same, 0 when the word is missing
};

struct ConditionCode {
  std::string_view code;
  ConditionOperands operands;
  Member member;          // kMember
  VariableFamily family;  // kRow, kRumor, kNotChecked
  BoundReading bound;
  Comparison comparison;  // without a minus, or the only one
  Comparison with_minus;  // kMinusChoosesComparison: with a minus
  std::int32_t offset;    // the item's number is the member's value plus this (race numbers count from 1)
  std::string_view form;     // how a writer types it: "gf N V"
  std::string_view example;  // an item that shows what it does
};

// ORDER: completion offers the codes in this order.
extern const std::array<ConditionCode, 19> kConditionCodes;
// The code of a condition item's first word; nullptr for a word that is no code.
const ConditionCode* FindConditionCode(std::string_view word);

// The items of an option's condition field as the walk reads them: up to
// kMaxFieldItems, one blank trimmed at each end, codes spaced out from their
// operands ("gf12 1" reads "gf 12 1", "ma5" reads "ma 5"; `ch` is not spaced
// out and needs its blank), doubled blanks made single. An item of blanks
// only comes out empty: the walk stops evaluating there. `count` is told the
// number of items the field holds, those past the limit included.
std::vector<std::string> ConditionItems(std::string_view field, int* count = nullptr);

// One normalised item (of ConditionItems) as the walk tests it; nothing for
// an item it neither requires nor checks (pa, rp, words that are no code).
// Throws what the walk throws for an item it cannot read: ConversionError
// for a word that is no number, LimitError for a skill outside 0 to 15.
std::optional<ConditionTest> ReadConditionItem(std::string_view item);

// The two restrictions of an option besides its condition items. The
// gender restriction (field 3) asks for the gender of that number; throws
// ConversionError when it is no number. The minimum IQ (field 4) is IN at
// least n, or at most n when written "-n"; nothing when the field holds a
// comma (the walk ignores it).
ConditionTest GenderRestrictionTest(std::string_view field);
std::optional<ConditionTest> MinimumIqTest(std::string_view field);

// A condition item, the gender restriction or the minimum IQ in words: "Global
// Flag 12 equals 1", "money below 50", "Repair above 2", "the race is
// Dwarf", "Rumor 4 is known", "IN 9 or more".
std::string ConditionWords(const ConditionTest& test);
// A normalised condition item in words, the items the walk does not check
// included ("Party Member 3 is not checked", "'ch8' is not a condition code:
// not checked"). Throws what ReadConditionItem throws, and InvalidOperation
// for an empty item.
std::string ConditionItemWords(std::string_view item);
// What a test read, in words: "Global Flag 12 is 0", "the race is Human".
std::string ReadingWords(const Subject& subject, std::int64_t value);

// Registering rows ------------------------------------------------------------

// The row a condition or action item makes sure exists when a dialogue is
// loaded, or nothing. Up to kMaxFieldItems items of a field count; the item
// is spaced out and read as a load reads it for its rows, which differs from
// the walk: the number is taken as written ("gf -12 1" makes "Global Flag
// -12"), a rumor makes the row the walk reads ("ru -4" makes "Rumor 4"),
// and party members lose their minus signs. Local flags and counters are
// default rows and are never made.
std::vector<std::string> RowsNamedIn(std::string_view field);

// Actions ----------------------------------------------------------------------

enum class ActionEffect : std::uint8_t {
  kSetRow,    // "code n v": row n of the family becomes v, as written
  kRumor,     // "ru n": rumor n becomes known, "ru -n" unknown
  kReaction,  // "re d": the NPC's reaction changes by d
  kFlash,     // "fl n": line n is presented without its options
};
struct ActionCode {
  std::string_view code;
  ActionEffect effect;
  VariableFamily family;  // kSetRow, kRumor
  std::string_view form;
  std::string_view example;
};
// ORDER: completion offers the codes in this order.
extern const std::array<ActionCode, 8> kActionCodes;
const ActionCode* FindActionCode(std::string_view word);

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
// The item as the walk reads it: "gf 12 1" for "gf12 1".
std::string ActionItemText(const ActionItem& item);
// The action item that sets row `number` of the family to `value`: "lc 0 12",
// or "lf3 1" when not `spaced` (as the game scripts' flag actions write it).
std::string SetRowItem(VariableFamily family, std::int64_t number, std::int64_t value, bool spaced = true);

// How many items of an action field the walk carries out: it stops at the
// first reaction or flash whose number is none (an error that ends what
// ran the field), so the items after it never run.
std::size_t ActionItemsCarriedOut(const std::vector<ActionItem>& items);
// How many items of a condition field the walk can test: it stops at the
// first item that is empty or cannot be read (the option is blocked then),
// or at a row that turns out to be missing, which only the walk itself knows.
std::size_t ConditionItemsReadable(const std::vector<std::string>& items);

// What an action item changes: the row and the text it gets (kSetRow,
// kRumor), or the number it reads (kReaction, kFlash: nothing when that is
// no number, where the walk stops with an error).
struct ActionStep {
  const ActionCode* code = nullptr;  // nullptr: an item the walk ignores
  std::string row;
  std::string value;
  std::optional<std::int32_t> number;
};
ActionStep ReadActionItem(const ActionItem& item);
// The item in words: "set Global Flag 12 to 1", "Rumor 4 becomes known",
// "NPC reaction -5", "present line 25 without options". Throws
// ConversionError where the walk would.
std::string ActionWords(const ActionItem& item);

// Game scripts ----------------------------------------------------------------

// Script actions the walk carries out itself, and the others it knows.
enum class ScriptActionKind : std::uint8_t {
  kNothing,
  kEndRun,        // the run stops
  kGoto,          // the run goes on at the script line in operand 0
  kOpenDialogue,  // the dialogue opens at the line in operand 0
  kFlashLine,     // the line in operand 0 is presented without its options; the run goes on
  kCallScript,    // another script is named (operand 0): traced and listed, never run
  kSetFlag,       // a local or global flag (operand 0, stored) is set or cleared
  kAssign,        // the variable of operand 0 gets operand 1's value
  kAdd,           // ... operand 1's value plus operand 2's
  kSubtract,
  kMultiply,
  kDivide,        // the quotient truncated towards zero
  kCopyMember,    // the variable of `writes` gets a member of the character
  kCopyStat,      // ... the stat whose index is operand 0 (stored)
  kCopySkill,     // ... the skill whose index is operand 0 (stored)
  kRandom,        // ... a random number from operand 0 to operand 1 (stored), both included
};
struct ScriptActionRule {
  std::int32_t opcode;
  ScriptActionKind kind;
  int writes;                 // the operand whose variable gets the result; -1 for none
  Member reads;               // kCopyMember
  VariableFamily family;      // kSetFlag
  std::int32_t flag_value;    // kSetFlag
};
extern const std::array<ScriptActionRule, 25> kScriptActions;
// nullptr for an opcode the walk does not carry out (it is logged).
const ScriptActionRule* FindScriptAction(std::int32_t opcode);

enum class ScriptConditionKind : std::uint8_t {
  kAlways,      // no condition
  kMemberSet,   // a flag of the character is set
  kRowIsOne,    // the row of the family numbered by operand 0 (stored) is exactly "1"
  kCompare,     // the variable of operand 0 against operand 1's stored number (see ScriptConditionTests)
  kQuestState,  // the quest of operand 1 (stored) is exactly operand 2 (stored) in decimal
  kNever,
};
struct ScriptConditionRule {
  std::int32_t opcode;
  ScriptConditionKind kind;
  Member member;          // kMemberSet
  VariableFamily family;  // kRowIsOne
  Comparison comparison;  // kCompare
};
extern const std::array<ScriptConditionRule, 12> kScriptConditions;
// nullptr for an opcode the walk does not evaluate (it is logged, and false).
const ScriptConditionRule* FindScriptCondition(std::int32_t opcode);

// Whether a compare condition has a number on the left and a variable on
// the right: it is then read the other way round ("5 <= Global Variable 2"
// is "Global Variable 2 at least 5").
bool IsReversedComparison(const ScriptStatement& condition);

// The world variable row a variable operand of a script statement names
// ("Global Variable 12"): the vocabulary's word for its kind, or the game's
// usual word where the vocabulary has none.
std::string ScriptOperandName(const OpcodeVocabulary& vocabulary, const ScriptStatement& statement, int k);

// A statement the walk knows, in words, for a listing without the game's
// vocabulary: "global flag 21 is set", "open the dialogue at line 45",
// "Global Variable 12 = Global Variable 12 + 5". Nothing for an opcode the
// walk does not know. `condition` says which table the opcode is from.
std::optional<std::string> ScriptStatementWords(const ScriptStatement& statement, bool condition,
                                                const OpcodeVocabulary& vocabulary);

// What a script condition asks of the character and the world, as tests
// that all hold when it holds; none for a condition that reads nothing a
// test sets up, holds always or never, or that the walk does not evaluate.
std::vector<ConditionTest> ScriptConditionTests(const ScriptStatement& condition, const OpcodeVocabulary& vocabulary);

// Generic lines --------------------------------------------------------------------

// A line or option text that is exactly one of these is drawn from a list
// of the program's texts (messages.scp).
inline constexpr std::array<std::string_view, 8> kGenericCodes = {"G:", "A:", "F:", "E:", "W:", "N:", "K:", "Y:"};
// The generic code of an NPC line: its list depends on met before and gender,
// and a line with parameters ("G: text, 9 25") starts with it.
inline constexpr std::string_view kGenericLineCode = kGenericCodes[0];
bool IsGenericCode(std::string_view text);
// The lists draw on intelligence above this ("smart") or not ("dumb").
inline constexpr std::int32_t kSmartAbove = 4;
// The list a generic code draws from for the character: "G_default_met_m",
// "E_smart"; empty text for A:, which has none.
std::string GenericListName(std::string_view code, std::int32_t intelligence, bool met, std::int32_t gender);
// Every list the code may draw from, each with when it does: ("E_smart",
// "IN above 4").
struct GenericList {
  std::string name;
  std::string when;
};
std::vector<GenericList> GenericListsOf(std::string_view code);
std::string GenericCountName(std::string_view list);       // "E_smart_cnt"
std::string GenericElementName(std::string_view list, int k);  // "E_smart[2]"

// A generic NPC line reads "G: text, code target, code fl target, ...".
// Code 9 hands the presentation to the target line, with "fl" without the
// target's options.
inline constexpr std::int32_t kGenericHandOff = 9;
struct GenericParameter {
  std::string text;    // the whole parameter, as the walk traces it
  std::string code;    // its first word
  bool flash = false;  // "fl" after the code
  std::string target;  // the word after the code (or after "fl")
  std::optional<std::int32_t> code_number;
  std::optional<std::int32_t> target_number;
};
struct GenericParameters {
  // Whether the text is a generic line with parameters at all.
  bool generic = false;
  // Every parameter, from the second comma-separated part on.
  std::vector<GenericParameter> parameters;
  // The walk reads the parameters in order until one hands off (code 9) or
  // one has a code or target that is no number (the presentation stops
  // with an error); `stop` is that parameter's index, or parameters.size().
  std::size_t stop = 0;
  bool hands_off = false;    // parameters[stop] hands the presentation on
  bool unreadable = false;   // parameters[stop] stops it with an error
};
GenericParameters ReadGenericParameters(std::string_view text);

// Files --------------------------------------------------------------------------

// The script of a dialogue: the dialogue's name with ".scr", in the "scr"
// folder beside the dialogue's folder (ScriptFileOf: letter case as found on
// disk).
inline constexpr const char* kScriptFolderBesideDialogue = "..\\scr\\";
std::string ScriptFileNameOf(std::string_view dialogue_file_name);
std::filesystem::path ScriptFileOf(const std::filesystem::path& dialogue_file);

// The game's name files: the names of the flags, variables, quests and
// rumors, one entry per number (rumors have twenty entries each: the name is
// entry n * 20).
inline constexpr const char* kSemesFolderBesideDialogue = "..\\semes\\";
inline constexpr const char* kMesFolderBesideDialogue = "..\\mes\\";
enum class NameFileFolder : std::uint8_t { kSemes, kMes };
struct NameFile {
  VariableFamily family;
  NameFileFolder folder;
  std::string_view file;
  std::int32_t entries_per_number;
};
inline constexpr std::size_t kNameFileCount = 4;
extern const std::array<NameFile, kNameFileCount> kNameFiles;
const NameFile* NameFileOf(VariableFamily family);
// The entry of the name file that names number `n`; none past the file's range.
std::optional<int> NameEntryOf(const NameFile& file, std::int64_t n);

// The speech archive folder of the script numbered `id`; scripts numbered
// 1000 and below have no speech.
std::optional<std::string> SpeechFolderOfScript(std::int32_t id);
// A speech sample of a voiced line in that folder: "v12_m.mp3", "v12_f.mp3".
std::string SpeechSampleName(std::string_view speech_number, bool female);
std::string SpeechSamplePath(std::string_view folder, std::string_view speech_number, bool female);
// Whether an NPC line speaks: it names a sample and is not a generic line.
bool SpeaksSample(std::string_view text, std::string_view speech_number);

// A text with the player's name for @PCNAME@ (or @pcname@).
std::string WithPlayerName(std::string text, const std::string& name);

}  // namespace quorrin
