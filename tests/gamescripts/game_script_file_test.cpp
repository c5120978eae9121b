/*
 * Pins down the binary layout of script files and what a load leaves behind when it fails. Bytes
 * assembles files by hand, so the reader and the writer are each checked against the layout and
 * not merely against each other. The first tests call the reader and encoder directly; the load
 * tests go through GameScriptLibrary, which starts with a known older script so that kept and
 * replaced fields can be told apart. Sizes follow from a 64-byte header and 132 bytes per line.
 */
#include "gamescripts/game_script_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "gamescripts/game_script_library.h"
#include "gamescripts/script_fixtures.h"
#include "platform/errors.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

using testing::GlobalVar;
using testing::Num;
using testing::Obj;
using testing::Statement;

// File bytes put together by hand, little-endian, to check the layout
// independently of the writer.
class Bytes {
 public:
  // Keeps the low byte of the value. The wider writers are built on this and pass the low part
  // first, which gives the little-endian order.
  Bytes& U8(unsigned value) {
    text_ += static_cast<char>(value);
    return *this;
  }
  Bytes& U16(unsigned value) { return U8(value & 0xFF).U8((value >> 8) & 0xFF); }
  Bytes& U32(std::uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
  Bytes& Raw(std::string_view raw) {
    text_ += raw;
    return *this;
  }
  // A header with the given line count; the description is NUL-padded.
  Bytes& Header(std::int32_t line_count, std::string_view description = "", std::int32_t flags = 0) {
    U32(0x80000005u).U8(1).U8(2).U8(3).U8(250);
    // The description may have at most 40 bytes: for a longer one the unsigned subtraction wraps
    // and the string constructor throws. The whole header is 4 + 4 + 40 + 4 * 4 = 64 bytes.
    Raw(description).Raw(std::string(40 - description.size(), '\0'));
    return U32(static_cast<std::uint32_t>(flags))
        .U32(static_cast<std::uint32_t>(line_count))
        .U32(7)
        .U32(0xDEADBEEF);
  }
  // A statement whose operands all have kind 3 and value 0.
  Bytes& PlainStatement(std::int32_t opcode) {
    U32(static_cast<std::uint32_t>(opcode));
    // Eight kind bytes come before eight 4-byte cells, so with its opcode a statement takes 4 + 8
    // + 32 = 44 bytes.
    for (int k = 0; k < 8; ++k) U8(3);
    for (int k = 0; k < 8; ++k) U32(0);
    return *this;
  }
  // Condition, action and else action in file order, 3 * 44 = 132 bytes; the caller chooses only
  // the action's opcode.
  Bytes& PlainLine(std::int32_t action) { return PlainStatement(0).PlainStatement(action).PlainStatement(0); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Reads from memory into a fresh record without going through the library; the name supplies the
// script number, 123 by default.
GameScript Read(const std::string& bytes, std::string_view name = "00123lock.scr") {
  GameScript record;
  std::istringstream in(bytes);
  ReadGameScript(in, name, record);
  return record;
}

TEST(GameScriptFileTest, theHeaderFieldsSitAtTheirOffsets) {
  GameScript record = Read(Bytes().Header(0, "Gate guard", 3).text());
  EXPECT_EQ(record.local_flags, 0x80000005u);
  EXPECT_EQ(record.counters, (std::array<std::uint8_t, 4>{1, 2, 3, 250}));
  EXPECT_EQ(record.description(), "Gate guard");
  EXPECT_EQ(record.flags, 3);
  EXPECT_EQ(record.line_count, 0);
  EXPECT_EQ(record.max_line_alloc, 7);
  EXPECT_EQ(record.spare, 0xDEADBEEFu);
  EXPECT_EQ(record.id, 123);
}

TEST(GameScriptFileTest, theKindByteDecidesEachCellLayoutInUsedAndUnusedSlots) {
  Bytes bytes;
  bytes.Header(1).PlainStatement(0);
  bytes.U32(10);                                            // action opcode
  // Cells match the kinds by position. Kinds 5, 6, 7 and 255 split a cell into a 16-bit value and
  // a 16-bit focus, so 07 00 02 00 is value 7, focus 2. The other kinds here take the cell as one
  // signed 32-bit value and get focus 0. Split values are not sign-extended: FFFF reads as 65535.
  bytes.U8(5).U8(3).U8(6).U8(0).U8(7).U8(255).U8(1).U8(4);  // kinds
  bytes.U8(0x07).U8(0x00).U8(0x02).U8(0x00);                // kind 5: value 7, focus 2
  bytes.U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF);                // kind 3: -1
  bytes.U16(0xFFFF).U16(23);                                // kind 6: 65535 zero-extended
  bytes.U32(0xFFFFFFFEu);                                   // kind 0: -2
  bytes.U16(40).U16(0xFFFF);                                // kind 7 splits too
  bytes.U16(1).U16(2);                                      // kind 255 splits too
  bytes.U32(0x7FFFFFFF).U32(0x80000000u);                   // kinds 1 and 4 are whole
  bytes.PlainStatement(0);

  const GameScript record = Read(bytes.text());
  const ScriptStatement& action = record.lines[0].action;
  EXPECT_EQ(action.opcode, 10);
  EXPECT_EQ(action.operand_values,
            (std::array<std::int32_t, 8>{7, -1, 65535, -2, 40, 1, 0x7FFFFFFF, INT32_MIN}));
  EXPECT_EQ(action.operand_focus, (std::array<std::uint16_t, 8>{2, 0, 23, 0, 0xFFFF, 2, 0, 0}));
}

TEST(GameScriptFileTest, theWriterProducesTheLayoutTheReaderReads) {
  GameScript record;
  record.local_flags = 0x80000005u;
  record.counters = {1, 2, 3, 250};
  record.set_description("Gate guard");
  record.flags = 3;
  record.line_count = 2;
  record.max_line_alloc = 7;
  record.spare = 0xDEADBEEF;
  record.lines[1].action = Statement(4, {Num(0)});
  // PlainLine puts kind 3 in all eight slots, and unused slots are written too, so the kinds must
  // match it here. Filling them leaves the opcode 4 set above in place.
  record.lines[0].action.operand_kinds.fill(3);
  record.lines[0].condition.operand_kinds.fill(3);
  record.lines[0].else_action.operand_kinds.fill(3);
  record.lines[1].condition.operand_kinds.fill(3);
  record.lines[1].action.operand_kinds.fill(3);
  record.lines[1].else_action.operand_kinds.fill(3);

  EXPECT_EQ(EncodeGameScript(record), Bytes().Header(2, "Gate guard", 3).PlainLine(0).PlainLine(4).text());
}

TEST(GameScriptFileTest, aScriptSurvivesWritingAndReadingWhole) {
  GameScript record;
  record.local_flags = 0xFFFFFFFFu;
  record.counters = {0, 255, 9, 4};
  record.set_description(std::string(40, 'd'));
  record.flags = -1;
  record.line_count = 301;
  record.max_line_alloc = -5;
  record.spare = 1;
  for (int i = 0; i < 301; ++i) {
    auto& line = record.lines[i];
    // The operands push cells to their limits: 65535 fills a 16-bit value, while -i and -1 need a
    // signed 32-bit cell. Kinds 200 and 255 check that high kind bytes come back unchanged.
    line.condition = Statement(i % 53, {Obj(5, i), {OperandKind::kPcFlag, 65535, 23}, GlobalVar(-i)});
    // The cast is required, since a braced initializer does not accept narrowing an int to 16
    // bits.
    line.action =
        Statement(i, {Num(-1), {OperandKind::kPcVariable, i, static_cast<std::uint16_t>(i)}, {200, 3, 9}});
    line.else_action = Statement(-i, {{255, 65535, 65535}});
  }
  testing::TempFolder folder;
  WriteGameScriptFile(folder.path() / "00042.scr", record);
  // The header and a full table: 64 + 39732 = 39796 bytes.
  EXPECT_EQ(folder.Read("00042.scr").size(), 64u + 301u * 132u);

  ScriptedUi ui;
  FixedClock clock(LocalTime{});
  Env env(ui, clock, folder.path());
  GameScriptLibrary lib(env);
  lib.Load("00042.scr");
  const GameScript& read = lib.script();
  EXPECT_EQ(read.lines, record.lines);
  EXPECT_EQ(read.local_flags, 0xFFFFFFFFu);
  EXPECT_EQ(read.counters, (std::array<std::uint8_t, 4>{0, 255, 9, 4}));
  EXPECT_EQ(read.description(), std::string(40, 'd'));
  EXPECT_EQ(read.flags, -1);
  EXPECT_EQ(read.line_count, 301);
  EXPECT_EQ(read.max_line_alloc, -5);
  EXPECT_EQ(read.spare, 1u);
  EXPECT_EQ(read.id, 42);
}

TEST(GameScriptFileTest, theWriterRefusesWhatTheFileCannotHold) {
  GameScript record;
  record.line_count = 1;
  // A split cell leaves 16 bits for the value, so neither 70000 nor -1 fits. The same 70000 as a
  // kNumber has all 32 bits and is accepted further down.
  record.lines[0].action = Statement(4, {Num(0), {OperandKind::kPcVariable, 70000, 0}});
  EXPECT_THROW(EncodeGameScript(record), LimitError);
  record.lines[0].action = Statement(4, {Num(0), {OperandKind::kPcFlag, -1, 0}});
  EXPECT_THROW(EncodeGameScript(record), LimitError);
  record.lines[0].action = Statement(4, {Num(70000), {OperandKind::kPcFlag, 65535, 0}});
  EXPECT_NO_THROW(EncodeGameScript(record));
  record.line_count = 302;
  EXPECT_THROW(EncodeGameScript(record), LimitError);
  EXPECT_THROW(record.set_description(std::string(41, 'x')), LimitError);
}

TEST(GameScriptFileTest, descriptionsEndAtTheFirstNulOrAfterFortyBytes) {
  EXPECT_EQ(Read(Bytes().Header(0, std::string(40, 'x')).text()).description(), std::string(40, 'x'));
  EXPECT_EQ(Read(Bytes().Header(0, "twelve chars").text()).description(), "twelve chars");
  std::string after_nul = "short";
  // The NUL is appended by itself because a literal with one inside would end there when turned
  // into a string.
  after_nul += '\0';
  after_nul += "hidden";
  // The description starts at byte 8, after the local flags and the four counters, and "short",
  // the NUL and "hidden" make 12 bytes; the substr below relies on both.
  GameScript record = Read(Bytes().Header(0, after_nul).text());
  EXPECT_EQ(record.description(), "short");
  // Bytes after the NUL are kept as the file holds them.
  EXPECT_EQ(EncodeGameScript(record).substr(8, 12), after_nul);
}

// Folders are stripped at either kind of slash, then the first five characters must form a whole
// number. 00123lock gives 123 and -0012x gives -12, but 123.scr gives 0 because its first five are
// "123.s". A name that does not fit gives 0 and no error.
TEST(GameScriptFileTest, theScriptNumberComesFromTheFirstFiveCharactersOfTheFileName) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"00123lock.scr", 123},
      {"-0012x.scr", -12},
      {"123.scr", 0},
      {"ab.scr", 0},
      {"99999.scr", 99999},
      {"12.scr", 0},
      {"..\\scr\\00042.scr", 42},
      {"/tmp/00007a.scr", 7},
      {"scr\\12\\ab345.scr", 0},
      {"-.scr", 0},
      {"-1234.scr", -1234},
      {"--123.scr", 0},
      {"1-234.scr", 0},
      {"", 0},
      {"00001", 1},
  };
  for (const auto& [name, id] : cases) EXPECT_EQ(ScriptIdFromFileName(name), id) << name;
}

// lib_ keeps its script between loads, which lets a test see what a later load changed.
// Declaration order matters, as env_ needs the three members above it and lib_ needs env_.
class GameScriptLoadTest : public ::testing::Test {
 protected:
  // Loads a distinct three-line script so that a failed load shows what it replaced.
  void SetUp() override {
    GameScript previous;
    previous.local_flags = 99;
    previous.counters = {9, 9, 9, 9};
    previous.set_description("previous");
    previous.flags = 5;
    previous.line_count = 3;
    previous.max_line_alloc = 99;
    // Opcodes 90 to 92 mark the old lines; the files the tests load afterwards use other opcodes.
    for (int i = 0; i < 3; ++i) previous.lines[i].action = Statement(90 + i, {Num(i)});
    WriteGameScriptFile(folder_.path() / "00001old.scr", previous);
    lib_.Load("00001old.scr");
  }

  testing::TempFolder folder_;
  ScriptedUi ui_;
  FixedClock clock_{LocalTime{}};
  Env env_{ui_, clock_, folder_.path()};
  GameScriptLibrary lib_{env_};
};

TEST_F(GameScriptLoadTest, aFileOfJustTheHeaderLoadsAsAnEmptyScript) {
  folder_.Write("00002.scr", Bytes().Header(0, "empty").text());
  ASSERT_EQ(folder_.Read("00002.scr").size(), 64u);
  lib_.Load("00002.scr");
  EXPECT_EQ(lib_.script().line_count, 0);
  EXPECT_EQ(lib_.script().ValidLineCount(), 0);
  EXPECT_EQ(lib_.script().description(), "empty");
  EXPECT_EQ(lib_.script().id, 2);
}

TEST_F(GameScriptLoadTest, aFileThatEndsEarlyFailsWithTheHeaderAndWholeLinesReplaced) {
  std::string bytes = Bytes().Header(3, "cut").PlainLine(7).PlainLine(8).text();
  bytes.resize(bytes.size() - 68);  // line 1 ends inside its action
  folder_.Write("00003cut.scr", bytes);
  // Caught by hand because EXPECT_THROW would not let the message be searched for the file name
  // and the line.
  try {
    lib_.Load("00003cut.scr");
    FAIL() << "no error";
  } catch (const IoError& error) {
    EXPECT_NE(std::string(error.what()).find("00003cut.scr"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("line 1 of 3"), std::string::npos) << error.what();
  }
  const GameScript& script = lib_.script();
  EXPECT_EQ(script.description(), "cut");
  EXPECT_EQ(script.line_count, 3);
  EXPECT_EQ(script.max_line_alloc, 7);
  EXPECT_EQ(script.id, 3);
  EXPECT_EQ(script.lines[0].action.opcode, 7);
  EXPECT_EQ(script.lines[1].condition.operand_kinds[7], 3);  // read before the end
  EXPECT_EQ(script.lines[1].action.opcode, 8);
  EXPECT_EQ(script.lines[2].action.opcode, 92);  // the previous script's
}

TEST_F(GameScriptLoadTest, aFileThatEndsInsideTheHeaderKeepsTheRestOfThePreviousScript) {
  // Twenty bytes hold the local flags, the counters and 12 bytes of description. The file's own
  // flags lie past the cut, so the 0 below comes from the reset Load does first; the old script
  // had 5.
  folder_.Write("00004.scr", Bytes().Header(0, "partial").text().substr(0, 20));
  EXPECT_THROW(lib_.Load("00004.scr"), IoError);
  const GameScript& script = lib_.script();
  EXPECT_EQ(script.local_flags, 0x80000005u);
  EXPECT_EQ(script.flags, 0);
  EXPECT_EQ(script.line_count, 3);
  EXPECT_EQ(script.max_line_alloc, 99);
  EXPECT_EQ(script.lines[0].action.opcode, 90);
}

// One past the table, with every declared line present, and counts far
// beyond it with only four: refused before any line is read, with the
// header as the file holds it.
TEST_F(GameScriptLoadTest, aFileDeclaringMoreLinesThanTheTableHoldsIsRefusedBeforeAnyLineIsRead) {
  const std::pair<std::int32_t, int> cases[] = {{302, 302}, {10000, 4}, {2147483647, 4}};
  for (const auto& [declared, present] : cases) {
    SCOPED_TRACE(declared);
    std::string bytes = Bytes().Header(declared, "too long", 4).text();
    for (int i = 0; i < present; ++i) bytes += Bytes().PlainLine(6).text();
    folder_.Write("00005.scr", bytes);
    try {
      lib_.Load("00005.scr");
      ADD_FAILURE() << "no error";
    } catch (const LimitError& error) {
      EXPECT_EQ(std::string(error.what()),
                "\"00005.scr\" declares " + std::to_string(declared) + " lines; a script holds at most 301");
    }
    const GameScript& script = lib_.script();
    EXPECT_EQ(script.description(), "too long");
    EXPECT_EQ(script.flags, 4);
    // The declared count is not kept: a refused script has no lines to walk, although the table
    // still holds the old ones.
    EXPECT_EQ(script.line_count, 0);
    EXPECT_EQ(script.lines[0].action.opcode, 90) << "a line was read";
  }
}

TEST_F(GameScriptLoadTest, aNegativeLineCountReadsNoLinesAndStays) {
  // One whole line follows the header to show that it is ignored. The count stays -4 in the
  // record, and ValidLineCount turns it into 0.
  folder_.Write("00006.scr", Bytes().Header(-4).PlainLine(1).text());
  lib_.Load("00006.scr");
  EXPECT_EQ(lib_.script().line_count, -4);
  EXPECT_EQ(lib_.script().ValidLineCount(), 0);
  EXPECT_EQ(lib_.script().lines[0].action.opcode, 90);
}

TEST_F(GameScriptLoadTest, aMissingFileIsAnIoErrorAfterTheFlagsWereReset) {
  EXPECT_THROW(lib_.Load("00009none.scr"), IoError);
  EXPECT_THROW(lib_.Load("scr"), IoError);
  // Writing into scr creates it as a folder, so the name that was missing a moment ago now exists
  // but is no script file.
  folder_.Write("scr/readme.txt", "");
  EXPECT_THROW(lib_.Load("scr"), IoError);
  EXPECT_EQ(lib_.script().flags, 0);
  EXPECT_EQ(lib_.script().id, 1);
  EXPECT_EQ(lib_.script().description(), "previous");
}

TEST_F(GameScriptLoadTest, windowsStyleNamesResolveAgainstTheWorkingFolderWithoutRegardToCase) {
  folder_.Write("scr/00042Guard.SCR", Bytes().Header(1).PlainLine(4).text());
  // keep.txt is there only to make the dlg folder exist, so that the load can step out of it to
  // scr, whose case differs from the name given.
  folder_.Write("dlg/keep.txt", "");
  env_.set_working_folder(folder_.path() / "dlg");
  lib_.Load("..\\SCR\\00042guard.scr");
  EXPECT_EQ(lib_.script().id, 42);
  EXPECT_EQ(lib_.script().lines[0].action.opcode, 4);
}

}  // namespace
}  // namespace quorrin
