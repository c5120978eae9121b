// The .scr layout, all integers little-endian, nothing between the fields:
//
//   offset  size        field
//   0       4           script_localflags
//   4       4 x 1       script_counters[0..3]
//   8       40          script_desc (NUL-padded; 40 characters use it all)
//   48      4           script_flags
//   52      4           script_linecount  N
//   56      4           script_maxlinealloc
//   60      4           script_spare
//   64      N x 132     lines: condition, action, elseAction, 44 bytes each
//
//   statement (44 bytes)
//   0       4           opcode
//   4       8 x 1       operandKinds[0..7]
//   12      8 x 4       one cell per operand, operand 0 first:
//                         kind < 5:  operandValues[k]   signed 32-bit
//                         kind >= 5: operandValues[k]   unsigned 16-bit (bytes 0-1)
//                                    operandFocus[k]    unsigned 16-bit (bytes 2-3)
//
// The kind byte alone decides a cell's layout, whether the template uses the
// operand or not. There is no signature, version or checksum, so nothing but
// the length can be checked; a file that is too short is found only while
// reading, after the fields before the gap have been stored (callers rely on
// the header being replaced even then).

#include "gamescripts/game_script_file.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

constexpr int kCellSplitKind = kKindPcVariable;
constexpr std::int64_t kHeaderSize = 64;
constexpr std::int64_t kStatementSize = 44;
constexpr std::int64_t kLineSize = 3 * kStatementSize;

class ScrReader {
 public:
  ScrReader(std::istream& in, std::string_view name) : in_(in), name_(name) {}

  void set_place(std::string place) { place_ = std::move(place); }

  std::uint8_t U8() { return static_cast<std::uint8_t>(Take(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Take(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Take(4)); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

  void Bytes(char* target, int count) {
    for (int i = 0; i < count; ++i) target[i] = static_cast<char>(U8());
  }

 private:
  // The next `count` bytes as a little-endian number.
  std::uint32_t Take(int count) {
    unsigned char bytes[4] = {};
    in_.read(reinterpret_cast<char*>(bytes), count);
    if (in_.gcount() != count) {
      if (in_.bad()) {
        throw IoError("Cannot read \"" + std::string(name_) + "\" at byte " + IntToStr(offset_));
      }
      throw IoError("Read beyond end of file: \"" + std::string(name_) + "\" ends at byte " +
                    IntToStr(offset_ + in_.gcount()) + ", in " + place_);
    }
    offset_ += count;
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
  }

  std::istream& in_;
  std::string_view name_;
  std::int64_t offset_ = 0;
  std::string place_ = "the header";
};

void ReadStatement(ScrReader& reader, ScriptStatement& statement) {
  statement.opcode = reader.I32();
  for (auto& kind : statement.operandKinds) kind = reader.U8();
  for (int k = 0; k < kScriptOperands; ++k) {
    if (statement.operandKinds[k] < kCellSplitKind) {
      statement.operandValues[k] = reader.I32();
    } else {
      statement.operandValues[k] = reader.U16();
      statement.operandFocus[k] = reader.U16();
    }
  }
}

void PutLittleEndian(std::string& out, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) {
    out += static_cast<char>(value & 0xFFu);
    value >>= 8;
  }
}

void EncodeStatement(std::string& out, const ScriptStatement& statement, int line, const char* which) {
  PutLittleEndian(out, static_cast<std::uint32_t>(statement.opcode), 4);
  for (auto kind : statement.operandKinds) out += static_cast<char>(kind);
  for (int k = 0; k < kScriptOperands; ++k) {
    auto value = statement.operandValues[k];
    if (statement.operandKinds[k] < kCellSplitKind) {
      PutLittleEndian(out, static_cast<std::uint32_t>(value), 4);
      continue;
    }
    if (value < 0 || value > 0xFFFF) {
      throw LimitError("Script line " + IntToStr(line) + ", " + which + ", operand " + IntToStr(k) +
                       ": the value " + IntToStr(value) + " of kind " + IntToStr(statement.operandKinds[k]) +
                       " does not fit in 16 bits");
    }
    PutLittleEndian(out, static_cast<std::uint32_t>(value), 2);
    PutLittleEndian(out, statement.operandFocus[k], 2);
  }
}

std::string TooManyLines(std::string_view name, std::int32_t count) {
  return "\"" + std::string(name) + "\" declares " + IntToStr(count) + " lines; a script holds at most " +
         IntToStr(kScriptMaxLines);
}

}  // namespace

std::int32_t ScrScriptIdFromName(std::string_view name) {
  std::string first = PlainFileName(name).substr(0, 5);
  std::size_t count = 0;
  for (char c : first) {
    if (c >= '0' && c <= '9') ++count;
  }
  if (first.size() > 1 && first.front() == '-') ++count;
  // An empty name would pass the count; it carries no number.
  if (first.empty() || count != first.size()) return 0;
  return StrToInt(first);
}

void ScrRead(std::istream& in, std::string_view name, scriptrec& record) {
  record.script_flags = 0;
  record.script_id = ScrScriptIdFromName(name);
  ScrReader reader(in, name);
  record.script_localflags = reader.U32();
  for (auto& counter : record.script_counters) counter = reader.U8();
  reader.Bytes(record.script_desc.data(), kScriptDescLength);
  record.script_flags = reader.I32();
  record.script_linecount = reader.I32();
  record.script_maxlinealloc = reader.I32();
  record.script_spare = reader.U32();
  if (record.script_linecount > kScriptMaxLines) {
    std::int32_t declared = record.script_linecount;
    record.script_linecount = 0;
    throw LimitError(TooManyLines(name, declared));
  }
  for (int i = 0; i < record.script_linecount; ++i) {
    reader.set_place("line " + IntToStr(i) + " of " + IntToStr(record.script_linecount));
    ScriptLine& line = record.script_lines[i];
    ReadStatement(reader, line.condition);
    ReadStatement(reader, line.action);
    ReadStatement(reader, line.elseAction);
  }
}

std::string ScrEncode(const scriptrec& record) {
  if (record.script_linecount > kScriptMaxLines) {
    throw LimitError(TooManyLines("the script record", record.script_linecount));
  }
  std::string out;
  int lines = record.ValidLineCount();
  out.reserve(static_cast<std::size_t>(kHeaderSize + lines * kLineSize));
  PutLittleEndian(out, record.script_localflags, 4);
  for (auto counter : record.script_counters) out += static_cast<char>(counter);
  out.append(record.script_desc.data(), record.script_desc.size());
  PutLittleEndian(out, static_cast<std::uint32_t>(record.script_flags), 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(record.script_linecount), 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(record.script_maxlinealloc), 4);
  PutLittleEndian(out, record.script_spare, 4);
  for (int i = 0; i < lines; ++i) {
    const ScriptLine& line = record.script_lines[i];
    EncodeStatement(out, line.condition, i, "condition");
    EncodeStatement(out, line.action, i, "action");
    EncodeStatement(out, line.elseAction, i, "elseAction");
  }
  return out;
}

void ScrWriteFile(const std::filesystem::path& file, const scriptrec& record) {
  WriteFileAtomically(file, ScrEncode(record));
}

}  // namespace quorrin
