#include "archive/zlib_codec.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "archive/dat_file_io.h"
#include "platform/errors.h"
#include "platform/files.h"

#ifdef QUORRIN_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif
#ifdef QUORRIN_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace quorrin {

namespace {

[[noreturn]] void Refuse(std::string_view what, const std::string& why) {
  throw IoError("Cannot inflate \"" + std::string(what) + "\": " + why);
}

std::string TooLarge(std::size_t size) {
  return "it inflates to more than the " + std::to_string(size) + " bytes its directory entry states";
}

// zlib, in one call per 1 GiB of input (its counters are 32-bit).
std::string InflateWithZlib(std::string_view packed, std::size_t size, std::string_view what) {
  std::string out(size, '\0');
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) Refuse(what, "zlib could not start");
  struct End {
    z_stream* stream;
    ~End() { inflateEnd(stream); }
  } end{&stream};
  constexpr std::size_t kStep = 1u << 30;
  std::size_t in_done = 0;
  std::size_t out_done = 0;
  char spare = 0;  // room for one byte more than stated: a longer stream shows itself there
  for (;;) {
    const std::size_t in_step = std::min(kStep, packed.size() - in_done);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + in_done));
    stream.avail_in = static_cast<uInt>(in_step);
    const bool full = out_done == size;
    const std::size_t out_step = full ? 1 : std::min(kStep, size - out_done);
    stream.next_out = reinterpret_cast<Bytef*>(full ? &spare : out.data() + out_done);
    stream.avail_out = static_cast<uInt>(out_step);
    const int status = inflate(&stream, Z_NO_FLUSH);
    in_done += in_step - stream.avail_in;
    const std::size_t produced = out_step - stream.avail_out;
    if (full && produced > 0) Refuse(what, TooLarge(size));
    out_done += produced;
    if (status == Z_STREAM_END) break;
    if (status == Z_NEED_DICT) Refuse(what, "the stream needs a preset dictionary");
    if (status == Z_BUF_ERROR && in_done == packed.size()) {
      Refuse(what, "the compressed data ends before the end of its stream");
    }
    if (status == Z_BUF_ERROR && produced == 0 && stream.avail_in == in_step) {
      Refuse(what, "the stream does not go on");  // no progress either way
    }
    if (status != Z_OK && status != Z_BUF_ERROR)
      Refuse(what, stream.msg != nullptr ? stream.msg : zError(status));
  }
  if (out_done != size) {
    Refuse(what, "it inflates to " + std::to_string(out_done) + " bytes, not the " + std::to_string(size) +
                     " its directory entry states");
  }
  return out;
}

}  // namespace

namespace {

constexpr std::size_t kInflateBlockBytes = 1024 * 1024;
constexpr std::size_t kInflateInputBytes = 64 * 1024;

[[noreturn]] void RefuseStream(const DatInput& input, const std::string& why) {
  throw IoError("Cannot inflate \"" + PathText(input.path()) + "\": " + why);
}

void CheckLimit(const DatInput& input, std::optional<std::int64_t> limit, std::int64_t total) {
  if (limit && total > *limit) {
    RefuseStream(input,
                 "it inflates to more than the " + std::to_string(*limit) + " bytes its directory entry states");
  }
}

// Two things keep this near the speed of zlib inflating in memory. zlib keeps
// a 32 KB window of recent output for back references and copies every output
// byte into it when the caller's output space is small: with blocks of 8192
// bytes that alone made inflation a third slower, so the blocks are large.
// And the file system takes about a tenth as long to store the output as zlib
// takes to make it, so a second thread writes each block while the next one
// is inflated.
std::int64_t InflateStreamWithZlib(DatInput& input, DatOutput& output, std::optional<std::int64_t> limit) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) RefuseStream(input, "zlib could not start");
  struct End {
    z_stream* stream;
    ~End() { inflateEnd(stream); }
  } end{&stream};

  DatBackgroundWriter writer(output, kInflateBlockBytes);
  std::vector<unsigned char> in(kInflateInputBytes);
  std::int64_t total = 0;
  for (;;) {
    std::size_t got = input.Read(reinterpret_cast<char*>(in.data()), in.size());
    if (got == 0) RefuseStream(input, "the compressed data ends before the end of its stream");
    stream.next_in = in.data();
    stream.avail_in = static_cast<uInt>(got);
    do {
      std::vector<char>& block = writer.block();
      stream.next_out = reinterpret_cast<Bytef*>(block.data());
      stream.avail_out = static_cast<uInt>(block.size());
      int status = inflate(&stream, Z_NO_FLUSH);
      if (status == Z_NEED_DICT) RefuseStream(input, "the stream needs a preset dictionary");
      if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) {
        RefuseStream(input, stream.msg != nullptr ? stream.msg : zError(status));
      }
      const std::size_t produced = block.size() - stream.avail_out;
      total += static_cast<std::int64_t>(produced);
      CheckLimit(input, limit, total);
      writer.Write(produced);
      if (status == Z_STREAM_END) {
        writer.Finish();
        return total;
      }
    } while (stream.avail_out == 0);
  }
}

#ifdef QUORRIN_HAVE_ISAL
// ISA-L inflates a stream of text in about a third of zlib's time, block by
// block like zlib, so entries of any size go through it without being held
// whole. Answers nullopt when ISA-L finds the stream damaged: zlib then goes
// over it again, from the start, and says what is wrong in its own words.
std::optional<std::int64_t> InflateStreamWithIsal(DatInput& input, DatOutput& output,
                                                  std::optional<std::int64_t> limit) {
  auto state = std::make_unique<inflate_state>();
  isal_inflate_init(state.get());
  state->crc_flag = ISAL_ZLIB;

  DatBackgroundWriter writer(output, kInflateBlockBytes);
  std::vector<unsigned char> in(kInflateInputBytes);
  std::int64_t total = 0;
  for (;;) {
    std::size_t got = input.Read(reinterpret_cast<char*>(in.data()), in.size());
    if (got == 0) RefuseStream(input, "the compressed data ends before the end of its stream");
    state->next_in = in.data();
    state->avail_in = static_cast<std::uint32_t>(got);
    do {
      std::vector<char>& block = writer.block();
      state->next_out = reinterpret_cast<std::uint8_t*>(block.data());
      state->avail_out = static_cast<std::uint32_t>(block.size());
      const int status = isal_inflate(state.get());
      if (status != ISAL_DECOMP_OK) {
        writer.Finish();
        return std::nullopt;
      }
      const std::size_t produced = block.size() - state->avail_out;
      total += static_cast<std::int64_t>(produced);
      CheckLimit(input, limit, total);
      writer.Write(produced);
      if (state->block_state == ISAL_BLOCK_FINISH) {
        writer.Finish();
        return total;
      }
    } while (state->avail_out == 0);
  }
}
#endif

}  // namespace

std::int64_t InflateStream(DatInput& input, DatOutput& output, std::optional<std::int64_t> limit) {
#ifdef QUORRIN_HAVE_ISAL
  const std::int64_t start = input.position();
  if (std::optional<std::int64_t> total = InflateStreamWithIsal(input, output, limit)) return *total;
  input.Seek(start);
  output.Restart();
#endif
  return InflateStreamWithZlib(input, output, limit);
}

std::string DeflateWhole(std::string_view bytes, int level) {
  level = std::clamp(level, kMinDeflateLevel, kMaxDeflateLevel);
#ifdef QUORRIN_HAVE_LIBDEFLATE
  struct Free {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
  };
  // One per thread and level, kept: making one costs more than a small file.
  thread_local std::unique_ptr<libdeflate_compressor, Free> compressors[kMaxDeflateLevel + 1];
  auto& compressor = compressors[level];
  if (!compressor) compressor.reset(libdeflate_alloc_compressor(level));
  if (!compressor) throw IoError("Cannot start compressing: out of memory");
  std::string packed(libdeflate_zlib_compress_bound(compressor.get(), bytes.size()), '\0');
  const std::size_t made =
      libdeflate_zlib_compress(compressor.get(), bytes.data(), bytes.size(), packed.data(), packed.size());
  if (made == 0) throw IoError("Cannot compress: the output did not fit its bound");
  packed.resize(made);
  return packed;
#else
  if (bytes.size() > std::numeric_limits<uLong>::max()) throw IoError("Cannot compress: too large for zlib");
  uLongf made = compressBound(static_cast<uLong>(bytes.size()));
  std::string packed(made, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &made, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), std::min(level, 9)) != Z_OK) {
    throw IoError("Cannot compress: zlib failed");
  }
  packed.resize(made);
  return packed;
#endif
}

std::string InflateWhole(std::string_view packed, std::size_t size, std::string_view what) {
#ifdef QUORRIN_HAVE_LIBDEFLATE
  struct Free {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
  };
  // One per thread: a decompressor holds its tables and is not to be shared.
  thread_local std::unique_ptr<libdeflate_decompressor, Free> decompressor(libdeflate_alloc_decompressor());
  if (decompressor) {
    std::string out(size, '\0');
    std::size_t produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress(decompressor.get(), packed.data(),
                                                                packed.size(), out.data(), size, &produced);
    if (result == LIBDEFLATE_SUCCESS && produced == size) return out;
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE) Refuse(what, TooLarge(size));
  }
#endif
  return InflateWithZlib(packed, size, what);
}

}  // namespace quorrin
