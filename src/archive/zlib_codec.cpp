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
    RefuseStream(input, "it inflates to more than the " + std::to_string(*limit) +
                            " bytes its directory entry states");
  }
}

// What one call of an inflater did: the bytes it put in the block, and
// whether the stream goes on, ended, or was found damaged by a library that
// leaves the verdict to zlib.
struct InflateStep {
  enum class State { kGoesOn, kEnded, kRejected };
  State state;
  std::size_t produced;
};

class ZlibInflater {
 public:
  explicit ZlibInflater(const DatInput& input) : input_(input) {
    if (inflateInit(&stream_) != Z_OK) RefuseStream(input_, "zlib could not start");
  }
  ~ZlibInflater() { inflateEnd(&stream_); }
  ZlibInflater(const ZlibInflater&) = delete;
  ZlibInflater& operator=(const ZlibInflater&) = delete;

  std::size_t InputLeft() const { return stream_.avail_in; }
  void Feed(unsigned char* bytes, std::size_t length) {
    stream_.next_in = bytes;
    stream_.avail_in = static_cast<uInt>(length);
  }
  InflateStep Inflate(std::vector<char>& block) {
    stream_.next_out = reinterpret_cast<Bytef*>(block.data());
    stream_.avail_out = static_cast<uInt>(block.size());
    const int status = inflate(&stream_, Z_NO_FLUSH);
    const std::size_t produced = block.size() - stream_.avail_out;
    if (status == Z_STREAM_END) return {InflateStep::State::kEnded, produced};
    if (status == Z_NEED_DICT) RefuseStream(input_, "the stream needs a preset dictionary");
    if (status != Z_OK && status != Z_BUF_ERROR)
      RefuseStream(input_, stream_.msg != nullptr ? stream_.msg : zError(status));
    return {InflateStep::State::kGoesOn, produced};
  }

 private:
  const DatInput& input_;
  z_stream stream_{};
};

#ifdef QUORRIN_HAVE_ISAL
// ISA-L inflates a stream of text in about a third of zlib's time, block by
// block like zlib, so entries of any size go through it without being held
// whole. A stream it finds damaged is rejected: zlib then goes over it again,
// from the start, and says what is wrong in its own words.
class IsalInflater {
 public:
  IsalInflater() : state_(std::make_unique<inflate_state>()) {
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_ZLIB;
  }
  std::size_t InputLeft() const { return state_->avail_in; }
  void Feed(unsigned char* bytes, std::size_t length) {
    state_->next_in = bytes;
    state_->avail_in = static_cast<std::uint32_t>(length);
  }
  InflateStep Inflate(std::vector<char>& block) {
    state_->next_out = reinterpret_cast<std::uint8_t*>(block.data());
    state_->avail_out = static_cast<std::uint32_t>(block.size());
    const int status = isal_inflate(state_.get());
    const std::size_t produced = block.size() - state_->avail_out;
    if (status != ISAL_DECOMP_OK) return {InflateStep::State::kRejected, produced};
    if (state_->block_state == ISAL_BLOCK_FINISH) return {InflateStep::State::kEnded, produced};
    return {InflateStep::State::kGoesOn, produced};
  }

 private:
  std::unique_ptr<inflate_state> state_;  // large: kept off the stack
};
#endif

// Feeds the stream in `input` to `inflater` and hands what it makes to
// `output`. Two things keep this near the speed of inflating in memory. An
// inflater keeps a 32 KB window of recent output for back references and
// copies every output byte into it when the caller's output space is small:
// with blocks of 8192 bytes that alone made zlib a third slower, so the
// blocks are large. And the file system takes a good part of the inflater's
// time to store the output, so a second thread writes each block while the
// next one is inflated. Answers the bytes inflated, or nullopt when the
// inflater rejected the stream.
template <typename Inflater>
std::optional<std::int64_t> PumpStream(DatInput& input, DatOutput& output, std::optional<std::int64_t> limit,
                                       Inflater& inflater) {
  DatBackgroundWriter writer(output, kInflateBlockBytes);
  std::vector<unsigned char> in(kInflateInputBytes);
  std::int64_t total = 0;
  for (;;) {
    if (inflater.InputLeft() == 0) {
      const std::size_t got = input.Read(reinterpret_cast<char*>(in.data()), in.size());
      if (got == 0) RefuseStream(input, "the compressed data ends before the end of its stream");
      inflater.Feed(in.data(), got);
    }
    const std::size_t input_before = inflater.InputLeft();
    const InflateStep step = inflater.Inflate(writer.block());
    if (step.state == InflateStep::State::kRejected) {
      writer.Finish();
      return std::nullopt;
    }
    total += static_cast<std::int64_t>(step.produced);
    CheckLimit(input, limit, total);
    if (step.produced > 0) writer.Write(step.produced);
    if (step.state == InflateStep::State::kEnded) {
      writer.Finish();
      return total;
    }
    if (step.produced == 0 && inflater.InputLeft() == input_before)
      RefuseStream(input, "the stream does not go on");
  }
}

}  // namespace

std::int64_t InflateStream(DatInput& input, DatOutput& output, std::optional<std::int64_t> limit) {
#ifdef QUORRIN_HAVE_ISAL
  const std::int64_t start = input.position();
  IsalInflater isal;
  if (std::optional<std::int64_t> total = PumpStream(input, output, limit, isal)) return *total;
  input.Seek(start);
  output.Restart();
#endif
  ZlibInflater zlib(input);
  return PumpStream(input, output, limit, zlib).value();  // zlib rejects by throwing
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
