// The language server's parts in process: the framing, positions in a
// document, where diagnostics land, and the debounce of diagnostics, whose
// clock the test holds.

#include "lsp/language_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "archive/dat_library.h"
#include "archive/dat_writer.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "lsp/completion.h"
#include "lsp/hover.h"
#include "lsp/line_references.h"
#include "lsp/outline.h"
#include "lsp/dialogue_document.h"
#include "lsp/message_framing.h"
#include "platform/scripted_ui.h"
#include "support/dialogue_fixture.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// ---------------------------------------------------------------------------
// Framing

struct FrameCase {
  const char* name;
  std::string input;
  std::vector<std::pair<FrameStatus, std::string>> frames;  // then the end
};

// A header part that cannot be used gives one kMalformed, with the reason in place of the body,
// and reading goes on behind its blank line. Input that ends within a header part or a body gives
// no frame, just the end.
TEST(MessageFraming, readsFramesAndSkipsWhatItCannotRead) {
  // In the case with 1e3 the message has two blanks before the value, because the value is shown
  // with the blank that follows the colon. The value 999999999999 consists of digits and fails on
  // its size instead.
  const std::vector<FrameCase> cases = {
      {"two frames back to back",
       "Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]",
       {{FrameStatus::kMessage, "{}"}, {FrameStatus::kMessage, "[1]"}}},
      {"other headers, any letter case, LF only",
       "Content-Type: application/vscode-jsonrpc; charset=utf-8\ncontent-length:  4 \n\nnull",
       {{FrameStatus::kMessage, "null"}}},
      {"a body holding line ends",
       "Content-Length: 5\r\n\r\n{\r\n}\n",
       {{FrameStatus::kMessage, "{\r\n}\n"}}},
      {"no length, then a good frame",
       "Content-Type: x\r\n\r\nContent-Length: 2\r\n\r\n{}",
       {{FrameStatus::kMalformed, "a header part without Content-Length"}, {FrameStatus::kMessage, "{}"}}},
      {"a length that is no number",
       "Content-Length: 1e3\r\n\r\n",
       {{FrameStatus::kMalformed, "Content-Length is not a number:  1e3"}}},
      {"a length beyond the limit",
       "Content-Length: 999999999999\r\n\r\n",
       {{FrameStatus::kMalformed, "Content-Length is too large"}}},
      {"a body cut short", "Content-Length: 10\r\n\r\n{}", {}},
      {"a header part cut short", "Content-Length: 10\r\n", {}},
      {"nothing", "", {}},
  };
  for (const FrameCase& c : cases) {
    std::istringstream in(c.input);
    std::vector<std::pair<FrameStatus, std::string>> read;
    std::string body;
    // The same string receives the body of a good frame and the reason for a bad one, so it is
    // stored together with its status. The closing kEnd ends the loop and is not recorded.
    for (FrameStatus status; (status = ReadFrame(in, body)) != FrameStatus::kEnd;)
      read.emplace_back(status, body);
    EXPECT_EQ(read, c.frames) << c.name;
  }
}

TEST(MessageFraming, framesABodyWithItsLengthInBytes) {
  // The accented letter takes two bytes in UTF-8, so with the two quotes the length is 4, although
  // there are 3 characters.
  EXPECT_EQ(Frame("\"\xC3\xA9\""), "Content-Length: 4\r\n\r\n\"\xC3\xA9\"");
}

// ---------------------------------------------------------------------------
// Positions

TEST(DocumentText, countsColumnsInUtf16UnitsOverCp1252Bytes) {
  // "é" is one byte in cp1252 and one unit; the emoji is one byte ('?') and two units.
  const DocumentText text("ab\r\n\xC3\xA9x\xF0\x9F\x98\x80y\nlast");
  EXPECT_EQ(text.bytes(), "ab\r\n\xE9x?y\nlast");
  EXPECT_EQ(text.line_count(), 3);
  struct Case {
    std::size_t offset;
    TextPosition position;
  };
  for (const Case& c : std::vector<Case>{{0, {0, 0}},
                                         {2, {0, 2}},
                                         {4, {1, 0}},
                                         {5, {1, 1}},
                                         {6, {1, 2}},
                                         {7, {1, 4}},
                                         {9, {2, 0}},
                                         {13, {2, 4}},
                                         {99, {2, 4}}}) {
    EXPECT_EQ(text.PositionOf(c.offset), c.position) << c.offset;
    // The text has 13 bytes. Offset 99 is drawn back to the end, {2, 4}, and that position leads
    // to 13 and not back to 99, so the return trip is checked for offsets inside the text.
    if (c.offset <= text.bytes().size()) {
      EXPECT_EQ(text.OffsetOf(c.position), c.offset) << c.offset;
    }
  }
  // Past a line's end, and past the last line, a position stays in the text.
  EXPECT_EQ(text.OffsetOf({0, 40}), 2u);
  EXPECT_EQ(text.OffsetOf({7, 0}), text.bytes().size());
  EXPECT_EQ(text.LineSpan(0).end, 2u) << "the CR is not part of the line";
}

TEST(FileOfUri, takesLocalFilesAndDecodesThem) {
  // The percent sign itself has to be escaped as %25, or decoding the URI would take it for the
  // start of an escape.
  EXPECT_EQ(UriOfFile("/home/ann/dlg files/50% done.dlg"), "file:///home/ann/dlg%20files/50%25%20done.dlg");
  EXPECT_EQ(UriOfFile("c:/games/x.dlg"), "file:///c:/games/x.dlg");
  EXPECT_EQ(FileOfUri("file:///home/a/b%20c.dlg"), std::filesystem::path("/home/a/b c.dlg"));
  EXPECT_EQ(FileOfUri("file://localhost/x/y.dlg"), std::filesystem::path("/x/y.dlg"));
  // The slash in front of a drive letter belongs to the URI and not to the path, and the colon may
  // arrive escaped as %3A. A URI with another scheme, such as an unsaved document's, gives an
  // empty path.
  EXPECT_EQ(FileOfUri("file:///c%3A/games/x.dlg"), std::filesystem::path("c:/games/x.dlg"));
  EXPECT_EQ(FileOfUri("untitled:Untitled-1"), std::filesystem::path());
}

// ---------------------------------------------------------------------------
// Diagnostics: the reader's reports with the test texts of DialogueFixture

class DocumentDiagnostics : public ::testing::Test {
 protected:
  DocumentDiagnostics() {
    // The program texts are written before the analyzer is made, so that it finds them in its
    // program folder.
    folder_.Write("program/messages.scp", testing::kTestMessages);
    analyzer_ = std::make_unique<DialogueAnalyzer>(AnalyzerSettings{folder_.path() / "program", "/nowhere"});
  }

  // Each diagnostic as "line:from-line:to severity message", from 0, columns in bytes.
  std::vector<std::string> Diagnose(const std::string& dialogue) {
    const DocumentText text(dialogue);
    // The dialogue is passed as text and no file of this name is written; the path tells the
    // analyzer where to look for what belongs to the dialogue. There is no script beside it, which
    // the cases about returning into the script rely on.
    const DocumentAnalysis analysis = analyzer_->Analyze(folder_.path() / "dlg" / "test.dlg", text);
    std::vector<std::string> shown;
    for (const DocumentDiagnostic& d : analysis.diagnostics) {
      // PositionOf counts UTF-16 units. The dialogues compared through this helper are plain
      // ASCII, where such a unit and a byte are the same.
      const TextPosition from = text.PositionOf(d.span.begin);
      const TextPosition to = text.PositionOf(d.span.end);
      shown.push_back(std::to_string(from.line) + ":" + std::to_string(from.character) + "-" +
                      std::to_string(to.line) + ":" + std::to_string(to.character) +
                      (d.severity == DiagnosticSeverity::kError ? " error " : " warning ") + d.message);
    }
    return shown;
  }

  testing::TempFolder folder_;
  std::unique_ptr<DialogueAnalyzer> analyzer_;
};

TEST_F(DocumentDiagnostics, markTheFieldEachReportIsAbout) {
  // Checked first, because a problem with the program texts would be put in front of the
  // diagnostics of each dialogue below.
  EXPECT_EQ(analyzer_->setup_problem(), "");
  struct Case {
    std::string dialogue;
    std::vector<std::string> diagnostics;
  };
  const std::string kNeverReached =
      " is never reached: no option links to it and the script does not open the dialogue there.";
  const std::vector<Case> cases = {
      {"{1}{Hi}{Hi}{}{}{}{}\n{2}{Yes}{x}{0}{}{1}{}\n",
       {"1:9-1:10 error InvalidGenderField x 2", "1:12-1:13 error InvalidMinimumIQ 2"}},
      // An empty field is marked with its braces.
      {"{1}{Hi}{}{}{}{}{}\n", {"0:7-0:9 error MissingFemaleNPCLine 1"}},
      {"{1}{Hi}{Hi}{}{}{}{}\n{}{Go}{}{1}{}{1}{}\n{abc}{On}{}{1}{}{1}{}\n",
       {"1:0-1:2 error MissingLineNumber 2", "2:1-2:4 error InvalidLineNumber abc 3"}},
      {"{1}{" + std::string(21, 'x') + "}{Hi}{}{}{}{}\n{2}{" + std::string(11, 'y') + "}{}{1}{}{1}{}\n",
       {"0:4-0:25 error MaleNPCOptionTooLong 1 20 21", "1:4-1:15 error PlayerOptionTooLong 2 11 10"}},
      {"{1}{Hi}{Hi}{}{}{}{}\n{2}{Go}{}{1}{}{7}{}\n{3}{On}{}{1}{}{2}{}\n{4}{Oh}{}{1}{}{x y}{}\n",
       {"1:15-1:16 error InvalidPlayerOptionLink 2 7", "2:15-2:16 error LinkRefersToPlayerOption 3 2",
        "3:15-3:18 error ResponseLineContainsCrap x y 4"}},
      // A record over four lines with a comment inside: the field is marked
      // where it stands, not on the line the reader counts for the record.
      {"{1}{Hi}{Hi}{}{}{}{}\n{2}{Go}\n{} / {99} is a comment\n{1}{}{7}\n{}\n",
       {"3:6-3:7 error InvalidPlayerOptionLink 2 7"}},
      // The reader's box for a record with a field too many, over the record.
      {"{3}{Hi}  {Hi}{}{}{}{}\n", {"0:0-0:21 error Warning! Parameter count invalid here: 8 params found."}},
      // The lint's findings are warnings on the field that shows them.
      {"{1}{Hi}{Hi}{}{}{}{}\n{2}{Bye}{}{1}{}{0}{}\n{5}{Lost}{Lost}{}{}{}{}\n",
       {"1:16-1:17 warning Player option 2 ends the dialogue, and NPC line 1 has no other way on.",
        "2:1-2:2 warning NPC line 5" + kNeverReached}},
      {"{1}{Hi}{Hi}{}{}{}{}\n{2}{Bye}{}{1}{}{-3}{}\n",
       {"1:16-1:18 warning Player option 2 returns to script line 3, but the dialogue has no script: the "
        "dialogue just stops."}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Diagnose(c.dialogue), c.diagnostics) << c.dialogue;
  }
}

TEST_F(DocumentDiagnostics, aTextThatIsNoDialogueGivesNoRecordsAndEndsNothing) {
  // Stray and unclosed braces, a text of nothing but opening braces, and a record with far more
  // fields than the seven of a normal one. The explicit length 13 covers the whole literal.
  for (const std::string& text : {std::string(), std::string("}}}{{{/{\n{1}{", 13), std::string(5000, '{'),
                                  std::string("{1}{2}{3}{4}{5}{6}{7}{8}{9}{10}{11}{12}{13}{14}")}) {
    const DocumentText document(text);
    // What is asserted is that the analysis returns without throwing; its records and diagnostics
    // are not looked at.
    EXPECT_NO_THROW(analyzer_->Analyze(folder_.path() / "x.dlg", document)) << text;
  }
}

// A game folder with the script of 01234Ern.dlg compiled from `script` in
// game/scr, an empty game/dlg, and a speech archive holding the one
// `sample`, whose directory cache is in the program folder.
void WriteScriptAndSpeech(const testing::TempFolder& folder, const std::string& script, const std::string& sample) {
  std::filesystem::create_directories(folder.path() / "game" / "scr");
  std::filesystem::create_directories(folder.path() / "game" / "dlg");
  // The script's name has to match the dialogue's, 01234Ern, since the analyzer is given nothing
  // but the dialogue's path.
  WriteGameScriptFile(folder.path() / "game" / "scr" / "01234Ern.scr", CompileGameScriptSource(script));
  const auto archive = folder.path() / "morvane.dat";
  DatWriter writer(archive);
  writer.Add(sample, "mp3", false);
  // The archive has to be finished before its directory is read back below.
  writer.Finish();
  ScriptedUi ui;
  FixedClock clock{LocalTime{2026, 12, 17, 4, 0, 0}};
  Env env(ui, clock, folder.path());
  DatLibrary dat(env);
  DatArchive header;
  // The directory is read from the finished archive and then stored in the program folder, where
  // the analyzer looks for it. The sample's content is the short text "mp3"; its name in the
  // directory is what counts.
  dat.ReadDirectory(header, archive.string());
  DatWriteCache(header, folder.path() / "program" / "morvane.inf");
}

// A dialogue with its script in "..\scr\" and the speech archive's
// directory in the program folder, as the programs find them.
TEST(DialogueAnalyzer, findsTheScriptAndTheSpeechArchiveAsTheProgramsDo) {
  testing::TempFolder folder;
  folder.Write("program/messages.scp", testing::kTestMessages);
  // Script line 0 opens the dialogue at line 1; there are two script lines.
  WriteScriptAndSpeech(folder, "line then 4 n1\nline then 1\n", "sound\\speech\\01234\\v1_m.mp3");

  DialogueAnalyzer analyzer(AnalyzerSettings{folder.path() / "program", "/nowhere"});
  const DocumentText text("{1}{Hi}{Hi}{}{5}{}{}\n{2}{Go}{}{1}{}{-7}{}\n{3}{Hm}{}{1}{}{-1}{}\n");
  const auto analysis = analyzer.Analyze(folder.path() / "game" / "dlg" / "01234Ern.dlg", text);
  std::vector<std::string> shown;
  for (const DocumentDiagnostic& d : analysis.diagnostics) {
    shown.push_back(std::to_string(text.PositionOf(d.span.begin).line) + ":" +
                    std::to_string(text.PositionOf(d.span.begin).character) + " " + d.message);
  }
  EXPECT_EQ(shown,
            (std::vector<std::string>{
                "1:15 Player option 2 returns to script line 7, which the script does not have (it has 2 "
                "lines): the dialogue just stops.",
                "0:14 NPC line 1 is voiced (speech 5), but the speech archive has no "
                "sound\\speech\\01234\\v5_m.mp3."}));
  for (const DocumentDiagnostic& d : analysis.diagnostics)
    EXPECT_EQ(d.severity, DiagnosticSeverity::kWarning);
}

TEST(DialogueAnalyzer, saysWhenTheProgramTextsCannotBeRead) {
  testing::TempFolder folder;
  // The name is declared as an int but given a string, which makes the file unreadable as program
  // texts.
  folder.Write("program/messages.scp", "int NPC_LINE_MAX_LENGTH = \"many\";\n");
  DialogueAnalyzer analyzer(AnalyzerSettings{folder.path() / "program", "/nowhere"});
  EXPECT_THAT(analyzer.setup_problem(), HasSubstr("messages.scp"));
  const DocumentText text("{1}{Hi}{Hi}{}{}{}{}\n");
  const auto analysis = analyzer.Analyze(folder.path() / "x.dlg", text);
  // A fatal assertion, because front() on an empty list is undefined behavior.
  ASSERT_FALSE(analysis.diagnostics.empty());
  EXPECT_EQ(analysis.diagnostics.front().message, analyzer.setup_problem());
  // The dialogue is still split into records, so features that need no program texts can go on
  // working.
  EXPECT_EQ(analysis.records.size(), 1u);
}

// ---------------------------------------------------------------------------
// Hover and definition over the items of a dialogue

TEST(DialogueAnswers, sayWhatTheItemUnderTheCursorMeansWithItsSubjectsName) {
  testing::TempFolder folder;
  folder.Write("program/messages.scp", testing::kTestMessages);
  // Flags 1 and 12 get names and flag 7 gets none, so both forms of the answer occur: with the
  // name in brackets and with the bare number.
  folder.Write("game/semes/globalflags.mes",
               "{1}{The ferry runs}\r\n{12}{Thornwick Lock: the gate is open}\r\n");
  folder.Write("game/semes/globalvars.mes", "{14}{Thornwick Lock: coppers paid in tolls}\r\n");
  folder.Write("game/mes/gamequestlog.mes", "{9}{The Sunken Barge}\r\n");
  // Rumor n has the entries from n * 20 on.
  folder.Write("game/mes/game_rd_npc_m2m.mes", "{60}{Corvin pays in clipped coin.}\r\n");
  std::filesystem::create_directories(folder.path() / "game" / "dlg");
  DialogueAnalyzer analyzer(AnalyzerSettings{folder.path() / "program", "/nowhere"});
  // The same code means different things by its field. "gv 14 -5" stands among the conditions and
  // compares, "gv 14 20" stands among the actions and sets. The link to 3 and the action "fl 3"
  // lead to the same NPC line.
  const std::string dialogue =
      "{1}{Hi}{Hi}{}{}{}{gf 1 1, fl 3}\n"
      "{2}{Ask}{}{1}{gf12 0, gv 14 -5, qa 9 2, ru -3, gf 7 1, xy 1}{3}{gv 14 20, re -2}\n"
      "{3}{Bye}{Bye}{}{}{}{}\n"
      "{4}{Back}{}{1}{}{-2}{}\n";
  const DocumentText text(dialogue);
  const auto analysis = analyzer.Analyze(folder.path() / "game" / "dlg" / "x.dlg", text);
  // The names come from the game folders around the dialogue's path. The sources keep a pointer to
  // this object, so it has to live as long as they are used.
  const SubjectNames names(DialogueFiles::Beside(folder.path() / "game" / "dlg" / "x.dlg"));
  HoverSources sources;
  sources.names = &names;

  struct Case {
    const char* at;  // the text the cursor stands on, first found
    const char* hover;
    const char* covers;  // what the answer's span covers
  };
  // The answer shows the code in a tidy form while its span covers what was written: "gf12 0" is
  // explained as "gf 12 0". A needle such as "{3}{gv" includes its neighbor, because "{3}" alone
  // would also fit the number of record 3.
  const std::vector<Case> cases = {
      {"gf 1 1", "gf 1 1: set Global Flag 1 (The ferry runs) to 1", "gf 1 1"},
      {"fl 3", "fl 3: present line 3 without options\nLine 3: Bye", "fl 3"},
      // Written without its blank, and one whose number begins like another's.
      {"gf12 0", "gf 12 0: Global Flag 12 (Thornwick Lock: the gate is open) equals 0", "gf12 0"},
      {"gv 14 -5", "gv 14 -5: Global Variable 14 (Thornwick Lock: coppers paid in tolls) equals -5",
       "gv 14 -5"},
      {"qa 9 2", "qa 9 2: Quest 9 (The Sunken Barge) above 2", "qa 9 2"},
      {"ru -3", "ru -3: Rumor 3 (Corvin pays in clipped coin.) is not known", "ru -3"},
      {"gf 7 1", "gf 7 1: Global Flag 7 equals 1", "gf 7 1"},
      {"xy 1", "xy 1: 'xy' is not a condition code: not checked", "xy 1"},
      {"gv 14 20", "gv 14 20: set Global Variable 14 (Thornwick Lock: coppers paid in tolls) to 20",
       "gv 14 20"},
      {"re -2", "re -2: NPC reaction -2", "re -2"},
      {"{3}{gv", "Line 3: Bye", "3"},
      {"{-2}", "-2: back into the NPC's game script at script line 2", "-2"},
  };
  for (const Case& c : cases) {
    const std::size_t at = dialogue.find(c.at);
    ASSERT_NE(at, std::string::npos) << c.at;
    // The cursor stands inside the text named, past an opening brace.
    const std::size_t offset = at + (c.at[0] == '{' ? 1 : 0) + 1;
    const auto answer = HoverAt(analysis, offset, sources);
    ASSERT_TRUE(answer) << c.at;
    EXPECT_EQ(answer->text, c.hover);
    EXPECT_EQ(dialogue.substr(answer->span.begin, answer->span.end - answer->span.begin), c.covers) << c.at;
  }
  EXPECT_FALSE(HoverAt(analysis, dialogue.find("Ask"), sources)) << "a text is not explained";

  // Definitions: the link and the fl lead to line 3; a return into the
  // script and a condition lead nowhere.
  EXPECT_EQ(DefinitionAt(analysis, dialogue.find("{3}{gv") + 1)->record, 2);
  EXPECT_EQ(DefinitionAt(analysis, dialogue.find("fl 3") + 3)->record, 2);
  EXPECT_FALSE(DefinitionAt(analysis, dialogue.find("{-2}") + 1)) << "the dialogue has no script";
  EXPECT_FALSE(DefinitionAt(analysis, dialogue.find("gf12")));
}

// A dialogue with its script and its speech, where line numbers are named
// by links, "fl N", a generic line's code 9 parameter and script lines.
class LineNumbersWithScript : public ::testing::Test {
 protected:
  LineNumbersWithScript() {
    // The extra count gives the smart list of E: two lines and leaves the dumb list undefined, so
    // one hover can show both outcomes.
    folder_.Write("program/messages.scp", std::string(testing::kTestMessages) + "int E_smart_cnt = 2;\n");
    // Script line 0 opens the dialogue at line 1, line 1 shows line 30 and
    // goes on, line 2 ends the run.
    WriteScriptAndSpeech(folder_, "line then 4 n1\nline then 23 n30\nline then 1\n",
                         "sound\\speech\\01234\\v5_m.mp3");
    analyzer_ = std::make_unique<DialogueAnalyzer>(AnalyzerSettings{folder_.path() / "program", "/nowhere"});
    // Uses text_, which is ready by now because the members are initialized before the
    // constructor's body runs.
    analysis_ = analyzer_->Analyze(folder_.path() / "game" / "dlg" / "01234Ern.dlg", text_);
  }

  // Finds the first place where the needle occurs, so a needle carries enough of its surroundings
  // to be unique, and the second argument steps from its start to the wanted character. A fatal
  // assertion cannot be used in a function that returns a value, so a wrong needle is reported and
  // the test runs on.
  std::size_t At(const std::string& needle, std::size_t past = 0) const {
    const std::size_t at = kDialogue.find(needle);
    EXPECT_NE(at, std::string::npos) << needle;
    return at + past;
  }
  std::string Covered(TextSpan span) const { return kDialogue.substr(span.begin, span.end - span.begin); }

  // Declared before text_, which is built from it: members are initialized in the order of their
  // declaration.
  const std::string kDialogue =
      "{1}{Hi}{Hi}{}{5}{}{fl 30}\n"
      "{2}{Go}{}{5}{}{ 20 }{}\n"
      "{3}{Back}{}{-4}{}{-2}{}\n"
      "{4}{E:}{}{1, 2}{}{20}{fl 30,fl  20}\n"
      "// the generic line hands over to 30\n"
      "{20}{G: Hm, 4 1, 9 fl 30}{G:}{}{}{}{}\n"
      "{30}{Later.}{Later.}{}{7}{}{}\n"
      "{31}{Go on}{}{zz}{gf 1 1}{30}{}\n";
  testing::TempFolder folder_;
  std::unique_ptr<DialogueAnalyzer> analyzer_;
  DocumentText text_{kDialogue};
  DocumentAnalysis analysis_;
};

TEST_F(LineNumbersWithScript, areFoundWhereverTheDialogueAndItsScriptNameThem) {
  // References come in the order of the records and, within a record, of the text: option 4 gives
  // its link and then its two "fl". The spans hold the digits alone, without the blanks of "{ 20
  // }". The return -2, the pair "1, 2" and the comment that mentions 30 name no line.
  std::vector<std::string> found;
  for (const LineReference& reference : LineReferences(analysis_)) {
    const char* kind = reference.kind == LineReference::Kind::kLink    ? "link"
                       : reference.kind == LineReference::Kind::kFlash ? "fl"
                                                                       : "code 9";
    found.push_back(std::string(kind) + " in " + std::to_string(analysis_.records[reference.record].record.number) +
                    " to " + std::to_string(reference.target) + " at '" + Covered(reference.span) + "'");
  }
  EXPECT_THAT(found, ElementsAre("fl in 1 to 30 at '30'", "link in 2 to 20 at '20'", "link in 4 to 20 at '20'",
                                 "fl in 4 to 30 at '30'", "fl in 4 to 20 at '20'", "code 9 in 20 to 30 at '30'",
                                 "link in 31 to 30 at '30'"));
  ASSERT_EQ(analysis_.script_openings.size(), 2u);
  EXPECT_EQ(analysis_.script_openings[0].script_line, 0);
  EXPECT_EQ(analysis_.script_openings[0].line, 1);
  EXPECT_FALSE(analysis_.script_openings[0].flash);
  EXPECT_EQ(analysis_.script_openings[1].line, 30);
  EXPECT_TRUE(analysis_.script_openings[1].flash);

  // A line's own number and each reference are the same line number.
  const auto own = LineNumberAt(analysis_, At("{30}", 2));
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->own_number);
  EXPECT_EQ(own->number, 30);
  const auto handed = LineNumberAt(analysis_, At("fl 30}{G:", 4));
  ASSERT_TRUE(handed);
  EXPECT_FALSE(handed->own_number);
  EXPECT_EQ(handed->number, 30);
  // The number after code 4 happens to be that of an existing line, 1, and still refers to
  // nothing.
  EXPECT_FALSE(LineNumberAt(analysis_, At("4 1,", 2))) << "only code 9 hands over";
  EXPECT_FALSE(LineNumberAt(analysis_, At("Later")));
  const std::vector<TextSpan> numbers = OwnNumbersOf(analysis_, 20);
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(Covered(numbers[0]), "20");

  // Definitions: the hand-off and a link lead to their line, a return into
  // the script to its script line.
  EXPECT_EQ(DefinitionAt(analysis_, At("9 fl 30", 6))->record, 5);
  EXPECT_EQ(DefinitionAt(analysis_, At("{ 20 }", 2))->record, 4);
  const auto back = DefinitionAt(analysis_, At("{-2}", 2));
  ASSERT_TRUE(back);
  // An index of -1 marks a target outside the dialogue; the script line is then the one to use.
  EXPECT_EQ(back->record, -1);
  EXPECT_EQ(back->script_line, 2);
}

TEST_F(LineNumbersWithScript, sayWhatTheFieldsOfARecordMean) {
  HoverSources sources;
  sources.program_texts = &analyzer_->program_texts();
  // Returns null when the archive cannot be read and leaves the reason in the string passed in,
  // which the hover shows later.
  sources.speech_archive = analyzer_->SpeechArchive(sources.speech_unavailable);
  ASSERT_NE(sources.speech_archive, nullptr) << sources.speech_unavailable;
  struct Case {
    std::size_t at;
    std::string hover;
  };
  const std::vector<Case> cases = {
      {At("{30}", 1),
       "Line 30 (an NPC line)\nLinked to by options 31\nShown without options by fl in lines 1, 4\n"
       "Handed over to by the generic parameters of lines 20\nOpened by the script at script lines 1 (shown "
       "without options)"},
      {At("{3}", 1), "Line 3 (a player option): nothing in the dialogue or its script leads here"},
      {At("{5}{}{ 20", 1), "Minimum IQ 5: listed only for a character with intelligence 5 or more"},
      {At("{-4}", 1), "Minimum IQ -4: listed only for a character with intelligence 4 or less"},
      {At("{1, 2}", 1), "Minimum IQ 1, 2: it holds a comma, so the walk does not test it"},
      {At("{zz}", 1), "Minimum IQ zz: unreadable: 'zz' is not a valid integer value"},
      {At("{E:}", 1),
       "E: a generic line, drawn at random from a list of messages.scp by the player character's "
       "intelligence (smart above 4):\n  E_smart: 2 lines\n  E_dumb: missing (no E_dumb_cnt)"},
      {At("4 1,", 1), "Parameter 2: code 4 shows a test box; only code 9 hands the presentation on"},
      {At("9 fl 30", 1), "Parameter 3: code 9 hands the presentation to line 30, without its options\n"
                          "Line 30: Later."},
      {At("{5}{}{fl", 1),
       "Speech 5: samples in sound\\speech\\01234 of the speech archive\n  v5_m.mp3: in the archive\n"
       "  v5_f.mp3: not in the archive (for a female character; without it she hears v5_m.mp3)"},
      {At("{7}", 1),
       "Speech 7: samples in sound\\speech\\01234 of the speech archive\n  v7_m.mp3: not in the archive\n"
       "  v7_f.mp3: not in the archive (for a female character; without it she hears v7_m.mp3)"},
  };
  for (const Case& c : cases) {
    const auto answer = HoverAt(analysis_, c.at, sources);
    ASSERT_TRUE(answer) << c.hover;
    EXPECT_EQ(answer->text, c.hover);
  }
  // A generic NPC line names the lists of G: (none in these texts).
  const auto generic = HoverAt(analysis_, At("{G:}", 1), sources);
  ASSERT_TRUE(generic);
  EXPECT_THAT(generic->text, HasSubstr("G_default_notmet_f: missing"));
  // Without the archive the samples are not checked, and the hover says why.
  sources.speech_archive = nullptr;
  sources.speech_unavailable = "the cache is gone";
  EXPECT_THAT(HoverAt(analysis_, At("{7}", 1), sources)->text,
              HasSubstr("v7_m.mp3: not checked\n  v7_f.mp3: not checked (for a female character; without it she "
                        "hears v7_m.mp3)\nThe speech archive cannot be read: the cache is gone"));
}

TEST_F(LineNumbersWithScript, offerCodesAndLinesWhereTheyMayBeTyped) {
  // Puts the text that would be replaced first, in square brackets, and the offered labels after
  // it. An empty list therefore means that there was no answer at all, while "[]" means an answer
  // that inserts without replacing anything.
  auto labels = [&](std::size_t at) {
    std::vector<std::string> shown;
    const auto answer = CompletionAt(analysis_, text_, at);
    if (!answer) return shown;
    shown.push_back("[" + Covered(answer->replace) + "]");
    for (const CompletionChoice& choice : answer->choices) shown.push_back(choice.label);
    return shown;
  };
  // In a link field: the NPC lines, the text typed so far replaced.
  EXPECT_THAT(labels(At("{ 20 }", 3)), ElementsAre("[2]", "1", "20", "30"));
  // After "fl " in an actions field too.
  EXPECT_THAT(labels(At("fl  20", 5)), ElementsAre("[2]", "1", "20", "30"));
  // An actions field offers the action codes; past a code's blank nothing.
  const std::vector<std::string> actions = labels(At("{fl 30,", 1));
  ASSERT_FALSE(actions.empty());
  EXPECT_EQ(actions.front(), "[]");
  EXPECT_THAT(actions, ::testing::Contains("fl"));
  // "$$" is offered among the conditions further down, so its absence here shows that the two
  // kinds of field have separate lists.
  EXPECT_THAT(actions, ::testing::Not(::testing::Contains("$$")));
  // An offset of 5 skips "{-2}" and the next opening brace, which puts the cursor between the
  // braces of the empty field.
  EXPECT_THAT(labels(At("{-2}{}", 5)), ::testing::Contains("gf")) << "an empty actions field: a code";
  EXPECT_THAT(labels(At("gf 1 1", 4)), ::testing::IsEmpty()) << "past the code's blank, no list";
  EXPECT_THAT(labels(At("fl 30}\n", 4)), ElementsAre("[3]", "1", "20", "30"));
  // A text is not completed.
  EXPECT_TRUE(labels(At("Later")).empty());

  // The empty fifth field of option 4. It belongs to a player option, so it takes conditions; in
  // an NPC line the same field holds the speech number.
  const auto answer = CompletionAt(analysis_, text_, At("{}{20}", 1));
  ASSERT_TRUE(answer);
  const auto money = std::find_if(answer->choices.begin(), answer->choices.end(),
                                  [](const CompletionChoice& c) { return c.label == "$$"; });
  ASSERT_NE(money, answer->choices.end()) << "a conditions field offers the condition codes";
  EXPECT_EQ(money->detail, "$$ N, $$ -N");
  EXPECT_THAT(money->documentation, HasSubstr("For example $$ 50: "));
  EXPECT_THAT(money->documentation, HasSubstr("50"));

  // Folding: the NPC lines with options, over the lines they span.
  std::vector<std::string> folds;
  for (const FoldedLines& fold : FoldingRanges(analysis_, text_))
    folds.push_back(std::to_string(fold.first) + "-" + std::to_string(fold.last));
  EXPECT_THAT(folds, ElementsAre("0-3", "6-7"));
}

TEST_F(LineNumbersWithScript, leadIntoTheScriptWhichNoRenameMayBreak) {
  std::vector<json> sent;
  LanguageServer server([&sent](const std::string& body) { sent.push_back(json::parse(body)); });
  // Takes the last message sent as the answer and drops the rest, so it relies on the answer being
  // sent before Handle returns. All requests can use the same id because none of them overlap.
  auto request = [&](const std::string& method, json params) {
    server.Handle(json{{"jsonrpc", "2.0"}, {"id", 7}, {"method", method}, {"params", std::move(params)}}.dump(), {});
    json answer = sent.back();
    sent.clear();
    return answer;
  };
  request("initialize", {{"initializationOptions", {{"programFolder", (folder_.path() / "program").string()}}}});
  const std::string uri = UriOfFile(folder_.path() / "game" / "dlg" / "01234Ern.dlg");
  EXPECT_EQ(FileOfUri(uri), folder_.path() / "game" / "dlg" / "01234Ern.dlg");
  // A notification: it has no id and gets no answer, so it does not go through the helper above,
  // which expects one.
  server.Handle(json{{"jsonrpc", "2.0"},
                     {"method", "textDocument/didOpen"},
                     {"params", {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", kDialogue}}}}}}
                    .dump(),
                {});
  // Turns a place in the dialogue into the line and UTF-16 column that the protocol uses.
  auto at = [&](const std::string& needle, std::size_t past) {
    const TextPosition position = text_.PositionOf(At(needle, past));
    return json{{"textDocument", {{"uri", uri}}}, {"position", {{"line", position.line}, {"character", position.character}}}};
  };
  const std::string script_uri = UriOfFile(folder_.path() / "game" / "scr" / "01234Ern.scr");

  // Script line 1 shows line 30: a reference in the script, by its line.
  json references = request("textDocument/references", at("{30}", 1))["result"];
  ASSERT_EQ(references.size(), 5u) << references.dump();
  EXPECT_EQ(references.back()["uri"], script_uri);
  EXPECT_EQ(references.back()["range"]["start"], (json{{"line", 1}, {"character", 0}}));
  // A return into the script leads to its script line.
  const json back = request("textDocument/definition", at("{-2}", 2))["result"];
  EXPECT_EQ(back["uri"], script_uri);
  EXPECT_EQ(back["range"]["start"]["line"], 2);

  // The script opens the dialogue at line 1 and cannot be changed here.
  json refused = request("textDocument/rename", [&] {
    json params = at("{1}", 1);
    params["newName"] = "8";
    return params;
  }());
  EXPECT_EQ(refused["error"]["code"], -32803);
  EXPECT_THAT(refused["error"]["message"].get<std::string>(),
              HasSubstr("opened by the script 01234Ern.scr at script line 0"));
  json renamed = request("textDocument/rename", [&] {
    json params = at("{31}", 1);
    params["newName"] = "32";
    return params;
  }());
  // The single edit is the option's own number. The script does not open option 31, so nothing
  // stands in the way of the rename.
  EXPECT_EQ(renamed["result"]["changes"][uri].size(), 1u) << "nothing names option 31 but itself";
}

// ---------------------------------------------------------------------------
// The protocol in process, with the clock in the test's hand

class ServerInProcess : public ::testing::Test {
 protected:
  // The callback stores each message in sent_, which is declared before server_ and so exists
  // before the server can send anything. Initialization is done here, and its answer is dropped so
  // that a test starts with an empty list.
  ServerInProcess() : server_([this](const std::string& body) { sent_.push_back(json::parse(body)); }) {
    folder_.Write("program/messages.scp", testing::kTestMessages);
    Send({{"jsonrpc", "2.0"},
          {"id", 1},
          {"method", "initialize"},
          {"params",
           {{"initializationOptions", {{"programFolder", (folder_.path() / "program").string()}}}}}});
    sent_.clear();
  }

  // The time is an argument and not read from a clock, so a test decides when a quiet period is
  // over without waiting. Messages for which time does not matter use the default, the clock's
  // zero point.
  void Send(const json& message, LanguageServer::TimePoint at = {}) { server_.Handle(message.dump(), at); }

  // The change carries no range, which in the protocol means that the text replaces the whole
  // document.
  void Change(int version, const std::string& text, LanguageServer::TimePoint at) {
    Send(
        {{"jsonrpc", "2.0"},
         {"method", "textDocument/didChange"},
         {"params",
          {{"textDocument", {{"uri", uri_}, {"version", version}}}, {"contentChanges", {{{"text", text}}}}}}},
        at);
  }

  // The versions of the diagnostics published since the last call.
  std::vector<int> Published() {
    std::vector<int> versions;
    for (const json& message : sent_) {
      // Answers to requests have no method, hence the lookup with a default value.
      if (message.value("method", "") == "textDocument/publishDiagnostics")
        versions.push_back(message["params"]["version"].get<int>());
    }
    // Everything sent so far is dropped, answers included, so a test that still needs a message
    // has to copy it before calling this.
    sent_.clear();
    return versions;
  }

  testing::TempFolder folder_;
  std::vector<json> sent_;
  LanguageServer server_;
  std::string uri_ = "file:///nowhere/dlg/a.dlg";
};

TEST_F(ServerInProcess, publishesOnOpenAndOnceAfterABurstOfChangesHasSettled) {
  using std::chrono::milliseconds;
  const LanguageServer::TimePoint t0{};
  EXPECT_FALSE(server_.NextPublication());
  Send({{"jsonrpc", "2.0"},
        {"method", "textDocument/didOpen"},
        {"params", {{"textDocument", {{"uri", uri_}, {"version", 1}, {"text", "{1}{Hi}{}{}{}{}{}\n"}}}}}},
       t0);
  // Opening makes the document due at the same moment, without the quiet time that follows a
  // change.
  EXPECT_EQ(server_.NextPublication(), t0);
  server_.PublishDue(t0);
  EXPECT_THAT(Published(), ElementsAre(1));

  Change(2, "{1}{Hi}{Hi}{}{}{}{}\n", t0 + milliseconds(10));
  Change(3, "{1}{Hi}{Hi}{}{}{}{}\n{2}{Go}{}{1}{}{9}{}\n", t0 + milliseconds(100));
  // The later change moves the deadline: it is counted from 100 ms and not from the first change
  // at 10 ms. Nothing is sent at 200 ms and the diagnostics go out at 250 ms, so the quiet time is
  // more than 100 ms and at most 150 ms.
  EXPECT_EQ(server_.NextPublication(), t0 + milliseconds(100) + LanguageServer::kQuietTime);
  server_.PublishDue(t0 + milliseconds(200));
  EXPECT_THAT(Published(), ElementsAre()) << "the last change is 100 ms old";
  server_.PublishDue(t0 + milliseconds(250));
  // Copied first, because Published empties the list.
  const auto published = sent_;
  EXPECT_THAT(Published(), ElementsAre(3));
  ASSERT_EQ(published.size(), 1u);
  const json& diagnostics = published[0]["params"]["diagnostics"];
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0]["message"], "InvalidPlayerOptionLink 2 9");
  EXPECT_EQ(diagnostics[0]["severity"], 1);
  EXPECT_EQ(diagnostics[0]["range"], json::parse(R"({"start":{"line":1,"character":15},
                                                    "end":{"line":1,"character":16}})"));
  // Once the diagnostics are out nothing is pending, until another change arrives.
  EXPECT_FALSE(server_.NextPublication());
}

TEST_F(ServerInProcess, answersWhatItCannotReadAndGoesOn) {
  struct Case {
    std::string body;
    json id;
    int code;
  };
  // When no id can be read the answer carries null, as for the broken JSON and the array. The
  // hover without a URI fails on its parameters, while the one for a document that was never
  // opened is well formed and fails as a request. The last case is a second initialize, since the
  // fixture has already sent the first.
  const std::vector<Case> cases = {
      {"{\"jsonrpc\":\"2.0\",", nullptr, -32700},
      {"[1,2]", nullptr, -32600},
      {R"({"jsonrpc":"2.0","id":7})", 7, -32600},
      {R"({"jsonrpc":"2.0","id":"s","method":"textDocument/hover","params":{"textDocument":{}}})", "s",
       -32602},
      {R"({"jsonrpc":"2.0","id":8,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///b"},
          "position":{"line":0,"character":0}}})",
       8, -32803},
      {R"({"jsonrpc":"2.0","id":9,"method":"workspace/symbol","params":{}})", 9, -32601},
      {R"({"jsonrpc":"2.0","id":10,"method":"initialize","params":{}})", 10, -32600},
  };
  for (const Case& c : cases) {
    sent_.clear();
    server_.Handle(c.body, {});
    ASSERT_EQ(sent_.size(), 1u) << c.body;
    EXPECT_EQ(sent_[0]["id"], c.id) << c.body;
    EXPECT_EQ(sent_[0]["error"]["code"], c.code) << c.body;
  }
  // A malformed notification has no answer and changes nothing.
  sent_.clear();
  // A message without an id is a notification, and JSON-RPC allows no answer to one, not even an
  // error.
  server_.Handle(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":5}})", {});
  server_.Handle(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{}})", {});
  EXPECT_TRUE(sent_.empty());
  EXPECT_FALSE(server_.exited());
}

TEST_F(ServerInProcess, aChangeItCannotReadLeavesTheDocumentAsItWas) {
  Send({{"jsonrpc", "2.0"},
        {"method", "textDocument/didOpen"},
        {"params",
         {{"textDocument",
           {{"uri", uri_}, {"version", 1}, {"text", "{1}{Hi}{Hi}{}{}{}{}\n{2}{Go}{}{1}{}{1}{}\n"}}}}}});
  // A version that is no number, with a shorter text.
  Send({{"jsonrpc", "2.0"},
        {"method", "textDocument/didChange"},
        {"params",
         {{"textDocument", {{"uri", uri_}, {"version", "two"}}}, {"contentChanges", {{{"text", "{1}"}}}}}}});
  // Dropped so that the count below sees the hover's answer alone.
  sent_.clear();
  Send({{"jsonrpc", "2.0"},
        {"id", 3},
        {"method", "textDocument/hover"},
        {"params", {{"textDocument", {{"uri", uri_}}}, {"position", {{"line", 1}, {"character", 15}}}}}});
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0]["result"]["contents"]["value"], "Line 1: Hi");
}

TEST_F(ServerInProcess, exitsWithStatus0OnlyAfterShutdown) {
  Send({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_TRUE(sent_[0].contains("result"));
  // The answer has to contain a result even though it is null; a message with neither a result nor
  // an error would be no valid answer.
  EXPECT_TRUE(sent_[0]["result"].is_null());
  // Shutdown alone does not end the server. It is remembered, and the later exit takes its status
  // from it: 0 after a shutdown, 1 without.
  EXPECT_FALSE(server_.exited());
  Send({{"jsonrpc", "2.0"}, {"method", "exit"}});
  EXPECT_TRUE(server_.exited());
  EXPECT_EQ(server_.exit_status(), 0);

  // A fresh server, because the first one has already seen its shutdown. It is not initialized
  // either, and exit still works.
  LanguageServer other([](const std::string&) {});
  other.Handle(R"({"jsonrpc":"2.0","method":"exit"})", {});
  EXPECT_TRUE(other.exited());
  EXPECT_EQ(other.exit_status(), 1);
}

}  // namespace
}  // namespace quorrin
