/*
 * Turns condition, action and generic-line texts of dialogues, and statements of game scripts,
 * into values that can be evaluated, negated or worded. A condition field passes through
 * ConditionItems, then ReadConditionItem, whose ConditionTest feeds Holds, Negated and
 * ConditionWords. An action field passes through ActionItems, then ReadActionItem. Script
 * statements are looked up by opcode and end in the same ConditionTest or in words. Row names
 * built by RowName tie these paths to the world variables. The rest derives names of generic
 * lists, files and speech samples. The tables are constant and no state is kept, so the only order
 * needed is splitting a field before reading its items.
 */
#include "engine/dialogue_rules.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "platform/errors.h"
#include "platform/paths.h"
#include "text/format.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

// Held in 64 bits so that 64-bit values, such as the product in NameEntryOf, can be compared with
// it before they are narrowed.
constexpr std::int64_t kInt32High = std::numeric_limits<std::int32_t>::max();

// ORDER: VariableFamily.
constexpr std::array<std::string_view, 12> kFamilyWords = {
    "Counter", "Global Variable", "Local",  "Number",     "Global Flag",  "PC Variable",
    "PC Flag", "Local flag",      "Quest",  "Rumor",      "Reputation",   "Party Member"};

// ORDER: the codes are spaced out from their operands in this order, one
// pass each. `ch` is not among them; `pa` is. The editor grammar
// (editors/vscode/syntaxes) colours these codes and `ch` and `rp`.
constexpr std::array<std::string_view, 17> kConditionSpacing = {
    "gf", "gv", "lf", "lc", "ru", "$$", "qb", "ra", "qa", "qu", "pa", "ta", "ma", "re", "me", "sk", "ps"};
// ORDER: the same for action fields; `fl` is not among them.
constexpr std::array<std::string_view, 7> kActionSpacing = {"gf", "gv", "lc", "lf", "qu", "ru", "re"};
// ORDER: the same for the rows a load adds (RowsNamedIn).
constexpr std::array<std::string_view, 9> kRegistrationSpacing = {"gf", "gv", "lf", "qa", "qb",
                                                                   "qu", "pa", "rp", "ru"};

// Puts a blank after every occurrence of each code, so that "gf12 1" becomes "gf 12 1" and can be
// split into words. The search looks at the whole item, not just its start, and each pass works on
// the result of the one before it, which is why the order of the lists matters.
template <std::size_t N>
std::string SpacedOut(std::string item, const std::array<std::string_view, N>& codes) {
  for (std::string_view code : codes) {
    // Most items hold one code or two: a pass that finds nothing changes nothing.
    if (item.find(code) == std::string::npos) continue;
    // An item that already has its blank gets a second one: "gf 12 1" becomes "gf  12 1".
    // ConditionItems collapses the pair again; the other callers go on to pick words out with
    // ExtractWord.
    item = ReplaceAll(code, std::string(code) + " ", item);
  }
  return item;
}

using enum Comparison;
using enum ConditionOperands;
using enum BoundReading;
using enum VariableFamily;
using F = VariableFamily;

}  // namespace

// World variables ------------------------------------------------------------

std::string_view FamilyWord(VariableFamily family) { return kFamilyWords[static_cast<std::size_t>(family)]; }

// The number is taken as text, so a minus sign or a leading zero stays in the name: "12" and "012"
// give two different rows. FamilyRowOf takes such a name apart again.
std::string RowName(VariableFamily family, std::string_view number) {
  return std::string(FamilyWord(family)) + " " + std::string(number);
}

std::string RowName(VariableFamily family, std::int64_t number) { return RowName(family, IntToStr(number)); }

// Splits a row name into its family and the text after the blank. Two family words can fit one
// row: "Local flag 3" starts with "Local" and with "Local flag". The longest word wins, which
// gives the local flag family and "3" rather than "Local" and "flag 3". The rest is not checked to
// be a number; a row that fits no family gives nullopt.
std::optional<FamilyRow> FamilyRowOf(std::string_view row) {
  std::optional<FamilyRow> best;
  std::size_t best_length = 0;
  for (std::size_t f = 0; f < kFamilyWords.size(); ++f) {
    const std::string_view word = kFamilyWords[f];
    // The size test comes first because it guards the index into the row. It also turns away a
    // bare family word, with or without its blank, since no number would be left.
    if (row.size() <= word.size() + 1 || !row.starts_with(word) || row[word.size()] != ' ') continue;
    if (word.size() <= best_length) continue;
    best_length = word.size();
    best = FamilyRow{static_cast<VariableFamily>(f), std::string(row.substr(word.size() + 1))};
  }
  return best;
}

std::string SubjectWords(const Subject& subject) {
  return subject.is_member() ? MemberWords(subject.member) : subject.row;
}

// The range and start value that reasoning about a subject may assume. A row counts as running
// from 0 to the highest 32-bit integer and starting at 0, whatever its family; a member brings its
// own limits and start value.
SubjectRange RangeOf(const Subject& subject) {
  if (!subject.is_member()) return {0, kInt32High, 0};
  const MemberRange range = RangeOfMember(subject.member);
  return {range.low, range.high, StartValueOf(subject.member)};
}

// Comparisons ----------------------------------------------------------------

bool Compare(Comparison comparison, std::int64_t value, std::int64_t bound) {
  switch (comparison) {
    case kEqual: return value == bound;
    case kNotEqual: return value != bound;
    case kAtLeast: return value >= bound;
    case kAtMost: return value <= bound;
    case kAbove: return value > bound;
    case kBelow: return value < bound;
  }
  // The switch returns for each enumerator, so this is reached only by a value outside the enum,
  // which then holds for nothing.
  return false;
}

// The logical negation, not the comparison with its sides swapped: "at least 5" turns into "below
// 5", not "at most 5". Applying it twice gives the first comparison back. Swapping sides is a
// separate step in ScriptConditionTests.
Comparison Opposite(Comparison comparison) {
  switch (comparison) {
    case kEqual: return kNotEqual;
    case kNotEqual: return kEqual;
    case kAtLeast: return kBelow;
    case kAtMost: return kAbove;
    case kAbove: return kAtMost;
    case kBelow: return kAtLeast;
  }
  return kEqual;
}

std::string_view ComparisonWords(Comparison comparison) {
  switch (comparison) {
    case kEqual: return "is";
    case kNotEqual: return "is not";
    case kAtLeast: return "is at least";
    case kAtMost: return "is at most";
    case kAbove: return "is above";
    case kBelow: return "is below";
  }
  return "is";
}

// The two flags overrule the comparison, and never is asked before always. A test with either flag
// set may therefore carry a subject and bound that mean nothing for the outcome.
bool Holds(const ConditionTest& test, std::int64_t value) {
  if (test.never) return false;
  if (test.always) return true;
  return Compare(test.comparison, value, test.bound);
}

// Swaps the two flags as well as turning the comparison round. Turning only the comparison would
// leave a test that never holds, such as the one for "ru 0", still never holding after negation.
// Subject, bound and the other fields are kept.
ConditionTest Negated(const ConditionTest& test) {
  ConditionTest negated = test;
  negated.never = test.always;
  negated.always = test.never;
  negated.comparison = Opposite(test.comparison);
  return negated;
}

// Condition codes ----------------------------------------------------------------

// The member codes compare with a mode value: without a minus "at least"
// (`sk` "above"), with one "below" or "at most", which differ per code.
const std::array<ConditionCode, 19> kConditionCodes = {{
    {"gf", kRow, Member::kMoney, VariableFamily::kGlobalFlag, kWholeNumber, kEqual, kEqual, 0, "gf N V", "gf 12 1"},
    {"gv", kRow, Member::kMoney, VariableFamily::kGlobalVariable, kWholeNumber, kEqual, kEqual, 0, "gv N V", "gv 12 3"},
    {"lf", kRow, Member::kMoney, VariableFamily::kLocalFlag, kWholeNumberOrZero, kEqual, kEqual, 0, "lf N V", "lf 1 1"},
    {"lc", kRow, Member::kMoney, VariableFamily::kCounter, kWholeNumberOrZero, kEqual, kEqual, 0, "lc N V", "lc 1 2"},
    {"qu", kRow, Member::kMoney, VariableFamily::kQuest, kWholeNumber, kEqual, kEqual, 0, "qu N V", "qu 5 2"},
    {"qa", kRow, Member::kMoney, VariableFamily::kQuest, kWholeNumber, kAbove, kAbove, 0, "qa N V", "qa 5 2"},
    {"qb", kRow, Member::kMoney, VariableFamily::kQuest, kWholeNumber, kBelow, kBelow, 0, "qb N V", "qb 5 2"},
    {"ru", kKnownRumor, Member::kMoney, VariableFamily::kRumor, kWholeNumber, kEqual, kEqual, 0, "ru N, ru -N", "ru 3"},
    {"$$", kMember, Member::kMoney, VariableFamily::kNumber, kMinusChoosesComparison, kAtLeast, kBelow, 0, "$$ N, $$ -N", "$$ 50"},
    {"re", kMember, Member::kReaction, VariableFamily::kNumber, kMinusChoosesComparison, kAtLeast, kBelow, 0, "re N, re -N", "re 50"},
    {"ma", kMember, Member::kMagicalAptitude, VariableFamily::kNumber, kMinusChoosesComparison, kAtLeast, kAtMost, 0, "ma N, ma -N", "ma 5"},
    {"ta", kMember, Member::kTechAptitude, VariableFamily::kNumber, kMinusChoosesComparison, kAtLeast, kAtMost, 0, "ta N, ta -N", "ta 5"},
    {"ch", kMember, Member::kCharisma, VariableFamily::kNumber, kMinusChoosesComparison, kAtLeast, kAtMost, 0, "ch N, ch -N", "ch 8"},
    {"ps", kMember, SkillMember(kPersuasionSkill), VariableFamily::kNumber, kMinusChoosesComparison, kAtLeast, kBelow, 0, "ps N, ps -N",
     "ps 10"},
    {"sk", kSkill, Member::kSkill, VariableFamily::kNumber, kMinusChoosesComparison, kAbove, kAtMost, 0, "sk S V, sk S -V", "sk 12 2"},
    {"ra", kMember, Member::kRace, VariableFamily::kNumber, kMinusChoosesComparison, kEqual, kNotEqual, 1, "ra R, ra -R", "ra 2"},
    {"me", kMember, Member::kMetBefore, VariableFamily::kNumber, kWholeNumber, kEqual, kEqual, 0, "me 1, me 0", "me 1"},
    {"pa", kNotChecked, Member::kMoney, VariableFamily::kPartyMember, kWholeNumber, kEqual, kEqual, 0, "pa N", "pa 3"},
    {"rp", kNotChecked, Member::kMoney, VariableFamily::kReputation, kWholeNumber, kEqual, kEqual, 0, "rp N", "rp 3"},
}};

// Matches exactly and with regard to case, and returns a pointer into the constant table, so the
// result stays valid and must not be freed. Null means that the word is no condition code.
const ConditionCode* FindConditionCode(std::string_view word) {
  // Every code has two characters.
  if (word.size() != 2) return nullptr;
  for (const ConditionCode& code : kConditionCodes) {
    if (code.code[0] == word[0] && code.code[1] == word[1]) return &code;
  }
  return nullptr;
}

// Splits a condition field into items ready for ReadConditionItem. At most kMaxFieldItems are
// returned, while `count`, when given, receives the full number of items, so a caller can tell
// that some were left out by comparing it with the size of the result.
std::vector<std::string> ConditionItems(std::string_view field, int* count) {
  const int items = WordCount(field, kComma);
  if (count != nullptr) *count = items;
  std::vector<std::string> result;
  for (int k = 1; k <= std::min(items, kMaxFieldItems); ++k) {
    std::string x = ExtractWord(k, field, kComma);
    if (!x.empty() && x.front() == ' ') x.erase(0, 1);
    if (!x.empty() && x.back() == ' ') x.pop_back();
    // An item of nothing but blanks stays in the list as an empty string, so that item k is always
    // at index k - 1. ConditionItemsReadable stops at such an item.
    if (x.find_first_not_of(' ') == std::string::npos) {
      result.emplace_back();
      continue;
    }
    // Codes missing from the list are not separated from their operand: "ch8" stays one word and
    // later matches no code, whereas "ch 8" does.
    x = SpacedOut(std::move(x), kConditionSpacing);
    // The first trimming removed one blank only; this takes a second one at the front, as in an
    // item that began with two.
    if (!x.empty() && x.front() == ' ') x.erase(0, 1);
    // Undoes the doubled blank that SpacedOut leaves in items that were already spaced, so "gf 12
    // 1" comes out as it went in.
    if (Contains(x, "  ")) x = ReplaceAll("  ", " ", x);
    result.push_back(std::move(x));
  }
  return result;
}

namespace {

// The subject of a row the walk asks for by `asked`: the store drops the
// minus signs of a name before it looks.
Subject RowSubject(const std::string& asked) { return Subject::Row(ReplaceAll("-", "", asked)); }

// `code` is null for tests that come from no condition item: the gender and intelligence fields of
// an option, and script conditions.
ConditionTest MemberTest(const ConditionCode* code, Member member, Comparison comparison, std::int64_t bound) {
  ConditionTest test;
  test.code = code;
  test.subject = Subject::Of(member);
  test.comparison = comparison;
  test.bound = bound;
  return test;
}

}  // namespace

// Reads one item as ConditionItems returns it. Nullopt means that there is nothing to check,
// either because the code is unknown or because the table marks it kNotChecked. That is different
// from an operand that cannot be read, which leaves by an exception; ConditionItemsReadable
// depends on this difference.
std::optional<ConditionTest> ReadConditionItem(std::string_view item) {
  const std::string word1 = ExtractWord(1, item, kBlank);
  const ConditionCode* code = FindConditionCode(word1);
  if (code == nullptr || code->operands == kNotChecked) return std::nullopt;
  const std::string word2 = ExtractWord(2, item, kBlank);
  const std::string word3 = ExtractWord(3, item, kBlank);
  switch (code->operands) {
    case kMember:
    case kSkill: {
      Member member = code->member;
      std::string bound_word = word2;
      if (code->operands == kSkill) {
        const std::int32_t skill = StrToInt(word2);
        // The number must be an index into kSkillNames before SkillMember is asked for it. The
        // skill takes the second word, so the value to compare with moves to the third.
        if (skill < 0 || skill >= static_cast<std::int32_t>(kSkillNames.size())) {
          throw LimitError("there is no skill " + word2);
        }
        member = SkillMember(skill);
        bound_word = word3;
      }
      // Here a minus belongs to the number and does not choose a comparison. Of the member codes
      // only "me" is read this way.
      if (code->bound == kWholeNumber) return MemberTest(code, member, code->comparison, StrToInt(bound_word));
      // A mode value: a minus anywhere picks the second comparison.
      const bool minus = Contains(bound_word, "-");
      // The minus is removed before reading because it has already picked the comparison. "re -50"
      // means reaction below 50, not equal to or above -50, and "ma -5" means magical aptitude at
      // most 5.
      const std::int64_t value = StrToInt(ReplaceAll("-", "", bound_word));
      // The offset moves a number counted from 1 to one counted from 0. "ra 2" has offset 1 and
      // tests race equal to 1; "ra -2" tests race not equal to 1.
      return MemberTest(code, member, minus ? code->with_minus : code->comparison, value - code->offset);
    }
    case kKnownRumor: {
      const std::int32_t n = StrToInt(word2);
      ConditionTest test;
      test.code = code;
      // row_asked keeps the minus while the subject loses it. For "ru -4" the name asked for is
      // "Rumor -4" and the subject is the row "Rumor 4".
      test.row_asked = RowName(code->family, word2);
      test.subject = RowSubject(test.row_asked);
      test.comparison = kEqual;
      // The sign says which state is wanted: "ru 3" wants 1 (known) and "ru -3" wants 0 (not
      // known). Zero has no sign to choose with, so the next line marks it as never holding.
      test.bound = n > 0 ? 1 : 0;
      test.never = n == 0;
      test.compares_text = true;
      return test;
    }
    case kRow: {
      ConditionTest test;
      test.code = code;
      test.row_asked = RowName(code->family, word2);
      test.subject = RowSubject(test.row_asked);
      test.comparison = code->comparison;
      // Local flags and counters may leave their value out: "lf 1" tests for 0. For the other row
      // codes the third word is read as a number even when it is empty.
      test.bound = code->bound == kWholeNumberOrZero && word3.empty() ? 0 : StrToInt(word3);
      return test;
    }
    case kNotChecked: break;
  }
  return std::nullopt;
}

// Has no case for an empty field, which stands for no restriction, so the caller must ask only
// when the field holds something.
ConditionTest GenderRestrictionTest(std::string_view field) {
  return MemberTest(nullptr, Member::kGender, kEqual, StrToInt(field));
}

// Reads the sign as the mode codes do: "8" asks for at least 8 and "-5" for at most 5. An empty
// field and one holding a comma both give nullopt, meaning no test at all.
std::optional<ConditionTest> MinimumIqTest(std::string_view field) {
  if (field.empty() || Contains(field, ",")) return std::nullopt;
  const bool minus = Contains(field, "-");
  return MemberTest(nullptr, Member::kIntelligence, minus ? kAtMost : kAtLeast, StrToInt(ReplaceAll("-", "", field)));
}

namespace {

// The words of a comparison in an item: "equals", "at least", "above".
std::string_view ItemComparisonWords(Comparison comparison) {
  switch (comparison) {
    case kEqual: return "equals";
    case kNotEqual: return "does not equal";
    case kAtLeast: return "at least";
    case kAtMost: return "at most";
    case kAbove: return "above";
    case kBelow: return "below";
  }
  return "equals";
}

}  // namespace

// The branches go from special to general. Rumors must come before the other rows, because their
// bound of 1 or 0 is worded as known or not known instead of as a number. Members with wording of
// their own follow, and the rest share the last line.
std::string ConditionWords(const ConditionTest& test) {
  const Subject& subject = test.subject;
  if (test.code != nullptr && test.code->operands == kKnownRumor) {
    if (test.never) return "never holds (there is no rumor 0)";
    return subject.row + (test.bound == 1 ? " is known" : " is not known");
  }
  if (!subject.is_member()) {
    return subject.row + " " + std::string(ItemComparisonWords(test.comparison)) + " " + IntToStr(test.bound);
  }
  const std::string words = MemberWords(subject.member);
  switch (subject.member) {
    case Member::kRace: {
      // The bound counts from 0, so a number outside the table is shown with 1 added, as it was
      // written: "ra 0" has bound -1 and reads "race number 0 (there is none)".
      const std::string name = test.bound >= 0 && test.bound < static_cast<std::int64_t>(kRaceNames.size())
                                   ? MemberValueWords(Member::kRace, test.bound)
                                   : "race number " + IntToStr(test.bound + 1) + " (there is none)";
      return words + (test.comparison == kNotEqual ? " is not " : " is ") + name;
    }
    case Member::kGender:
      return "gender " + IntToStr(test.bound) +
             (test.bound == 1 ? " (male)" : test.bound == 0 ? " (female)" : " (no such gender)");
    case Member::kIntelligence:
      return "IN " + IntToStr(test.bound) + (test.comparison == kAtMost ? " or less" : " or more");
    case Member::kMetBefore:
      if (test.bound == 1) return "the NPC has met the player before";
      if (test.bound == 0) return "the NPC has not met the player before";
      // Met-before takes the values 0 and 1 only, so an item such as "me 2" is worded as a test
      // that cannot come true.
      return words + " equals " + IntToStr(test.bound) + ", which it never does";
    default: break;
  }
  return words + " " + std::string(ItemComparisonWords(test.comparison)) + " " + IntToStr(test.bound);
}

// Describes every non-empty item, including those that are not evaluated: "pa 3" gives "Party
// Member 3 is not checked". An empty item throws InvalidOperation, and exceptions from
// ReadConditionItem pass through, so callers must be ready for both.
std::string ConditionItemWords(std::string_view item) {
  if (item.empty()) throw InvalidOperation("an empty item");
  if (auto test = ReadConditionItem(item)) return ConditionWords(*test);
  const std::string word1 = ExtractWord(1, item, kBlank);
  const ConditionCode* code = FindConditionCode(word1);
  if (code != nullptr) {
    return RowName(code->family, ReplaceAll("-", "", ExtractWord(2, item, kBlank))) + " is not checked";
  }
  return "'" + word1 + "' is not a condition code: not checked";
}

std::string ReadingWords(const Subject& subject, std::int64_t value) {
  if (!subject.is_member()) return subject.row + " is " + IntToStr(value);
  return MemberWords(subject.member) + " is " + MemberValueWords(subject.member, value);
}

// Registering rows ----------------------------------------------------------------

std::vector<std::string> RowsNamedIn(std::string_view field) {
  // Collects the names of the world variable rows a field refers to, in field order. A row named
  // twice is listed twice. Items past kMaxFieldItems are ignored, as in ConditionItems.
  std::vector<std::string> rows;
  if (field.empty()) return rows;
  const int items = std::min(WordCount(field, kComma), kMaxFieldItems);
  for (int k = 1; k <= items; ++k) {
    const std::string item = SpacedOut(ExtractWord(k, field, kComma), kRegistrationSpacing);
    const ConditionCode* code = FindConditionCode(ExtractWord(1, item, kBlank));
    // Members are not rows, so their codes name nothing to add. Codes marked kNotChecked do go on:
    // "pa" and "rp" are not evaluated but still name a row.
    if (code == nullptr || code->operands == kMember || code->operands == kSkill) continue;
    // Local flags and counters are default rows.
    if (code->family == kLocalFlag || code->family == kCounter) continue;
    std::string number = ExtractWord(2, item, kBlank);
    if (code->operands == kKnownRumor) {
      // "ru -4" asks for the row of rumor 4 (the store drops the minus), so
      // it makes that row too; a row "Rumor -4" is never made.
      const auto n = TryStrToInt(number);
      // A rumor needs a readable number other than 0 to get a row. The numbers of the other codes
      // are copied as text without this check.
      if (!n || *n == 0) continue;
      if (*n < 0) number = ReplaceAll("-", "", number);
    }
    // The minus is dropped from the whole item before the word is picked, so "pa -3" names "Party
    // Member 3".
    if (code->family == kPartyMember) number = ExtractWord(2, ReplaceAll("-", "", item), kBlank);
    rows.push_back(RowName(code->family, number));
  }
  return rows;
}

// Actions --------------------------------------------------------------------------

const std::array<ActionCode, 8> kActionCodes = {{
    {"gf", ActionEffect::kSetRow, kGlobalFlag, "gf N V", "gf 12 1"},
    {"gv", ActionEffect::kSetRow, kGlobalVariable, "gv N V", "gv 12 3"},
    {"lf", ActionEffect::kSetRow, kLocalFlag, "lf N V", "lf 1 1"},
    {"lc", ActionEffect::kSetRow, kCounter, "lc N V", "lc 1 2"},
    {"qu", ActionEffect::kSetRow, kQuest, "qu N V", "qu 5 2"},
    {"ru", ActionEffect::kRumor, kRumor, "ru N, ru -N", "ru 3"},
    {"re", ActionEffect::kReaction, kNumber, "re N", "re -5"},
    {"fl", ActionEffect::kFlash, kNumber, "fl N", "fl 25"},
}};

const ActionCode* FindActionCode(std::string_view word) {
  // Every code has two characters.
  if (word.size() != 2) return nullptr;
  for (const ActionCode& code : kActionCodes) {
    if (code.code[0] == word[0] && code.code[1] == word[1]) return &code;
  }
  return nullptr;
}

// Splits an action field into items of three words; "gf12 1" becomes "gf", "12", "1", and words
// after the third are dropped. Empty items are kept with three empty words, so positions match the
// field. Since "fl" is not spaced out, "fl25" stays one word and is no action code.
std::vector<ActionItem> ActionItems(std::string_view field) {
  std::vector<ActionItem> items;
  const int count = std::min(WordCount(field, kComma), kMaxFieldItems);
  for (int k = 1; k <= count; ++k) {
    std::string x = SpacedOut(ExtractWord(k, field, kComma), kActionSpacing);
    if (!x.empty() && x.front() == ' ') x.erase(0, 1);
    if (!x.empty() && x.back() == ' ') x.pop_back();
    items.push_back({ExtractWord(1, x, kBlank), ExtractWord(2, x, kBlank), ExtractWord(3, x, kBlank)});
  }
  return items;
}

// Writes an item back with single blanks and skips empty words, so "fl" with "25" gives "fl 25"
// without a trailing blank.
std::string ActionItemText(const ActionItem& item) {
  std::string text = item.code;
  for (const std::string* word : {&item.first, &item.second}) {
    if (!word->empty()) text += " " + *word;
  }
  return text;
}

// Builds the item text that sets a row, for example "gf 12 1", or "gf12 1" when not spaced. The
// blank between number and value is always written, since without it the two would run together.
// Rumors throw here like families without a code, because "ru" has an effect of its own and takes
// no value.
std::string SetRowItem(VariableFamily family, std::int64_t number, std::int64_t value, bool spaced) {
  for (const ActionCode& code : kActionCodes) {
    if (code.effect == ActionEffect::kSetRow && code.family == family) {
      return std::string(code.code) + (spaced ? " " : "") + IntToStr(number) + " " + IntToStr(value);
    }
  }
  throw InvalidOperation("No action sets the rows of " + std::string(FamilyWord(family)));
}

// Works out what an item does without doing it and without throwing for an unreadable number. An
// unknown code gives a step whose code is null, so callers must test that before using the effect.
ActionStep ReadActionItem(const ActionItem& item) {
  ActionStep step;
  step.code = FindActionCode(item.code);
  if (step.code == nullptr) return step;
  switch (step.code->effect) {
    case ActionEffect::kSetRow:
      step.row = RowName(step.code->family, item.first);
      step.value = item.second;  // stored as written, without being read as a number
      break;
    case ActionEffect::kRumor:
      // The sign becomes the value: "ru 3" sets "Rumor 3" to "1" and "ru -3" sets the same row to
      // "0".
      step.row = RowName(step.code->family, ReplaceAll("-", "", item.first));
      step.value = Contains(item.first, "-") ? "0" : "1";
      break;
    case ActionEffect::kReaction:
    case ActionEffect::kFlash:
      // Left empty when the word is not a number. ActionItemsCarriedOut takes this as the point
      // where the walk stops.
      step.number = TryStrToInt(item.first);
      break;
  }
  return step;
}

// Returns how many items from the front are carried out, which is also the index of the first one
// that stops the walk. Unknown codes are passed over and do not stop it. With "gf 1 1", "re x",
// "gf 2 1" the answer is 1, so the third item is not reached although it is well formed.
std::size_t ActionItemsCarriedOut(const std::vector<ActionItem>& items) {
  for (std::size_t k = 0; k < items.size(); ++k) {
    const ActionStep step = ReadActionItem(items[k]);
    if (step.code == nullptr) continue;
    const bool reads_number = step.code->effect == ActionEffect::kReaction || step.code->effect == ActionEffect::kFlash;
    if (reads_number && !step.number) return k;
  }
  return items.size();
}

// The counterpart for conditions: the index of the first item that cannot be read, or the size
// when there is none. The test itself is thrown away; only whether reading throws matters. Unknown
// and unchecked codes return normally and so count as readable.
std::size_t ConditionItemsReadable(const std::vector<std::string>& items) {
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (items[k].empty()) return k;
    try {
      ReadConditionItem(items[k]);
    } catch (const std::exception&) {
      return k;
    }
  }
  return items.size();
}

std::string ActionWords(const ActionItem& item) {
  if (item.code.empty()) return "nothing (an empty item)";
  const ActionStep step = ReadActionItem(item);
  if (step.code == nullptr) return "'" + item.code + "' is not an action code: ignored";
  switch (step.code->effect) {
    case ActionEffect::kRumor:
      return step.row + (step.value == "0" ? " becomes unknown" : " becomes known");
    case ActionEffect::kReaction: {
      const std::int32_t change = StrToInt(item.first);
      // IntToStr brings the minus of a negative change itself, so only the plus has to be added: 5
      // gives "+5", -5 gives "-5" and 0 gives "+0".
      return "NPC reaction " + std::string(change < 0 ? "" : "+") + IntToStr(change);
    }
    case ActionEffect::kFlash:
      return "present line " + IntToStr(StrToInt(item.first)) + " without options";
    case ActionEffect::kSetRow:
      break;
  }
  return "set " + step.row + " to " + (step.value.empty() ? "empty text" : step.value);
}

// Game scripts ----------------------------------------------------------------

namespace {
using enum ScriptActionKind;
using enum ScriptConditionKind;
}  // namespace

// The columns are opcode, kind, index of the operand written (-1 for none), member read, row
// family and flag value. Only kCopyMember uses the member, and only kSetFlag the family and flag
// value; elsewhere kMoney, kNumber and 0 just fill the column. Opcode 29 thus copies the reaction
// into operand 2, and 8 and 9 share a kind but set a local flag to 1 and 0.
const std::array<ScriptActionRule, 25> kScriptActions = {{
    {0, kNothing, -1, Member::kMoney, kNumber, 0},
    {1, kEndRun, -1, Member::kMoney, kNumber, 0},
    {3, kGoto, -1, Member::kMoney, kNumber, 0},
    {4, kOpenDialogue, -1, Member::kMoney, kNumber, 0},
    {7, kCallScript, -1, Member::kMoney, kNumber, 0},
    {8, kSetFlag, -1, Member::kMoney, kLocalFlag, 1},
    {9, kSetFlag, -1, Member::kMoney, kLocalFlag, 0},
    {10, kAssign, 0, Member::kMoney, kNumber, 0},
    {11, kAdd, 0, Member::kMoney, kNumber, 0},
    {12, kSubtract, 0, Member::kMoney, kNumber, 0},
    {13, kMultiply, 0, Member::kMoney, kNumber, 0},
    {14, kDivide, 0, Member::kMoney, kNumber, 0},
    {23, kFlashLine, -1, Member::kMoney, kNumber, 0},
    {24, kFlashLine, -1, Member::kMoney, kNumber, 0},
    {29, kCopyMember, 2, Member::kReaction, kNumber, 0},
    {32, kCopyMember, 1, Member::kArmor, kNumber, 0},
    {33, kCopyStat, 2, Member::kMoney, kNumber, 0},
    {37, kRandom, 2, Member::kMoney, kNumber, 0},
    {43, kNothing, -1, Member::kMoney, kNumber, 0},
    {47, kCopySkill, 2, Member::kMoney, kNumber, 0},
    {54, kCallScript, -1, Member::kMoney, kNumber, 0},
    {55, kCallScript, -1, Member::kMoney, kNumber, 0},
    {97, kCopyMember, 0, Member::kHour, kNumber, 0},
    {100, kSetFlag, -1, Member::kMoney, kGlobalFlag, 1},
    {101, kSetFlag, -1, Member::kMoney, kGlobalFlag, 0},
}};

const ScriptActionRule* FindScriptAction(std::int32_t opcode) {
  for (const ScriptActionRule& rule : kScriptActions) {
    if (rule.opcode == opcode) return &rule;
  }
  return nullptr;
}

// The columns are opcode, kind, member, family and comparison, with fillers where the kind does
// not use one. Opcodes 4 and 5 are the same comparison kind and differ only in equal and at most.
// The kNever entries are known opcodes that are false, which lets them be described, unlike
// opcodes without an entry.
const std::array<ScriptConditionRule, 12> kScriptConditions = {{
    {0, kAlways, Member::kMoney, kNumber, kEqual},
    {1, kMemberSet, Member::kDaytime, kNumber, kEqual},
    {3, kRowIsOne, Member::kMoney, kLocalFlag, kEqual},
    {4, kCompare, Member::kMoney, kNumber, kEqual},
    {5, kCompare, Member::kMoney, kNumber, kAtMost},
    {6, kQuestState, Member::kMoney, kQuest, kEqual},
    {10, kMemberSet, Member::kMetBefore, kNumber, kEqual},
    {18, kMemberSet, Member::kNpcIsFollower, kNumber, kEqual},
    {20, kNever, Member::kMoney, kNumber, kEqual},
    {22, kNever, Member::kMoney, kNumber, kEqual},
    {39, kNever, Member::kMoney, kNumber, kEqual},
    {43, kRowIsOne, Member::kMoney, kGlobalFlag, kEqual},
}};

const ScriptConditionRule* FindScriptCondition(std::int32_t opcode) {
  for (const ScriptConditionRule& rule : kScriptConditions) {
    if (rule.opcode == opcode) return &rule;
  }
  return nullptr;
}

// True only for a plain number on the left and something else on the right. Two numbers do not
// count as reversed; ScriptConditionTests then finds that the left side has no row and answers
// never.
bool IsReversedComparison(const ScriptStatement& c) {
  return c.operand_kinds[0] == OperandKind::kNumber && c.operand_kinds[1] != OperandKind::kNumber;
}

// Names an operand in the form of a row name, so that the result can be looked up among the world
// variables. An index k outside the operands throws, because at() is used.
std::string ScriptOperandName(const OpcodeVocabulary& vocabulary, const ScriptStatement& statement, int k) {
  const int kind = statement.operand_kinds.at(static_cast<std::size_t>(k));
  std::string word(vocabulary.ValueWord(kind));
  // The game's words for the operand kinds, where value.mes is missing, so
  // that variable names still match the world variable rows.
  if (word.empty() && kind <= static_cast<int>(kPcFlag)) word = FamilyWord(static_cast<VariableFamily>(kind));
  return word + " " + IntToStr(statement.operand_values.at(static_cast<std::size_t>(k)));
}

namespace {

// Whether the store can have the row an operand of this kind names.
bool KindHasRows(std::uint8_t kind) {
  return kind == OperandKind::kCounter || kind == OperandKind::kGlobalVariable || kind == OperandKind::kLocal ||
         kind == OperandKind::kGlobalFlag;
}

// The subject is left at its default, which does no harm to Holds because it looks at never first.
ConditionTest NeverHolds() {
  ConditionTest test;
  test.never = true;
  return test;
}

// `asked` is kept as written for row_asked, while the subject gets the name without minus signs.
// `text` is true for flags and quest states and false for the comparison opcodes.
ConditionTest RowTest(const std::string& asked, Comparison comparison, std::int64_t bound, bool text) {
  ConditionTest test;
  test.row_asked = asked;
  test.subject = RowSubject(asked);
  test.comparison = comparison;
  test.bound = bound;
  test.compares_text = text;
  return test;
}

}  // namespace

// Translates a script condition into tests. An empty list means that the condition always holds,
// so it must not be taken for a failure. In the other cases there is exactly one test, and an
// opcode without a rule becomes one that never holds.
std::vector<ConditionTest> ScriptConditionTests(const ScriptStatement& c, const OpcodeVocabulary& vocabulary) {
  const ScriptConditionRule* rule = FindScriptCondition(c.opcode);
  // What the walk does not evaluate is false.
  if (rule == nullptr) return {NeverHolds()};
  const auto stored = [&](int k) { return c.operand_values[static_cast<std::size_t>(k)]; };
  switch (rule->kind) {
    case kAlways: return {};
    case kNever: return {NeverHolds()};
    case kMemberSet: return {MemberTest(nullptr, rule->member, kEqual, 1)};
    case kRowIsOne: return {RowTest(RowName(rule->family, stored(0)), kEqual, 1, true)};
    // The quest number is operand 1 and the state operand 2; operand 0 is not used here.
    case kQuestState: return {RowTest(RowName(rule->family, stored(1)), kEqual, stored(2), true)};
    case kCompare: {
      if (IsReversedComparison(c)) {
        // "5 <= Global Variable 2": the variable at least 5.
        if (!KindHasRows(c.operand_kinds[1])) return {NeverHolds()};
        // Moving the variable to the left side mirrors the comparison: at most becomes at least,
        // while equal stays as it is. Opposite would be wrong here, as it would give above.
        const Comparison turned = rule->comparison == kAtMost ? kAtLeast : rule->comparison;
        return {RowTest(ScriptOperandName(vocabulary, c, 1), turned, stored(0), false)};
      }
      if (!KindHasRows(c.operand_kinds[0])) return {NeverHolds()};
      return {RowTest(ScriptOperandName(vocabulary, c, 0), rule->comparison, stored(1), false)};
    }
  }
  return {};
}

namespace {

// An operand in words: its number, or the name of its variable.
std::string OperandWords(const OpcodeVocabulary& vocabulary, const ScriptStatement& s, int k) {
  if (s.operand_kinds[static_cast<std::size_t>(k)] == OperandKind::kNumber) {
    return IntToStr(s.operand_values[static_cast<std::size_t>(k)]);
  }
  return ScriptOperandName(vocabulary, s, k);
}

// Any family but kLocalFlag is worded as a global flag. The rules that lead here hold just these
// two families, so a new flag family in the tables needs a case here too.
std::string FlagWords(VariableFamily family, std::int32_t number) {
  return std::string(family == kLocalFlag ? "local flag " : "global flag ") + IntToStr(number);
}

std::string MemberFlagWords(Member member) {
  switch (member) {
    case Member::kDaytime: return "it is daytime";
    case Member::kMetBefore: return "the NPC has met the player";
    case Member::kNpcIsFollower: return "the NPC follows the player";
    default: break;
  }
  return MemberWords(member) + " is set";
}

// Unlike ScriptConditionTests, which takes an opcode without a rule as never, this returns
// nullopt, so the caller can tell an unknown opcode from one known to be false.
std::optional<std::string> ScriptConditionWords(const ScriptStatement& c, const OpcodeVocabulary& vocabulary) {
  const ScriptConditionRule* rule = FindScriptCondition(c.opcode);
  if (rule == nullptr) return std::nullopt;
  const auto stored = [&](int k) { return c.operand_values[static_cast<std::size_t>(k)]; };
  switch (rule->kind) {
    case kAlways: return std::string("always");
    case kNever: return "never (condition " + IntToStr(c.opcode) + ")";
    case kMemberSet: return MemberFlagWords(rule->member);
    case kRowIsOne: return FlagWords(rule->family, stored(0)) + " is set";
    case kQuestState: return RowName(rule->family, stored(1)) + " is at state " + IntToStr(stored(2));
    case kCompare:
      // The operands keep their written order and nothing is turned round: a reversed comparison
      // reads "5 is at most" followed by the variable.
      return OperandWords(vocabulary, c, 0) + (rule->comparison == kAtMost ? " is at most " : " equals ") +
             OperandWords(vocabulary, c, 1);
  }
  return std::nullopt;
}

std::optional<std::string> ScriptActionWords(const ScriptStatement& s, const OpcodeVocabulary& vocabulary) {
  const ScriptActionRule* rule = FindScriptAction(s.opcode);
  if (rule == nullptr) return std::nullopt;
  const auto operand = [&](int k) { return OperandWords(vocabulary, s, k); };
  const auto stored = [&](int k) { return s.operand_values[static_cast<std::size_t>(k)]; };
  // The left side of the assignment, built once for all kinds that write an operand. It is empty
  // for the others, so the index of -1 never reaches operand().
  const std::string target = rule->writes >= 0 ? operand(rule->writes) + " = " : std::string();
  switch (rule->kind) {
    case kNothing: return std::string("nothing");
    case kEndRun: return std::string("end the script");
    case kGoto: return "go on at script line " + operand(0);
    case kOpenDialogue: return "open the dialogue at line " + operand(0);
    case kFlashLine: return "show line " + operand(0) + " without its options";
    // Uses the stored number itself whatever the operand's kind, where operand(0) would put in a
    // variable's name.
    case kCallScript: return "call script " + IntToStr(stored(0));
    case kSetFlag: return (rule->flag_value == 1 ? "set " : "clear ") + FlagWords(rule->family, stored(0));
    case kAssign: return target + operand(1);
    case kAdd: return target + operand(1) + " + " + operand(2);
    case kSubtract: return target + operand(1) + " - " + operand(2);
    case kMultiply: return target + operand(1) + " * " + operand(2);
    case kDivide: return target + operand(1) + " / " + operand(2);
    case kCopyMember: return target + MemberWords(rule->reads);
    case kCopyStat: {
      const std::int32_t stat = stored(0);
      // The number comes from the script, so it is checked against the table before StatMember
      // gets it; one outside is shown as a bare number. Skills are treated the same way below.
      if (stat < 0 || stat >= static_cast<std::int32_t>(kStatLabels.size())) return target + "stat " + IntToStr(stat);
      return target + MemberWords(StatMember(stat));
    }
    case kCopySkill: {
      const std::int32_t skill = stored(0);
      if (skill < 0 || skill >= static_cast<std::int32_t>(kSkillNames.size())) return target + "skill " + IntToStr(skill);
      return target + MemberWords(SkillMember(skill));
    }
    case kRandom:
      // The limits may be stored in either order: 6 and 1 are still described as "from 1 to 6".
      return target + "a random number from " + IntToStr(std::min(stored(0), stored(1))) + " to " +
             IntToStr(std::max(stored(0), stored(1)));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ScriptStatementWords(const ScriptStatement& statement, bool condition,
                                                const OpcodeVocabulary& vocabulary) {
  // The caller has to say which sort of statement it is, because the two tables use the same
  // numbers for different things: opcode 4 opens a dialogue as an action and compares two operands
  // as a condition.
  return condition ? ScriptConditionWords(statement, vocabulary) : ScriptActionWords(statement, vocabulary);
}

// Generic lines --------------------------------------------------------------------

bool IsGenericCode(std::string_view text) {
  return std::find(kGenericCodes.begin(), kGenericCodes.end(), text) != kGenericCodes.end();
}

namespace {

// Without a colon, find gives npos and substr returns the whole code, so "G" and "G:" both yield
// "G".
std::string_view LetterOf(std::string_view code) { return code.substr(0, code.find(':')); }

}  // namespace

// Picks the list a generic code draws from. Meeting and gender matter only for G, intelligence
// only for the other letters. An intelligence equal to kSmartAbove still gives the dumb list, and
// any gender but 1 gives the female one.
std::string GenericListName(std::string_view code, std::int32_t intelligence, bool met, std::int32_t gender) {
  const std::string letter(LetterOf(code));
  // A: has no list of its own; it shows nothing.
  if (letter == "A") return {};
  if (letter == "G") return std::string("G_default_") + (met ? "met" : "notmet") + "_" + (gender == 1 ? "m" : "f");
  return letter + "_" + (intelligence > kSmartAbove ? "smart" : "dumb");
}

// Lists each name GenericListName can return for the code, with the case that leads to it. The two
// functions must be changed together, or a list could be used that is not announced here.
std::vector<GenericList> GenericListsOf(std::string_view code) {
  const std::string letter(LetterOf(code));
  if (letter == "A") return {};
  if (letter == "G") {
    return {{"G_default_met_m", "met before, male"},
            {"G_default_met_f", "met before, female"},
            {"G_default_notmet_m", "not met before, male"},
            {"G_default_notmet_f", "not met before, female"}};
  }
  const std::string threshold = IntToStr(kSmartAbove);
  return {{letter + "_smart", "IN above " + threshold}, {letter + "_dumb", "IN " + threshold + " or less"}};
}

std::string GenericCountName(std::string_view list) { return std::string(list) + "_cnt"; }

std::string GenericElementName(std::string_view list, int k) {
  return std::string(list) + "[" + IntToStr(k) + "]";
}

// Parses a generic line into its parameters and finds where the walk through them ends. The result
// stays non-generic when the text does not start with the code or has fewer than two
// comma-separated items.
GenericParameters ReadGenericParameters(std::string_view text) {
  GenericParameters result;
  const std::string code(kGenericLineCode);
  // A blank is put after the code so that it is a word of its own even when text follows directly;
  // the outer call then collapses the doubled blank this makes when one was there already.
  std::string t = ReplaceAll("  ", " ", ReplaceAll(code, code + " ", std::string(text)));
  if (ExtractWord(1, t, kBlank) != code || WordCount(t, kComma) < 2) return result;
  result.generic = true;
  t = ReplaceAll(code + " ", "", t);
  const int count = WordCount(t, kComma);
  // Starts at 2 because the first item is what stood beside the generic code, not a parameter.
  for (int k = 2; k <= count; ++k) {
    GenericParameter parameter;
    parameter.text = ExtractWord(k, t, kComma);
    parameter.code = ExtractWord(1, parameter.text, kBlank);
    parameter.flash = ExtractWord(2, parameter.text, kBlank) == "fl";
    // The word "fl" pushes the target one place on: in "5 12" the target is the second word, in "5
    // fl 12" the third.
    parameter.target = ExtractWord(parameter.flash ? 3 : 2, parameter.text, kBlank);
    parameter.code_number = TryStrToInt(parameter.code);
    parameter.target_number = TryStrToInt(parameter.target);
    result.parameters.push_back(std::move(parameter));
  }
  // The size stands for a walk that meets no stop. The loop below lowers it to the first parameter
  // that ends the walk; later parameters stay in the list all the same.
  result.stop = result.parameters.size();
  for (std::size_t k = 0; k < result.parameters.size(); ++k) {
    const GenericParameter& parameter = result.parameters[k];
    // The walk reads the code, then the target, before it looks at either.
    if (!parameter.code_number || !parameter.target_number) {
      result.stop = k;
      result.unreadable = true;
      break;
    }
    // Comes after the check above, which makes the dereference valid. It also means that a
    // hand-off whose target is not a number counts as unreadable, not as a hand-off.
    if (*parameter.code_number == kGenericHandOff) {
      result.stop = k;
      result.hands_off = true;
      break;
    }
  }
  return result;
}

// Files --------------------------------------------------------------------------

std::string ScriptFileNameOf(std::string_view dialogue_file_name) {
  // Only the extension changes, so "00123Guard.dlg" gives "00123Guard.scr"; a name without an
  // extension gets one added.
  return std::filesystem::path(dialogue_file_name).replace_extension(".scr").string();
}

std::filesystem::path ScriptFileOf(const std::filesystem::path& dialogue_file) {
  // The folder constant and the file name are joined as plain strings, so the constant has to end
  // with its own separator. The result is resolved from the dialogue file's folder.
  return ResolvePath(dialogue_file.parent_path(),
                     kScriptFolderBesideDialogue + ScriptFileNameOf(dialogue_file.filename().string()));
}

// The last column is how many entry numbers one row number spans in its file. Families not listed
// have no name file, and NameFileOf returns null for them.
const std::array<NameFile, kNameFileCount> kNameFiles = {{
    {kGlobalVariable, NameFileFolder::kSemes, "globalvars.mes", 1},
    {kGlobalFlag, NameFileFolder::kSemes, "globalflags.mes", 1},
    {kQuest, NameFileFolder::kMes, "gamequestlog.mes", 1},
    {kRumor, NameFileFolder::kMes, "game_rd_npc_m2m.mes", 20},
}};

const NameFile* NameFileOf(VariableFamily family) {
  for (const NameFile& file : kNameFiles) {
    if (file.family == family) return &file;
  }
  return nullptr;
}

// Rumor 3 is at entry 3 * 20 = 60, while quest 3 is at entry 3. The product is formed in 64 bits
// and checked before the cast, so a number too large for an entry gives nullopt instead of a
// wrapped one.
std::optional<int> NameEntryOf(const NameFile& file, std::int64_t n) {
  const std::int64_t entry = n * file.entries_per_number;
  if (entry < std::numeric_limits<std::int32_t>::min() || entry > kInt32High) return std::nullopt;
  return static_cast<int>(entry);
}

std::optional<std::string> SpeechFolderOfScript(std::int32_t id) {
  // Script numbers up to and including 1000 have no speech folder. Above that the number is padded
  // to five digits: 1234 gives "01234".
  if (id <= 1000) return std::nullopt;
  return Format("sound\\speech\\%0.5d", {id});
}

std::string SpeechSampleName(std::string_view speech_number, bool female) {
  return "v" + std::string(speech_number) + (female ? "_f.mp3" : "_m.mp3");
}

std::string SpeechSamplePath(std::string_view folder, std::string_view speech_number, bool female) {
  return std::string(folder) + "\\" + SpeechSampleName(speech_number, female);
}

bool SpeaksSample(std::string_view text, std::string_view speech_number) {
  // The whole text is compared with the generic code, and an empty speech number means that there
  // is no sample.
  return !speech_number.empty() && text != kGenericLineCode;
}

std::string WithPlayerName(std::string text, const std::string& name) {
  // Two spellings are replaced, all capitals and all small letters; a mixed one such as "@PcName@"
  // stays in the text.
  return ReplaceAll("@pcname@", name, ReplaceAll("@PCNAME@", name, text));
}

}  // namespace quorrin
