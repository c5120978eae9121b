#pragma once
// The reader of the game's message files (.mes).
//
// A message file is read line by line (a line ends at LF or CR LF; a lone CR
// is dropped). An entry line splits, with the two braces as delimiters, into
// exactly two words: the entry number and the entry text, as in
// "{12}{Some text}". Nothing is cached: every call opens the file and reads it
// from the start, and closes it whatever happens.
//
// `path` is a name as the program writes it, resolved against the working
// folder of `env`. A missing file shows the error box
//   Couldn't find "<path>" LF CR I was looking for it in <working folder>
// through the Ui.

#include <string>
#include <string_view>

#include "platform/env.h"

namespace quorrin {

// The number of entry lines as they stand (no comment rule); 0 after the
// missing-file box. Throws IoError when the file cannot be read.
int CountMesFileEntries(std::string_view path, const Env& env);

// The text of the first entry numbered `n`, or empty text when there is none.
// Everything from the first "//" of a line is a comment; on such lines up to
// six blanks after each closing brace are removed. Throws IoError after the
// missing-file box, and ConversionError when an entry line's number (read
// before the wanted one is found) is not an integer.
std::string ReadMesFileEntry(int n, std::string_view path, const Env& env);

}  // namespace quorrin
