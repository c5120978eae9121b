/*
 * Turns a byte stream into message bodies and back. ReadFrame pulls header lines through
 * ReadHeaderLine, picks out the length with NameIs and LengthOf, and then takes exactly that many
 * bytes as the body. Frame does the reverse for output. No state is kept between calls except the
 * stream's position.
 */
#include "lsp/message_framing.h"

#include <cctype>
#include <optional>

namespace quorrin {

namespace {

// A header line without its line end; false at the end of the stream.
bool ReadHeaderLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  // Dropping the CR here lets a lone LF end a line too, and makes the CR LF separator an empty
  // line.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool NameIs(std::string_view name, std::string_view wanted) {
  if (name.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) !=
        std::tolower(static_cast<unsigned char>(wanted[i])))
      return false;
  }
  return true;
}

std::optional<std::size_t> LengthOf(std::string_view value) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  // The cap of 12 characters keeps the sum below 10^12, so a 64-bit size_t cannot overflow.
  if (value.empty() || value.size() > 12) return std::nullopt;
  std::size_t length = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    length = length * 10 + static_cast<std::size_t>(c - '0');
  }
  return length;
}

}  // namespace

FrameStatus ReadFrame(std::istream& in, std::string& body) {
  std::string line;
  // Blank lines between frames are skipped.
  do {
    if (!ReadHeaderLine(in, line)) return FrameStatus::kEnd;
  } while (line.empty());

  std::optional<std::size_t> length;
  std::string problem;
  // A problem does not stop the loop: the remaining headers are still consumed up to the empty
  // line. If Content-Length repeats, the last one sets the length.
  for (; !line.empty();) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
      problem = "a header line without a colon: " + line.substr(0, 80);
    } else if (NameIs(std::string_view(line).substr(0, colon), "Content-Length")) {
      length = LengthOf(std::string_view(line).substr(colon + 1));
      if (!length) problem = "Content-Length is not a number: " + line.substr(colon + 1, 40);
    }
    if (!ReadHeaderLine(in, line)) return FrameStatus::kEnd;
  }
  if (problem.empty() && !length) problem = "a header part without Content-Length";
  // Dereferencing is valid because the check above sets a problem when length is empty.
  if (problem.empty() && *length > kMaxFrameBody) problem = "Content-Length is too large";
  if (!problem.empty()) {
    body = problem;
    return FrameStatus::kMalformed;
  }
  body.assign(*length, '\0');
  if (*length > 0 && !in.read(body.data(), static_cast<std::streamsize>(*length))) return FrameStatus::kEnd;
  return FrameStatus::kMessage;
}

std::string Frame(std::string_view body) {
  std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  frame += body;
  return frame;
}

}  // namespace quorrin
