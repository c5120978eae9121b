#pragma once
// Reading and writing compiled game scripts (.scr). The layout is drawn at
// the top of game_script_file.cpp.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>

#include "gamescripts/game_script.h"

namespace quorrin {

// The script number a file name carries: its first five characters when they
// form a number ("00123lock.scr" gives 123, "-0012x.scr" gives -12), else 0
// ("123.scr", whose first five characters are "123.s", gives 0). `name` may
// include folders.
std::int32_t ScriptIdFromFileName(std::string_view name);

// Reads a script from `in` into `record`, field by field in file order.
// `name` is the file's name as the caller wrote it: it gives id and
// names the file in errors. flags is set to 0 before anything is read.
//
// Failures, with what `record` holds afterwards:
// - the data ends early: IoError; every field read before keeps its new
//   value (the header fields and any lines read whole), the rest keeps the
//   previous script's values;
// - a line count above 301: LimitError after the header was read; the header
//   fields hold the file's values but line_count is 0, so no line of
//   the previous script counts as valid.
// A negative line count reads no lines and stays in the record.
void ReadGameScript(std::istream& in, std::string_view name, GameScript& record);

// The file bytes of `record`: the header and its first line_count
// lines (none for a negative count, which is written as it stands). Throws
// LimitError for a line count above 301, or for an operand of kind 5 or more
// whose value does not fit the 16 bits its cell keeps.
std::string EncodeGameScript(const GameScript& record);

// EncodeGameScript written to `file` through a temporary file. Throws IoError.
void WriteGameScriptFile(const std::filesystem::path& file, const GameScript& record);

}  // namespace quorrin
