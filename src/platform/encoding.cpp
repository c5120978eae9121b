/*
 * Converts text between cp1252 and UTF-8 by way of Unicode code points. One direction maps each
 * byte to a code point and encodes it; the other decodes a sequence and looks up the byte that
 * stands for it. Both share the table for 0x80 to 0x9F, since the other cp1252 bytes equal their
 * code points. DecodeUtf8 reports malformed input as length 0, after which its callers move on by
 * a single byte.
 */
#include "platform/encoding.h"

#include <array>
#include <cstdint>

namespace quorrin {

namespace {

// Code points of the bytes 0x80 to 0x9F; 0 marks the five unassigned bytes,
// which pass through as the C1 control of the same number.
constexpr std::array<char32_t, 32> kHighTable = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t CodePointOf(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) {
    // Byte 0x80 becomes 0x20AC, while 0x81 has a 0 entry and stays 0x81.
    char32_t mapped = kHighTable[byte - 0x80];
    return mapped != 0 ? mapped : byte;
  }
  return byte;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // The top 4 bits go in the lead byte, then 6 bits in each continuation byte: 0x20AC gives E2
    // 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char ByteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t i = 0; i < kHighTable.size(); ++i) {
    char32_t mapped = kHighTable[i];
    // The second test takes back the unassigned bytes: 0x81 meets a 0 entry at i = 1 and returns
    // as byte 0x81. Code point 0 cannot match those entries, having returned above.
    if (mapped == cp || (mapped == 0 && cp == 0x80 + i)) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// Decodes one UTF-8 sequence at `pos`; returns its length, or 0 when the bytes
// there are not valid UTF-8.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& cp) {
  auto byte = static_cast<unsigned char>(text[pos]);
  std::size_t length = 0;
  // 0xC0 and 0xC1 could only start overlong forms, so leaving them out here spares length 2 the
  // check below.
  if (byte >= 0xC2 && byte <= 0xDF) {
    length = 2;
    cp = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    length = 3;
    cp = byte & 0x0F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    length = 4;
    cp = byte & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which would otherwise read past the end of a cut-off sequence.
  if (pos + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  // E0 82 A9 decodes to 0xA9, which fits in two bytes, so it is refused. Surrogates and values
  // above 0x10FFFF are refused as well.
  bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++pos;
      continue;
    }
    char32_t cp = 0;
    std::size_t length = DecodeUtf8(text, pos, cp);
    // Only the one bad byte is consumed, so a valid sequence starting right after it is still
    // decoded.
    if (length == 0) {
      out += static_cast<char>(byte);
      ++pos;
    } else {
      out += ByteOf(cp);
      pos += length;
    }
  }
  return out;
}

bool HoldsUtf8Sequence(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
    char32_t cp = 0;
    if (static_cast<unsigned char>(bytes[pos]) >= 0x80 && DecodeUtf8(bytes, pos, cp) > 0) return true;
  }
  return false;
}

}  // namespace quorrin
