/*
 * Feeds dialogue text to the reader and checks the records it builds, the problems it reports and
 * the places in the source it remembers for each record. The text goes in through the fixture's
 * Load, or straight through LoadText and LoadFile, and the tests then look at records by index or
 * by line number. Most problems leave a usable record and a successful load; only a missing file
 * and an error during reading break it off. Listeners and program texts have to be set before the
 * load, because reports are made during it.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "platform/errors.h"
#include "support/dialogue_fixture.h"

namespace quorrin {
namespace {

using testing::DialogueFixture;

struct RecordCase {
  const char* name;
  const char* file;
  // The expected record at index 0 (kind, number, the seven fields' members).
  std::int32_t kind;  // 5 an NPC line, 6 a player option
  // The number after repair: a first record whose number is missing or invalid gets 1.
  std::int32_t number;
  const char* text;
  const char* gender;
  // Decides the kind: in these cases a record of seven fields with this field filled is a player
  // option, and one with it empty is an NPC line. Even "0" makes an option, though it is reported
  // as invalid.
  const char* minimum_iq;
  const char* condition;
  // An option with an empty link reads as "0"; an NPC line keeps the empty text.
  const char* response;
  const char* action;
  std::vector<std::string> reports;
};

// Each row runs as a test with a fixture of its own, so counts and reports do not carry over from
// one row to the next.
class DialogueRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(DialogueRecordTest, readsTheRecordAndReportsItsProblems) {
  const RecordCase& c = GetParam();
  DialogueFixture f;
  ASSERT_TRUE(f.Load(c.file));
  // Stops the test here if nothing was read, since record() throws for an index at or past the
  // count.
  ASSERT_GE(f.dialogue_library_.record_count(), 1);
  const DialogueRecord& r = f.dialogue_library_.record(0);
  EXPECT_EQ(static_cast<std::int32_t>(r.kind), c.kind);
  EXPECT_EQ(r.number, c.number);
  EXPECT_EQ(r.text, c.text);
  EXPECT_EQ(r.female_text_or_gender, c.gender);
  EXPECT_EQ(r.minimum_iq, c.minimum_iq);
  EXPECT_EQ(r.speech_or_conditions, c.condition);
  EXPECT_EQ(r.link, c.response);
  EXPECT_EQ(r.actions, c.action);
  EXPECT_EQ(f.reports_, c.reports);
}

// The length limits in force are 10 for options and 20 for NPC texts: ten characters pass, eleven
// give "8 11 10" (line, length, limit). An empty NPC text becomes one blank and needs no female
// text, nor does a "G:" line. With a field count other than seven, only the number and the text
// are kept, so the {1} of wrong_field_count does not make it an option. In the last case the slash
// drops the rest of its line, and the brace on the next line closes the text, which leaves "and"
// and seven fields.
const RecordCase kRecords[] = {
    {"npc_line", "{1}{Hello}{Hello}{}{}{}{}", 5, 1, "Hello", "Hello", "", "", "", "", {}},
    {"player_option", "{2}{Yes.}{}{1}{}{}{}", 6, 2, "Yes.", "", "1", "", "0", "", {}},
    {"full_option",
     "{3}{Pay}{1}{-5}{$$ 10, gf 2 1}{-12}{re 5}",
     6,
     3,
     "Pay",
     "1",
     "-5",
     "$$ 10, gf 2 1",
     "-12",
     "re 5",
     {}},
    {"one_blank_at_each_brace", "{ 3 }{ Hi }{ Hi }{}{}{}{}", 5, 3, "Hi", "Hi", "", "", "", "", {}},
    {"tabs_removed", "{4}{\tHi}{Hi\t}{}{}{}{}", 5, 4, "Hi", "Hi", "", "", "", "", {}},
    {"across_physical_lines",
     "{5}{Hello\r\n there}\n{Hello there}{}\n{}{}{}",
     5,
     5,
     "Hello there",
     "Hello there",
     "",
     "",
     "",
     "",
     {}},
    {"first_missing_number",
     "{}{Text}{Text}{}{}{}{}",
     5,
     1,
     "Text",
     "Text",
     "",
     "",
     "",
     "",
     {"MissingLineNumber 1"}},
    {"first_invalid_number",
     "{abc}{Text}{Text}{}{}{}{}",
     5,
     1,
     "Text",
     "Text",
     "",
     "",
     "",
     "",
     {"InvalidLineNumber abc 1"}},
    {"generic_greeting", "{6}{G:}{}{}{}{}{}", 5, 6, "G:", "G:", "", "", "", "", {}},
    {"missing_female_text", "{6}{Hi}{}{}{}{}{}", 5, 6, "Hi", "", "", "", "", "", {"MissingFemaleNPCLine 6"}},
    {"empty_npc_line", "{6}{}{}{}{}{}{}", 5, 6, " ", "", "", "", "", "", {}},
    {"gender_not_a_number",
     "{7}{Hi}{x}{1}{}{}{}",
     6,
     7,
     "Hi",
     "x",
     "1",
     "",
     "0",
     "",
     {"InvalidGenderField x 7"}},
    {"minimum_iq_zero", "{7}{Hi}{}{0}{}{}{}", 6, 7, "Hi", "", "0", "", "0", "", {"InvalidMinimumIQ 7"}},
    {"option_at_limit", "{8}{0123456789}{}{1}{}{}{}", 6, 8, "0123456789", "", "1", "", "0", "", {}},
    {"option_too_long",
     "{8}{0123456789X}{}{1}{}{}{}",
     6,
     8,
     "0123456789X",
     "",
     "1",
     "",
     "0",
     "",
     {"PlayerOptionTooLong 8 11 10"}},
    {"npc_texts_too_long",
     "{9}{abcdefghijklmnopqrstu}{abcdefghijklmnopqrstuvw}{}{}{}{}",
     5,
     9,
     "abcdefghijklmnopqrstu",
     "abcdefghijklmnopqrstuvw",
     "",
     "",
     "",
     "",
     {"MaleNPCOptionTooLong 9 20 21", "FemaleNPCOptionTooLong 9 20 23"}},
    {"doubled_braces",
     "{10}{a}}{b}{}{}{}",
     5,
     10,
     "a",
     "",
     "",
     "",
     "",
     "",
     {"MissingRightBrace", "Warning! Parameter count invalid here: 6 params found."}},
    // Told to the listener like the other reports, but neither logged nor counted.
    {"wrong_field_count",
     "{3}{Hi}  {Hi}{1}{gf 1 1}{}{}",
     5,
     3,
     "Hi",
     "",
     "",
     "",
     "",
     "",
     {"Warning! Parameter count invalid here: 8 params found."}},
    {"comment_cuts_the_line", "{4}{and/or}{x}{}{}{}{}\n}{x}{}{}{}{}", 5, 4, "and", "x", "", "", "", "", {}},
};

// The case name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, DialogueRecordTest, ::testing::ValuesIn(kRecords),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(DialogueReaderTest, theWrongFieldCountShowsItsWarningWithoutLoggingIt) {
  DialogueFixture f;
  f.Load("{3}{Hi}  {Hi}{}{}{}{}");
  // The two blanks between the braces count as a field, which makes eight. The box quotes the
  // record in a tidied form, with the gap cut to one blank and empty fields shown as "{ }".
  EXPECT_EQ(
      f.ui_.messages(),
      std::vector<std::string>{"{3}{Hi} {Hi}{ }{ }{ }{ }\r\n^^^\r\nWarning! Parameter count invalid here: 8 "
                               "params found."});
  EXPECT_EQ(f.dialogue_library_.error_count(), 0);
}

TEST(DialogueReaderTest, recordsThatAreSkippedWithoutAReport) {
  DialogueFixture f;
  // The 5 that is found comes from the line shared with 4 and 6, as its place after 4 shows; the
  // one behind the slashes is a comment. The record cut off at the end of the text leaves neither
  // a record nor a report.
  f.Load(
      "{1}{A}{A}{}{}{}{}\n"
      "// {5}{x}{x}{}{}{}{}\n"
      "{2}{B}{B}{}{}{}{Y}\n"
      "  {3}{C}{C}{}{}{}{}\n"
      " {4}{D}{D}{}{}{}{}{5}{E}{E}{}{}{}{}{6}{F}{F}{}{}{}{}\n"
      "{7}{unfinished}{");
  std::vector<std::int32_t> numbers;
  for (int i = 0; i < f.dialogue_library_.record_count(); ++i)
    numbers.push_back(f.dialogue_library_.record(i).number);
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 4, 5, 6}));
  EXPECT_TRUE(f.reports_.empty());
  EXPECT_TRUE(f.ui_.messages().empty());
}

TEST(DialogueReaderTest, numbersAfterAPredecessorCountOnFromIt) {
  DialogueFixture f;
  // The predecessor 7 gives the unnumbered record 8, and that repaired number in turn gives the
  // invalid one 9. The reports name the repaired numbers.
  f.Load("{7}{A}{A}{}{}{}{}{}{B}{B}{}{}{}{}{abc}{C}{C}{}{}{}{}");
  EXPECT_EQ(f.dialogue_library_.record(1).number, 8);
  EXPECT_EQ(f.dialogue_library_.record(2).number, 9);
  EXPECT_EQ(f.reports_, (std::vector<std::string>{"MissingLineNumber 8", "InvalidLineNumber abc 9"}));
}

TEST(DialogueReaderTest, reportsCarryThePhysicalLineOfTheRecordsLastBrace) {
  DialogueFixture f;
  // Record 2 opens after two line feeds and closes after a third one, so its report says 3. A
  // carriage return with its line feed counts once.
  f.Load("{1}{A}{A}{}{}{}{}\r\n\r\n{2}{B}\r\n{}{}{}{}{}\r\n{3}{C}{0}{1}{}{}{}");
  EXPECT_EQ(f.reports_, (std::vector<std::string>{"MissingFemaleNPCLine 2"}));
  EXPECT_EQ(f.report_lines_, std::vector<int>{3});
}

TEST(DialogueReaderTest, recordsKnowTheirBytesAndReportsTheirKeyAndRecord) {
  DialogueFixture f;
  std::vector<DialogueReport> reports;
  // The listener keeps a reference to the vector, so the vector must live as long as loads are
  // made with it.
  f.dialogue_library_.set_report_listener([&](const DialogueReport& report) { reports.push_back(report); });
  // A comment with braces before the first record, a record over two lines,
  // one with a bad line number and a link to a missing line.
  const std::string text = "/ {0}{x}\n {1}{A}\n{}{}{}{}{} {abc}{Go}{}{1}{}{7}{}\n";
  ASSERT_TRUE(f.Load(text));
  ASSERT_EQ(f.dialogue_library_.record_count(), 2);
  const DialogueRecord& first = f.dialogue_library_.record(0);
  const DialogueRecord& second = f.dialogue_library_.record(1);
  // The end offset lies one past the last brace, so the difference of the two is the record's
  // length. The line break inside the record belongs to it, the comment before it does not.
  EXPECT_EQ(text.substr(first.source_begin, first.source_end - first.source_begin), "{1}{A}\n{}{}{}{}{}");
  EXPECT_EQ(text.substr(second.source_begin, second.source_end - second.source_begin),
            "{abc}{Go}{}{1}{}{7}{}");
  std::vector<std::tuple<std::string, RecordIndex, int>> told;
  for (const DialogueReport& report : reports) told.emplace_back(report.key, report.record, report.line);
  // The key is the report's name without its arguments, and the record is an index, not a line
  // number. Both record reports come after two line feeds; the link report comes last and carries
  // the whole file's three.
  EXPECT_EQ(
      told,
      (std::vector<std::tuple<std::string, RecordIndex, int>>{
          {"MissingFemaleNPCLine", 0, 2}, {"InvalidLineNumber", 1, 2}, {"InvalidPlayerOptionLink", 1, 3}}));
}

// Where the fields, items and words stand, as the reader took the record
// apart: blanks it drops are outside the spans, a comment inside an item
// lies within its span, an empty field is empty at its closing brace.
TEST(DialogueReaderTest, recordsKnowWhereTheirFieldsItemsAndWordsStand) {
  DialogueFixture f;
  const std::string text = "{ 7 }{G: Hi, 9 25}{}{1}{gf / the gate\n12 1,\t$$ -5,  ,pa 3}{ 20}{fl 4}";
  ASSERT_TRUE(f.Load(text));
  const RecordPlace& place = f.dialogue_library_.place(0);
  // Spans are half open, and their offsets count from the start of the whole text, not of the
  // record.
  const auto at = [&](SourceSpan span) { return text.substr(span.begin, span.end - span.begin); };
  ASSERT_EQ(place.fields.size(), 7u);
  EXPECT_EQ(at(place.fields[0].span), "7");
  EXPECT_EQ(at(place.fields[1].span), "G: Hi, 9 25");
  // The search finds the empty third field's opening brace, so one further is its closing brace,
  // where the empty span begins and ends.
  EXPECT_EQ(place.fields[2].span, (SourceSpan{text.find("{}{1}") + 1, text.find("{}{1}") + 1}));
  // The part between the braces keeps the blanks that the field's span leaves out.
  EXPECT_EQ(at(place.fields[0].between), " 7 ");
  EXPECT_EQ(at(place.fields[5].between), " 20");
  EXPECT_EQ(at(place.fields[5].span), "20");

  const std::span<const ItemPlace> generic = place.Items(place.fields[1]);
  // The comma splits the text of a "G:" line into items, just as it splits conditions.
  ASSERT_EQ(generic.size(), 2u);
  EXPECT_EQ(at(generic[1].span), "9 25");
  ASSERT_EQ(place.Words(generic[1]).size(), 2u);
  EXPECT_EQ(at(place.Words(generic[1])[1]), "25");

  // The walk reads four items: "gf 12 1" (the comment cut out), "$$ -5", "  " and "pa 3".
  EXPECT_EQ(f.dialogue_library_.record(0).conditions(), "gf 12 1,$$ -5,  ,pa 3");
  const std::span<const ItemPlace> conditions = place.Items(place.fields[4]);
  ASSERT_EQ(conditions.size(), 4u);
  EXPECT_EQ(at(conditions[0].span), "gf / the gate\n12 1");
  ASSERT_EQ(place.Words(conditions[0]).size(), 3u);
  EXPECT_EQ(at(place.Words(conditions[0])[1]), "12");
  EXPECT_EQ(at(conditions[1].span), "$$ -5");
  // An item of blanks has an empty span and no words but keeps its place in the list, so "pa 3"
  // stays at index 3.
  EXPECT_EQ(conditions[2].span.begin, conditions[2].span.end);
  EXPECT_TRUE(place.Words(conditions[2]).empty());
  EXPECT_EQ(at(conditions[3].span), "pa 3");
}

TEST(DialogueReaderTest, aDialogueInMemoryReadsAsTheSameFileOnDisk) {
  const std::string text = "{1}{A}{}{}{}{}{}\r\n{2}{Go}{}{1}{}{9}{}\r\n{3}{Hi}  {Hi}{}{}{}{}";
  DialogueFixture from_disk;
  from_disk.Load(text);
  DialogueFixture in_memory;
  EXPECT_TRUE(in_memory.dialogue_library_.LoadText(text, "test.dlg"));
  EXPECT_EQ(in_memory.reports_, from_disk.reports_);
  EXPECT_EQ(in_memory.report_lines_, from_disk.report_lines_);
  // The boxes too: the field count's, then the summary (which names each
  // fixture's own event log).
  ASSERT_EQ(in_memory.ui_.messages().size(), 2u);
  ASSERT_EQ(from_disk.ui_.messages().size(), 2u);
  EXPECT_EQ(in_memory.ui_.messages().front(), from_disk.ui_.messages().front());
  ASSERT_EQ(in_memory.dialogue_library_.record_count(), 3);
  // The count is stored as found, even when it is wrong.
  EXPECT_EQ(in_memory.dialogue_library_.record(2).field_count, 8);
  EXPECT_EQ(in_memory.dialogue_library_.record(1).field_count, 7);
}

TEST(DialogueReaderTest, lookupsFindTheLowestIndexAndWarnAboutMissingLines) {
  DialogueFixture f;
  f.Load("{1}{A}{A}{}{}{}{}{2}{B}{B}{}{}{}{}{1}{C}{C}{}{}{}{}");
  EXPECT_EQ(f.dialogue_library_.IndexOfLineOrWarn(1), 0);
  EXPECT_EQ(f.dialogue_library_.IndexOfLine(2), 1);
  EXPECT_TRUE(f.ui_.messages().empty());
  EXPECT_EQ(f.dialogue_library_.IndexOfLine(42), DialogueLibrary::kNotFound);
  // Only this lookup shows the box; the plain one before it fails silently. Both return kNotFound,
  // so callers still have to test the result.
  EXPECT_EQ(f.dialogue_library_.IndexOfLineOrWarn(42), DialogueLibrary::kNotFound);
  EXPECT_EQ(f.ui_.messages(),
            std::vector<std::string>{"Warning! dialog line 42 was not found.\r\nThis will probably crash the "
                                     "program. \r\nCover your ears!"});
}

TEST(DialogueReaderTest, aShorterSecondFileHidesTheRecordsOfTheFirst) {
  DialogueFixture f;
  f.Load("{1}{A}{A}{}{}{}{}{2}{Go}{}{1}{x}{1}{y}{3}{C}{C}{}{}{}{}");
  // The second record has eight fields, so the reader takes only its number and text. It lands in
  // the slot where the first file's option held 1, x and y, which would show through if the slot
  // were not cleared.
  f.Load("{9}{Z}{Z}{}{}{}{}{10}{Hi}  {Hi}{}{}{}{}", "second.dlg");
  EXPECT_EQ(f.dialogue_library_.record_count(), 2);
  EXPECT_EQ(f.dialogue_library_.IndexOfLine(3), DialogueLibrary::kNotFound);
  // The reused slot of the option keeps nothing of it.
  const DialogueRecord& reused = f.dialogue_library_.record(1);
  EXPECT_EQ(reused.kind, DialogueRecordKind::kNpcLine);
  EXPECT_EQ(reused.minimum_iq, "");
  EXPECT_EQ(reused.speech_or_conditions, "");
  EXPECT_EQ(reused.actions, "");
  // The first file filled this slot, but access is bounded by the present count and not by what
  // was ever stored.
  EXPECT_THROW(f.dialogue_library_.record(2), LimitError);
}

// "{n}{Line}{Line}{}{}{}{}\n" for n from `first` to `last`.
std::string NumberedLines(int first, int last) {
  std::string file;
  for (int n = first; n <= last; ++n) file += "{" + std::to_string(n) + "}{Line}{Line}{}{}{}{}\n";
  return file;
}

TEST(DialogueReaderTest, aFileWithMoreRecordsThanTheTableKeepsWhatFitsAndSaysSoOnce) {
  const std::string megabyte(1 << 20, 'x');
  struct Case {
    const char* name;
    std::string file;
    std::string first_text;
    std::vector<std::string> reports;
    // Runs parallel to the reports, one line for each.
    std::vector<int> report_lines;
  };
  const Case cases[] = {
      {"one_record_too_many", NumberedLines(1, 1001), "Line", {"TooManyDialogLines 999"}, {999}},
      // A megabyte of brace runs is over a hundred thousand records, each
      // with a brace problem, all past the table.
      {"brace_runs_after_a_full_table",
       NumberedLines(1, 1000) +
           [] {
             std::string runs;
             // 131072 runs of eight bytes make exactly one megabyte.
             for (int i = 0; i < 1 << 17; ++i) runs += "{}}}}}}}";
             return runs;
           }(),
       "Line",
       {"TooManyDialogLines 999"},
       {999}},
      {"five_thousand_records_and_a_line_of_a_megabyte",
       "{1}{" + megabyte + "}{Short}{}{}{}{}\n" + NumberedLines(2, 5000),
       megabyte,
       {"MaleNPCOptionTooLong 1 20 1048576", "TooManyDialogLines 999"},
       {0, 999}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogueFixture f;
    // A full table is reported but does not make the load fail.
    ASSERT_TRUE(f.Load(c.file));
    EXPECT_EQ(f.dialogue_library_.record_count(), DialogueLibrary::kMaxRecords);
    EXPECT_EQ(f.dialogue_library_.record(0).text, c.first_text);
    // Index 998 is the last slot, so the table holds 999 records. The thousandth record, which
    // ends after 999 line feeds, sets off the report, and later ones add nothing.
    EXPECT_EQ(f.dialogue_library_.record(998).number, 999);
    EXPECT_EQ(f.dialogue_library_.IndexOfLine(1000), DialogueLibrary::kNotFound);
    EXPECT_EQ(f.reports_, c.reports);
    EXPECT_EQ(f.report_lines_, c.report_lines);
    // The full table counts as one error, however many records are dropped.
    EXPECT_EQ(f.dialogue_library_.error_count(), static_cast<int>(c.reports.size()));
  }
}

TEST(DialogueReaderTest, aMissingFileEndsTheProgramAfterItsMessage) {
  DialogueFixture f;
  // The exception stands for the end of the program, and the box must already have been shown when
  // it is thrown.
  EXPECT_THROW(f.dialogue_library_.LoadFile("nowhere.dlg"), ProgramEnds);
  EXPECT_EQ(f.ui_.messages(), std::vector<std::string>{"Couldn't open nowhere.dlg: File not found"});
}

TEST(DialogueReaderTest, anErrorWhileReadingEndsTheLoadAndKeepsWhatWasRead) {
  DialogueFixture f;
  // A report text whose placeholder does not fit its argument stops the load.
  std::string broken = testing::kTestMessages;
  // 23 is the length of the replaced text, "MissingFemaleNPCLine %d". The new text asks for a
  // string where the report passes a number.
  broken.replace(broken.find("MissingFemaleNPCLine %d"), 23, "%s has no female text");
  f.folder_.Write("messages.scp", broken);
  f.dialogue_library_.LoadProgramTexts("messages.scp");
  // Record 2 lacks its female text, so making its report fails and the load returns false. Record
  // 1 stays, and record 3 is never reached.
  EXPECT_FALSE(f.Load("{1}{A}{A}{}{}{}{}\n\n{2}{B}{}{}{}{}{}\n{3}{C}{C}{}{}{}{}"));
  EXPECT_EQ(f.dialogue_library_.record_count(), 1);
  EXPECT_EQ(f.ui_.messages().back(), "Error loading DLG file: \r\nThere must be some crap on line 2");
}

}  // namespace
}  // namespace quorrin
