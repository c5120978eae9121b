/*
 * Builds archives from front to back: entry data goes straight into a temporary file while the
 * matching records gather in memory, and Finish appends the directory and footer and renames the
 * file into place. DatPackFolder lists, sorts and checks the files of a folder, then feeds them to
 * a DatWriter in that order. With compression on, ParallelCompressor deflates the smaller files on
 * worker threads, and a bounded window keeps them from running far ahead of the writer. The writer
 * itself is used on the calling thread alone, so the order of the data does not depend on which
 * worker ends first.
 */
#include "archive/dat_writer.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "archive/dat_format.h"
#include "archive/dat_unpack.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace quorrin {

namespace {

constexpr std::int64_t kMaxArchiveBytes = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kChunk = 64 * 1024;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Tests only the upper end, so callers pass sizes of 0 or more: 2147483647 is returned unchanged
// and 2147483648 throws. The same limit serves for entry sizes, offsets and the file as a whole.
std::int32_t CheckedSize(std::int64_t size, std::string_view name) {
  if (size > kMaxArchiveBytes) {
    throw LimitError("Cannot pack " + Quoted(name) + ": " + std::to_string(size) +
                     " bytes is more than an archive entry can hold");
  }
  return static_cast<std::int32_t>(size);
}

}  // namespace

DatWriter::DatWriter(std::filesystem::path archive) : archive_(std::move(archive)) {
  std::random_device seed;
  temporary_ = archive_;
  temporary_ += ".tmp-" + std::to_string(seed() % 1000000);
  output_ = std::make_unique<DatOutput>(temporary_, DatOutput::Mode::kCreateNew);
}

// The DatOutput removes the unfinished temporary file.
DatWriter::~DatWriter() = default;

// Called by Add, AddFile and AddCompressed before they write, so a refused name leaves no data
// behind; AddRaw skips it. The 1 added to the length is for the closing NUL.
void DatWriter::CheckRoom(std::string_view name) const {
  if (entries_.size() >= static_cast<std::size_t>(kDatMaxEntries)) {
    throw LimitError("Cannot pack " + Quoted(name) + ": an archive holds at most " +
                     std::to_string(kDatMaxEntries) + " entries");
  }
  if (name.size() + 1 > static_cast<std::size_t>(kDatMaxNameLength)) {
    throw LimitError("Cannot pack " + Quoted(name) + ": a name may be at most " +
                     std::to_string(kDatMaxNameLength - 1) + " bytes long");
  }
  if (name.find('\0') != std::string_view::npos || name.empty()) {
    throw IoError("Cannot pack an entry whose name is empty or holds a NUL byte");
  }
}

std::int32_t DatWriter::NextOffset() const {
  return CheckedSize(output_->written(), archive_.filename().string());
}

void DatWriter::AddRaw(DatEntry entry, std::string_view data) {
  entry.offset = NextOffset();
  entry.name_length = static_cast<std::int32_t>(entry.name.size() + 1);
  output_->Write(data.data(), data.size());
  // Called for its check alone: it throws when the data just written took the file past the 32-bit
  // limit, before the entry is listed.
  NextOffset();
  entries_.push_back(std::move(entry));
}

void DatWriter::Compress(std::string_view name, std::int32_t size, int level,
                         const std::function<std::size_t(char*, std::size_t)>& read) {
  DatEntry entry;
  entry.name = name;
  entry.storage = kDatZlib;
  entry.size = size;
  entry.offset = NextOffset();

  z_stream stream{};
  if (deflateInit(&stream, std::min(level, Z_BEST_COMPRESSION)) != Z_OK)
    throw IoError("Cannot start compressing " + Quoted(name));
  struct End {
    z_stream* stream;
    ~End() { deflateEnd(stream); }
  } end{&stream};
  std::vector<char> in(kChunk);
  std::vector<char> out(kChunk);
  std::int64_t packed = 0;
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH) {
    std::size_t got = read(in.data(), in.size());
    // A read of 0 bytes means the end of the input, and deflate is then told to finish. Empty
    // input takes this way on the first round and still gives a complete zlib stream.
    flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = reinterpret_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(got);
    // A full output buffer may mean that deflate has more to give, so it is called again with an
    // empty one. Room left over means that the input is used up, so the next round may refill
    // `in`.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(out.data());
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, flush);
      std::size_t produced = out.size() - stream.avail_out;
      output_->Write(out.data(), produced);
      packed += static_cast<std::int64_t>(produced);
    } while (stream.avail_out == 0);
  }
  entry.packed_size = CheckedSize(packed, name);
  NextOffset();
  entries_.push_back(std::move(entry));
}

void DatWriter::AddCompressed(std::string_view name, std::int32_t size, std::string_view packed) {
  CheckRoom(name);
  DatEntry entry;
  entry.name = name;
  entry.storage = kDatZlib;
  entry.size = size;
  entry.packed_size = CheckedSize(static_cast<std::int64_t>(packed.size()), name);
  AddRaw(std::move(entry), packed);
}

void DatWriter::Add(std::string_view name, std::string_view bytes, bool compress) {
  CheckRoom(name);
  std::int32_t size = CheckedSize(static_cast<std::int64_t>(bytes.size()), name);
  if (!compress) {
    DatEntry entry;
    entry.name = name;
    entry.storage = kDatStored;
    entry.size = size;
    AddRaw(std::move(entry), bytes);
    return;
  }
  std::size_t next = 0;
  // Hands out the bytes in pieces: 100000 bytes with a 65536-byte buffer give 65536, 34464 and
  // then 0, which ends the loop in Compress.
  Compress(name, size, Z_DEFAULT_COMPRESSION, [&bytes, &next](char* target, std::size_t length) {
    std::size_t take = std::min(length, bytes.size() - next);
    std::memcpy(target, bytes.data() + next, take);
    next += take;
    return take;
  });
}

void DatWriter::AddFile(std::string_view name, const std::filesystem::path& file, bool compress, int level) {
  CheckRoom(name);
  DatInput input(file);
  std::int32_t size = CheckedSize(input.size(), name);
  std::int64_t read_so_far = 0;
  auto read = [&input, &read_so_far](char* target, std::size_t length) {
    std::size_t got = input.Read(target, length);
    read_so_far += static_cast<std::int64_t>(got);
    return got;
  };
  if (compress) {
    Compress(name, size, level, read);
  } else {
    DatEntry entry;
    entry.name = name;
    entry.storage = kDatStored;
    entry.size = size;
    entry.offset = NextOffset();
    entry.name_length = static_cast<std::int32_t>(entry.name.size() + 1);
    std::vector<char> chunk(kChunk);
    while (std::size_t got = read(chunk.data(), chunk.size())) output_->Write(chunk.data(), got);
    NextOffset();
    entries_.push_back(std::move(entry));
  }
  // The entry was given the size the file had when opened, so a file that grew or shrank would
  // leave a wrong size in the directory. The entry is already listed by now; after this throw the
  // writer must be dropped without calling Finish.
  if (read_so_far != size) {
    throw IoError("Cannot pack " + Quoted(PathText(file)) + ": it changed size while being read");
  }
}

void DatWriter::Finish(const DatFooter& footer) {
  std::string tail = DatEncodeDirectory(entries_);
  // The distance covers the directory, the five footer words and itself: 6 words of 4 bytes make
  // 24, so a directory of 100 bytes gives 124. Counted back from the end of the file, it leads to
  // the start of the directory.
  std::int64_t distance = static_cast<std::int64_t>(tail.size()) + 24;
  for (std::int32_t word : footer) DatAppendWord(tail, word);
  DatAppendWord(tail, CheckedSize(distance, archive_.filename().string()));
  output_->Write(tail.data(), tail.size());
  CheckedSize(output_->written(), archive_.filename().string());
  output_->Commit();
  std::error_code error;
  std::filesystem::rename(temporary_, archive_, error);
  if (error) {
    std::filesystem::remove(temporary_, error);
    throw IoError("Cannot create " + Quoted(PathText(archive_)) + ": " + error.message());
  }
}

namespace {

// Files compressed on worker threads, handed to the writer in name order. A
// file too large to hold whole is left to the writer, which streams it.
class ParallelCompressor {
 public:
  struct Result {
    bool whole = false;  // false: the writer streams the file itself
    std::int32_t size = 0;
    std::string packed;
  };

  // `files` is kept by reference and must outlive this object. `jobs` must be at least 1 when
  // there are files, or Next would wait forever. With 4 jobs the window is 16 files.
  ParallelCompressor(const std::vector<std::filesystem::path>& files, int level, int jobs)
      : files_(files), level_(level), slots_(files.size()), window_(static_cast<std::size_t>(jobs) * 4) {
    for (int i = 0; i < jobs; ++i) workers_.emplace_back([this] { Work(); });
  }
  ~ParallelCompressor() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (auto& worker : workers_) worker.join();
  }
  ParallelCompressor(const ParallelCompressor&) = delete;
  ParallelCompressor& operator=(const ParallelCompressor&) = delete;

  // The next file's result, in order; rethrows what went wrong with it.
  Result Next() {
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[next_out_];
    changed_.wait(lock, [&slot] { return slot.done; });
    ++next_out_;
    changed_.notify_all();
    if (slot.error) std::rethrow_exception(slot.error);
    return std::move(slot.result);
  }

 private:
  struct Slot {
    bool done = false;
    Result result;
    std::exception_ptr error;
  };

  void Work() {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        // At most a window of files ahead of the writer is held in memory.
        changed_.wait(
            lock, [this] { return stop_ || (next_in_ < files_.size() && next_in_ < next_out_ + window_); });
        // Workers do not end when the files run out; they sleep in the wait above until the
        // destructor sets stop_.
        if (stop_) return;
        index = next_in_++;
      }
      Slot made;
      try {
        std::error_code error;
        const auto size = std::filesystem::file_size(files_[index], error);
        if (!error && size <= kWholeInflateLimit) {
          const std::string bytes = ReadWholeFile(files_[index]);
          made.result.whole = true;
          made.result.size = CheckedSize(static_cast<std::int64_t>(bytes.size()), PathText(files_[index]));
          made.result.packed = DeflateWhole(bytes, level_);
        }
      } catch (...) {
        // Kept until Next reaches this file, so the failure reported is the first in name order
        // and not the first in time.
        made.error = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        made.done = true;
        slots_[index] = std::move(made);
      }
      changed_.notify_all();
    }
  }

  const std::vector<std::filesystem::path>& files_;
  const int level_;
  std::vector<Slot> slots_;
  const std::size_t window_;
  // Guarded by mutex_, like stop_ and the slots. next_in_ stays at most window_ ahead of
  // next_out_: with a window of 16 and nothing handed out yet, files 0 to 15 may be started, and
  // file 16 must wait until Next has taken the first.
  std::size_t next_in_ = 0;
  std::size_t next_out_ = 0;
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> workers_;  // last: they start once everything above exists
};

}  // namespace

int DatPackFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
                  const DatPackOptions& options) {
  if (options.level < kMinDeflateLevel || options.level > kMaxDeflateLevel) {
    throw IoError("Cannot pack at level " + std::to_string(options.level) + ": levels go from " +
                  std::to_string(kMinDeflateLevel) + " to " + std::to_string(kMaxDeflateLevel));
  }
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    throw IoError("Cannot pack " + Quoted(PathText(folder)) + ": it is not a folder");
  }
  std::vector<std::filesystem::path> files;
  std::filesystem::recursive_directory_iterator it(folder, error);
  if (error) throw IoError("Cannot read the folder " + Quoted(PathText(folder)) + ": " + error.message());
  // After a failed increment the iterator equals the end, so the loop just stops; the test after
  // it tells a read error from a finished walk.
  for (; it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    // An earlier copy of the archive inside the folder is not packed into itself.
    std::error_code not_compared;
    if (it->is_regular_file() && !std::filesystem::equivalent(it->path(), archive, not_compared)) {
      files.push_back(it->path().lexically_relative(folder));
    }
  }
  if (error) throw IoError("Cannot read the folder " + Quoted(PathText(folder)) + ": " + error.message());
  std::sort(files.begin(), files.end());
  // A name the unpacking refuses is not stored: nothing is written then.
  for (const auto& relative : files) {
    for (const auto& part : relative) {
      if (const std::string reserved = DatReservedNameReason(PathText(part)); !reserved.empty()) {
        throw IoError("Cannot pack " + Quoted(PathText(folder)) + ": the file " + Quoted(PathText(relative)) +
                      " cannot be stored: " + reserved + "; nothing was written");
      }
    }
  }

  std::vector<std::filesystem::path> full;
  full.reserve(files.size());
  for (const auto& relative : files) full.push_back(folder / relative);
  const int jobs = DatWorkerCount(options.jobs, files.size());

  // Made only after the walk, so its temporary file is not in the list when the archive lies
  // inside the folder, and after the name checks, which promise that nothing was written.
  DatWriter writer(archive);
  // Declared after `full` and `writer`, so on a throw it is destroyed first and joins its threads
  // while the paths they read still exist.
  std::optional<ParallelCompressor> compressor;
  if (options.compress) compressor.emplace(full, options.level, jobs);
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string name;
    for (const auto& part : files[i]) {
      if (!name.empty()) name += '\\';
      name += PathText(part);
    }
    if (compressor) {
      // Called once for each file, even for those that AddFile then streams; skipping a call would
      // pair later names with the wrong data.
      ParallelCompressor::Result made = compressor->Next();
      if (made.whole) {
        writer.AddCompressed(name, made.size, made.packed);
        continue;
      }
    }
    writer.AddFile(name, full[i], options.compress, options.level);
  }
  writer.Finish();
  return static_cast<int>(files.size());
}

// Only the directory is written, with no footer behind it; the offsets in it still refer to the
// archive that `header` describes.
void DatWriteCache(const DatArchive& header, const std::filesystem::path& cache_file) {
  WriteFileAtomically(cache_file, DatEncodeDirectory(header.entries()));
}

}  // namespace quorrin
