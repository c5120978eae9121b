#pragma once
// Conversion between the Windows ANSI code page (cp1252), in which all text
// of the core is kept, and UTF-8, which screens and terminals speak. Used only
// at the boundary: the Qt windows and the terminal.

#include <string>
#include <string_view>

namespace quorrin {

std::string Cp1252ToUtf8(std::string_view text);

// Characters that cp1252 cannot hold become '?'. Invalid UTF-8 bytes are
// taken as cp1252 bytes as they stand, so text that is already cp1252 passes.
std::string Utf8ToCp1252(std::string_view text);

}  // namespace quorrin
