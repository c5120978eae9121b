/*
 * Loads short dialogues and compares what the checks leave behind: the reports told to the
 * listener, debuglog.log, the message boxes and the error window's model. A load reports the
 * problems of single records while reading and checks the links once all records are known. Record
 * errors, link errors and UTF-8 lines are counted apart, and the counts decide which summary box
 * appears. Logs are compared byte for byte, so the tests need the same time stamped on each entry.
 */
#include <gtest/gtest.h>

#include "support/dialogue_fixture.h"

namespace quorrin {
namespace {

using testing::DialogueFixture;

// Heading of a new log, with 59 dashes under the title. Expected logs are this text followed by
// their entries.
const std::string kHeader =
    "MorDLGLib event log - Started on 2026-12-16 10:30:00\r\n" + std::string(59, '-') + "\r\n\r\n";

// A link of 0 or a negative one needs no target: options 2 and 3 link to 0 and -12, no such lines
// exist, and nothing is reported.
TEST(DialogueChecksTest, aCleanFileLogsNoErrorsAndShowsNothing) {
  DialogueFixture f;
  f.Load("{1}{Hi}{Hi}{}{}{}{}\n{2}{Bye}{}{1}{}{0}{}\n{3}{Back}{}{1}{}{-12}{}\n");
  EXPECT_TRUE(f.ui_.messages().empty());
  EXPECT_EQ(f.folder_.Read("debuglog.log"),
            kHeader + "2026-12-16 10:30:00 (test.dlg) \r\nNo errors.\r\n\r\n");
  EXPECT_EQ(f.dialogue_library_.error_log_model().show.count(), 0);
}

TEST(DialogueChecksTest, aRecordProblemIsLoggedSummarisedAndShownInTheErrorWindow) {
  DialogueFixture f;
  f.Load("{}{Hi}{Hi}{}{}{}{}");
  const std::string log = kHeader + "2026-12-16 10:30:00 (test.dlg, line 0) \r\nMissingLineNumber 1\r\n";
  EXPECT_EQ(f.folder_.Read("debuglog.log"), log);
  ASSERT_EQ(f.ui_.events().size(), 1u);
  EXPECT_EQ(f.ui_.events()[0].kind, MessageKind::kWarning);
  EXPECT_EQ(f.ui_.events()[0].text, "ErrorsFound 1 test.dlg " + (f.folder_.path() / "debuglog.log").string());
  DialogueErrorLogModel& window = f.dialogue_library_.error_log_model();
  EXPECT_EQ(window.memo.text(), log);
  EXPECT_EQ(window.dialogue_path, "test.dlg");
  EXPECT_EQ(window.show.count(), 1);
}

struct LinkCase {
  const char* name;
  const char* file;
  std::vector<std::string> reports;
  std::vector<std::string> messages;
};

class DialogueLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DialogueLinkTest, linksAreCheckedAfterReading) {
  const LinkCase& c = GetParam();
  DialogueFixture f;
  f.Load(c.file);
  EXPECT_EQ(f.reports_, c.reports);
  std::vector<std::string> messages = f.ui_.messages();
  // The summary goes on with the log's path, which belongs to the fixture's own folder, so only
  // the part before the file name is compared.
  for (auto& message : messages) message = message.substr(0, message.find(" test.dlg"));
  EXPECT_EQ(messages, c.messages);
}

// A positive link must hit an NPC line: 12 hits nothing and 4 hits a player option, and both count
// as link errors. The link abc is reported but raises no box, because it is not counted. In the
// last case a record error and a link error share one box that gives both counts.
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

INSTANTIATE_TEST_SUITE_P(Links, DialogueLinkTest, ::testing::ValuesIn(kLinks),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(DialogueChecksTest, linkReportsCarryTheLineCountOfTheWholeFile) {
  DialogueFixture f;
  f.Load("{1}{Hi}{Hi}{}{}{}{}\n{3}{Yes}{}{1}{}{abc}{}\n\n");
  // The option stands after one line feed, but links are checked after reading, when all three
  // have been counted.
  EXPECT_EQ(f.report_lines_, std::vector<int>{3});
  // Not counted: the summary finds nothing and logs "No errors." after the entry.
  EXPECT_EQ(f.folder_.Read("debuglog.log"),
            kHeader + "2026-12-16 10:30:00 (test.dlg, line 3) \r\nResponseLineContainsCrap abc 3\r\n" +
                "2026-12-16 10:30:00 (test.dlg) \r\nNo errors.\r\n\r\n");
}

TEST(DialogueChecksTest, theLogCollectsEveryLoadAndTheWindowShowsItWhole) {
  DialogueFixture f;
  f.Load("{}{Hi}{Hi}{}{}{}{}", "first.dlg");
  f.Load("{1}{Hi}{}{}{}{}{}", "second.dlg");
  const std::string& memo = f.dialogue_library_.error_log_model().memo.text();
  EXPECT_NE(memo.find("(first.dlg, line 0) \r\nMissingLineNumber 1"), std::string::npos);
  EXPECT_NE(memo.find("(second.dlg, line 0) \r\nMissingFemaleNPCLine 1"), std::string::npos);
  EXPECT_EQ(f.dialogue_library_.error_log_model().dialogue_path, "second.dlg");
  EXPECT_EQ(f.dialogue_library_.error_count(), 1);  // counts start afresh with each load
}

std::string Utf8Warning(int line) {
  return "line " + std::to_string(line) + " holds UTF-8 text; the game reads Windows-1252";
}

// A dialogue saved as UTF-8 by a modern editor: "é" and "—" take two and
// three bytes, which the game shows as "Ã©" and "â€”". Line 3 is Windows-1252
// and passes; the last line has no line feed.
TEST(DialogueChecksTest, linesHoldingUtf8TextAreWarnedAboutWithoutFailingTheLoad) {
  DialogueFixture f;
  EXPECT_TRUE(
      f.Load("{1}{Hi}{Hi}{}{}{}{}\n"
             "{2}{Caf\xC3\xA9?}{Caf\xC3\xA9?}{}{}{}{}\n"
             "{3}{Caf\xE9!}{Caf\xE9!}{}{}{}{}\n"
             "{4}{Wait\xE2\x80\x94}{Wait}{}{}{}{}"));
  EXPECT_EQ(f.reports_, (std::vector<std::string>{Utf8Warning(2), Utf8Warning(4)}));
  EXPECT_EQ(f.report_lines_, (std::vector<int>{2, 4}));
  EXPECT_EQ(f.dialogue_library_.record_count(), 4);
  EXPECT_EQ(f.dialogue_library_.error_count(), 0);
  EXPECT_EQ(f.dialogue_library_.link_error_count(), 0);
  EXPECT_EQ(f.dialogue_library_.utf8_line_count(), 2);

  // UTF-8 lines are not errors, so the log still closes with "No errors.", yet the box and the
  // window appear.
  const std::string log = kHeader + "2026-12-16 10:30:00 (test.dlg, line 2) \r\n" + Utf8Warning(2) + "\r\n" +
                          "2026-12-16 10:30:00 (test.dlg, line 4) \r\n" + Utf8Warning(4) + "\r\n" +
                          "2026-12-16 10:30:00 (test.dlg) \r\nNo errors.\r\n\r\n";
  EXPECT_EQ(f.folder_.Read("debuglog.log"), log);
  ASSERT_EQ(f.ui_.events().size(), 1u);
  EXPECT_EQ(f.ui_.events()[0].kind, MessageKind::kWarning);
  EXPECT_EQ(f.ui_.events()[0].text,
            "2 line(s) of test.dlg hold UTF-8 text; the game reads Windows-1252.\n"
            "The event log " +
                (f.folder_.path() / "debuglog.log").string() + " lists them.");
  EXPECT_EQ(f.dialogue_library_.error_log_model().memo.text(), log);
  EXPECT_EQ(f.dialogue_library_.error_log_model().show.count(), 1);
}

TEST(DialogueChecksTest, utf8WarningsSitBesideErrorsAndListAHundredLinesAtMost) {
  DialogueFixture f;
  std::string file = "{}{Hi}{Hi}{}{}{}{}\n";
  for (int n = 2; n <= 106; ++n) file += "{" + std::to_string(n) + "}{\xC3\xA9}{\xC3\xA9}{}{}{}{}\n";
  f.Load(file);
  ASSERT_EQ(f.reports_.size(), 1u + 100u + 1u);
  EXPECT_EQ(f.reports_[0], "MissingLineNumber 1");
  EXPECT_EQ(f.reports_[1], Utf8Warning(2));
  EXPECT_EQ(f.reports_[100], Utf8Warning(101));
  EXPECT_EQ(f.reports_[101], "5 more lines hold UTF-8 text; they are not listed");
  EXPECT_EQ(f.dialogue_library_.error_count(), 1);
  EXPECT_EQ(f.dialogue_library_.utf8_line_count(), 105);
  // The summary is the errors' one; the window lists the warnings with them.
  EXPECT_EQ(f.ui_.messages(), std::vector<std::string>{"ErrorsFound 1 test.dlg " +
                                                       (f.folder_.path() / "debuglog.log").string()});
}

}  // namespace
}  // namespace quorrin
