#pragma once
// UTF-8 <-> UTF-16 for the Windows API, whose wide-character functions take
// every name and text of the system whatever its letters. Only the Windows
// build has these; the platform layer is their one user.

#ifdef _WIN32

#include <string>
#include <string_view>

namespace quorrin {

// Invalid UTF-8 becomes U+FFFD, and unpaired UTF-16 surrogates the same.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// `argument` quoted for a command line, so that the program it starts reads
// it back as one argument exactly as it is (the rules CommandLineToArgvW and
// the C runtime follow: backslashes count only before a double quote).
std::wstring QuotedArgument(std::wstring_view argument);

}  // namespace quorrin

#endif
