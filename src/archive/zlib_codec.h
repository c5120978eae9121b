#pragma once
// zlib streams through the fastest library the build has: whole entries in
// memory through libdeflate (entries' sizes are known up front, which is
// what it wants), streams block by block through ISA-L, zlib where either is
// missing. zlib also takes over any stream the faster library rejects, so a
// damaged stream is reported in zlib's words.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorrin {

// Entries whose data is larger than this are inflated as streams, block by
// block, rather than held in memory whole.
inline constexpr std::size_t kWholeInflateLimit = 256u * 1024 * 1024;

// Inflates `packed`, which must hold one zlib stream of exactly `size`
// inflated bytes. Throws IoError "Cannot inflate WHAT: reason" when the
// stream is damaged, inflates to more than `size` (never writing past it),
// or to fewer.
std::string InflateWhole(std::string_view packed, std::size_t size, std::string_view what);

// The compression levels DeflateWhole takes: 0 (stored blocks) to 12; zlib
// alone stops at 9, and higher levels are 9 there.
inline constexpr int kMinDeflateLevel = 0;
inline constexpr int kMaxDeflateLevel = 12;
inline constexpr int kDefaultDeflateLevel = 6;

// `bytes` as one zlib stream at `level` (kMinDeflateLevel to
// kMaxDeflateLevel). The same bytes and level always give the same stream.
std::string DeflateWhole(std::string_view bytes, int level);

class DatInput;
class DatOutput;

// Inflates the zlib stream read from `input` (from where it stands) into
// `output`, block by block (ISA-L, else zlib): for entries too large to hold
// whole and for single extractions, where the write overlaps the inflate.
// Bytes after the end of the stream are ignored. With a `limit`, a stream
// that inflates to more bytes than that is refused before anything past the
// limit is written: a few kilobytes in an archive can otherwise fill the
// disk. Answers the number of bytes inflated.
std::int64_t InflateStream(DatInput& input, DatOutput& output,
                           std::optional<std::int64_t> limit = std::nullopt);

}  // namespace quorrin
