#pragma once
// The framing of the language server protocol on a byte stream: each
// message is a header part of "Name: value" lines ending in CR LF, an empty
// line, then exactly Content-Length bytes of JSON.
//
//   Content-Length: 52\r\n
//   \r\n
//   {"jsonrpc":"2.0","id":1,"method":"shutdown"}...
//
// Other headers (Content-Type) are read and ignored. A header part without a
// usable Content-Length is a malformed frame: its body cannot be found, so
// the reader skips to the next header part and says so.

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace quorrin {

enum class FrameStatus {
  kMessage,    // `body` holds one message
  kMalformed,  // a header part without a usable length; `body` says what was wrong
  kEnd,        // the stream ended (a message cut short counts as the end)
};

// The largest body the reader takes; a larger length is malformed.
inline constexpr std::size_t kMaxFrameBody = 64 * 1024 * 1024;

// Reads the next frame from `in`.
FrameStatus ReadFrame(std::istream& in, std::string& body);

// The frame that carries `body`.
std::string Frame(std::string_view body);

}  // namespace quorrin
