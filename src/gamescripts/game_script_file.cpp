// The .scr layout, all integers little-endian, nothing between the fields:
//
//   offset  size        field
//   0       4           local_flags
//   4       4 x 1       counters[0..3]
//   8       40          description_bytes (NUL-padded; 40 characters use it all)
//   48      4           flags
//   52      4           line_count  N
//   56      4           max_line_alloc
//   60      4           spare
//   64      N x 132     lines: condition, action, else_action, 44 bytes each
//
//   statement (44 bytes)
//   0       4           opcode
//   4       8 x 1       operand_kinds[0..7]
//   12      8 x 4       one cell per operand, operand 0 first:
//                         kind < 5:  operand_values[k]   signed 32-bit
//                         kind >= 5: operand_values[k]   unsigned 16-bit (bytes 0-1)
//                                    operand_focus[k]    unsigned 16-bit (bytes 2-3)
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

constexpr int kCellSplitKind = OperandKind::kPcVariable;
constexpr std::int64_t kHeaderSize = 64;
constexpr std::int64_t kStatementSize = 44;
constexpr std::int64_t kLineSize = 3 * kStatementSize;

class GameScriptReader {
 public:
  GameScriptReader(std::istream& in, std::string_view name) : in_(in), name_(name) {}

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

void ReadStatement(GameScriptReader& reader, ScriptStatement& statement) {
  statement.opcode = reader.I32();
  for (auto& kind : statement.operand_kinds) kind = reader.U8();
  for (int k = 0; k < kScriptOperands; ++k) {
    if (statement.operand_kinds[k] < kCellSplitKind) {
      statement.operand_values[k] = reader.I32();
    } else {
      statement.operand_values[k] = reader.U16();
      statement.operand_focus[k] = reader.U16();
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
  for (auto kind : statement.operand_kinds) out += static_cast<char>(kind);
  for (int k = 0; k < kScriptOperands; ++k) {
    auto value = statement.operand_values[k];
    if (statement.operand_kinds[k] < kCellSplitKind) {
      PutLittleEndian(out, static_cast<std::uint32_t>(value), 4);
      continue;
    }
    if (value < 0 || value > 0xFFFF) {
      throw LimitError("Script line " + IntToStr(line) + ", " + which + ", operand " + IntToStr(k) +
                       ": the value " + IntToStr(value) + " of kind " + IntToStr(statement.operand_kinds[k]) +
                       " does not fit in 16 bits");
    }
    PutLittleEndian(out, static_cast<std::uint32_t>(value), 2);
    PutLittleEndian(out, statement.operand_focus[k], 2);
  }
}

std::string TooManyLines(std::string_view name, std::int32_t count) {
  return "\"" + std::string(name) + "\" declares " + IntToStr(count) + " lines; a script holds at most " +
         IntToStr(kScriptMaxLines);
}

}  // namespace

std::int32_t ScriptIdFromFileName(std::string_view name) {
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

void ReadGameScript(std::istream& in, std::string_view name, GameScript& record) {
  record.flags = 0;
  record.id = ScriptIdFromFileName(name);
  GameScriptReader reader(in, name);
  record.local_flags = reader.U32();
  for (auto& counter : record.counters) counter = reader.U8();
  reader.Bytes(record.description_bytes.data(), kScriptDescLength);
  record.flags = reader.I32();
  record.line_count = reader.I32();
  record.max_line_alloc = reader.I32();
  record.spare = reader.U32();
  if (record.line_count > kScriptMaxLines) {
    std::int32_t declared = record.line_count;
    record.line_count = 0;
    throw LimitError(TooManyLines(name, declared));
  }
  for (int i = 0; i < record.line_count; ++i) {
    reader.set_place("line " + IntToStr(i) + " of " + IntToStr(record.line_count));
    ScriptLine& line = record.lines[i];
    ReadStatement(reader, line.condition);
    ReadStatement(reader, line.action);
    ReadStatement(reader, line.else_action);
  }
}

std::string EncodeGameScript(const GameScript& record) {
  if (record.line_count > kScriptMaxLines) {
    throw LimitError(TooManyLines("the script record", record.line_count));
  }
  std::string out;
  int lines = record.ValidLineCount();
  out.reserve(static_cast<std::size_t>(kHeaderSize + lines * kLineSize));
  PutLittleEndian(out, record.local_flags, 4);
  for (auto counter : record.counters) out += static_cast<char>(counter);
  out.append(record.description_bytes.data(), record.description_bytes.size());
  PutLittleEndian(out, static_cast<std::uint32_t>(record.flags), 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(record.line_count), 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(record.max_line_alloc), 4);
  PutLittleEndian(out, record.spare, 4);
  for (int i = 0; i < lines; ++i) {
    const ScriptLine& line = record.lines[i];
    EncodeStatement(out, line.condition, i, "condition");
    EncodeStatement(out, line.action, i, "action");
    EncodeStatement(out, line.else_action, i, "elseAction");
  }
  return out;
}

void WriteGameScriptFile(const std::filesystem::path& file, const GameScript& record) {
  WriteFileAtomically(file, EncodeGameScript(record));
}

}  // namespace quorrin
