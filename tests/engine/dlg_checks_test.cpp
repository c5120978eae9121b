/*
 * Loads small dialogue files and checks how their faults are reported. Problems within a record
 * are found while reading, and links are compared with the records once the file has been read. A
 * fault gives a report and a log entry, and counted faults are then summed up in one message and
 * shown in the error window. The log grows over successive loads, while the counts belong to a
 * single load.
 */
#include <gtest/gtest.h>

#include "engine/dlg_fixture.h"

namespace quorrin {
namespace {

using testing::DlgFixture;

// Expected once at the top of a log; the time is the fixture's fixed clock, so whole logs can be
// compared byte for byte.
const std::string kHeader =
    "MorDLGLib event log - Started on 2026-12-16 10:30:00\r\n" + std::string(59, '-') + "\r\n\r\n";

TEST(DlgChecksTest, aCleanFileLogsNoErrorsAndShowsNothing) {
  DlgFixture f;
  // The links 0 and -12 name no record in the file and still pass; a negative link goes back to
  // the script.
  f.Load("{1}{Hi}{Hi}{}{}{}{}\n{2}{Bye}{}{1}{}{0}{}\n{3}{Back}{}{1}{}{-12}{}\n");
  EXPECT_TRUE(f.ui_.messages().empty());
  EXPECT_EQ(f.folder_.Read("debuglog.log"),
            kHeader + "2026-12-16 10:30:00 (test.dlg) \r\nNo errors.\r\n\r\n");
  EXPECT_EQ(f.dlg_.error_log_window().show.count(), 0);
}

TEST(DlgChecksTest, aRecordProblemIsLoggedSummarisedAndShownInTheErrorWindow) {
  DlgFixture f;
  f.Load("{}{Hi}{Hi}{}{}{}{}");
  const std::string log = kHeader + "2026-12-16 10:30:00 (test.dlg, line 0) \r\nMissingLineNumber 1\r\n";
  EXPECT_EQ(f.folder_.Read("debuglog.log"), log);
  ASSERT_EQ(f.ui_.events().size(), 1u);
  EXPECT_EQ(f.ui_.events()[0].kind, MessageKind::kWarning);
  EXPECT_EQ(f.ui_.events()[0].text, "ErrorsFound 1 test.dlg " + (f.folder_.path() / "debuglog.log").string());
  DlgErrorLogModel& window = f.dlg_.error_log_window();
  // The window shows the log's full text, header included, not just the new entry.
  EXPECT_EQ(window.memo.text(), log);
  EXPECT_EQ(window.dialogue_path, "test.dlg");
  EXPECT_EQ(window.show.count(), 1);
}

// One dialogue file with the reports and the summary message it must produce; both lists empty
// means the file passes.
struct LinkCase {
  const char* name;
  const char* file;
  std::vector<std::string> reports;
  std::vector<std::string> messages;
};

class DlgLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DlgLinkTest, linksAreCheckedAfterReading) {
  const LinkCase& c = GetParam();
  DlgFixture f;
  f.Load(c.file);
  EXPECT_EQ(f.reports_, c.reports);
  std::vector<std::string> messages = f.ui_.messages();
  // Cuts the file name and log path off the summary, as the path differs from run to run:
  // "LinkErrorsFound 1 test.dlg ..." becomes "LinkErrorsFound 1". A message without the name is
  // kept whole.
  for (auto& message : messages) message = message.substr(0, message.find(" test.dlg"));
  EXPECT_EQ(messages, c.messages);
}

// A link that is not a number is reported but not counted, hence no summary for it. With both
// kinds, the record's report comes first and the summary carries two counts, records before links.
const LinkCase kLinks[] = {
    {"missing_target",
     "{1}{Hi}{Hi}{}{}{}{}{3}{Yes}{}{1}{}{12}{}",
     {"InvalidPlayerOptionLink 3 12"},
     {"LinkErrorsFound 1"}},
    {"back_into_the_script", "{1}{Hi}{Hi}{}{}{}{}{3}{Yes}{}{1}{}{-12}{}", {}, {}},
    {"option_to_option",
     "{1}{Hi}{Hi}{}{}{}{}{3}{Yes}{}{1}{}{4}{}{4}{No}{}{1}{}{}{}",
     {"LinkRefersToPlayerOption 3 4"},
     {"LinkErrorsFound 1"}},
    {"not_a_number", "{1}{Hi}{Hi}{}{}{}{}{3}{Yes}{}{1}{}{abc}{}", {"ResponseLineContainsCrap abc 3"}, {}},
    {"both_kinds",
     "{1}{Hi}{}{}{}{}{}{3}{Yes}{}{1}{}{9}{}",
     {"MissingFemaleNPCLine 1", "InvalidPlayerOptionLink 3 9"},
     {"ErrorsFoundWithLinkErrors 1 1"}},
};

// The names become part of the test names, so they must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Links, DlgLinkTest, ::testing::ValuesIn(kLinks),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(DlgChecksTest, linkReportsCarryTheLineCountOfTheWholeFile) {
  DlgFixture f;
  f.Load("{1}{Hi}{Hi}{}{}{}{}\n{3}{Yes}{}{1}{}{abc}{}\n\n");
  // The file has three line breaks, and the link check runs after the last, so the report says 3
  // although record 3 stands on the second line.
  EXPECT_EQ(f.report_lines_, std::vector<int>{3});
  // Not counted: the summary finds nothing and logs "No errors." after the entry.
  EXPECT_EQ(f.folder_.Read("debuglog.log"),
            kHeader + "2026-12-16 10:30:00 (test.dlg, line 3) \r\nResponseLineContainsCrap abc 3\r\n" +
                "2026-12-16 10:30:00 (test.dlg) \r\nNo errors.\r\n\r\n");
}

TEST(DlgChecksTest, theLogCollectsEveryLoadAndTheWindowShowsItWhole) {
  DlgFixture f;
  f.Load("{}{Hi}{Hi}{}{}{}{}", "first.dlg");
  // The same fixture loads again, so the second load appends to the log the first one began.
  f.Load("{1}{Hi}{}{}{}{}{}", "second.dlg");
  const std::string& memo = f.dlg_.error_log_window().memo.text();
  EXPECT_NE(memo.find("(first.dlg, line 0) \r\nMissingLineNumber 1"), std::string::npos);
  EXPECT_NE(memo.find("(second.dlg, line 0) \r\nMissingFemaleNPCLine 1"), std::string::npos);
  EXPECT_EQ(f.dlg_.error_log_window().dialogue_path, "second.dlg");
  // Each file has one fault; a count carried over would be 2.
  EXPECT_EQ(f.dlg_.error_count(), 1);  // counts start afresh with each load
}

}  // namespace
}  // namespace quorrin
