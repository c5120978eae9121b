#pragma once
// Conversion between the Windows ANSI code page (cp1252), in which all text
// of the core is kept, and UTF-8, which screens and terminals speak. Used only
// at the boundary (the Qt windows and the terminal), and to notice files
// written in UTF-8 where the game expects cp1252.

#include <string>
#include <string_view>

namespace quorrin {

std::string Cp1252ToUtf8(std::string_view text);

// Characters that cp1252 cannot hold become '?'. Invalid UTF-8 bytes are
// taken as cp1252 bytes as they stand, so text that is already cp1252 passes.
std::string Utf8ToCp1252(std::string_view text);

// Whether some of the bytes form a valid UTF-8 sequence of two to four bytes
// (plain ASCII does not count). Such bytes are rarely meant as cp1252: "é"
// saved as UTF-8 reads "Ã©".
bool HoldsUtf8Sequence(std::string_view bytes);

}  // namespace quorrin
