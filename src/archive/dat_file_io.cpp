/*
 * Buffers reads and writes on C files and reports failures as IoError with the file's name.
 * DatInput serves small reads from one buffer; DatOutput gathers small writes and deletes its file
 * unless Commit completes it. DatCopyBytes joins the two. DatBackgroundWriter runs
 * DatOutput::Write on a second thread and trades two blocks with the caller under one mutex, so
 * its Finish has to come before the output's Commit.
 */
#include "archive/dat_file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"

namespace quorrin {

namespace {

// Block-sized reads and writes go through a buffer this large, so a file of
// 50 MB costs a few hundred system calls rather than thousands.
constexpr std::size_t kBufferBytes = 256 * 1024;

// Callers set errno to 0 before the operation, so a failure that sets no errno adds nothing here
// instead of an older, unrelated reason.
std::string Reason(int error) {
  return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

std::string Quoted(const std::filesystem::path& file) { return "\"" + PathText(file) + "\""; }

}  // namespace

DatInput::DatInput(const std::filesystem::path& file) : path_(file), buffer_(kBufferBytes) {
  errno = 0;
  std::error_code error;
  // On POSIX systems fopen can open a folder for reading and only the first read fails, so this is
  // checked up front.
  if (std::filesystem::is_directory(file, error))
    throw IoError("Cannot open " + Quoted(file) + ": it is a folder");
  file_.reset(OpenCFile(file, "rb"));
  if (!file_) throw IoError("Cannot open " + Quoted(file) + Reason(errno));
  // buffer_ does the buffering; a second buffer in the C library would only copy the bytes twice.
  std::setvbuf(file_.get(), nullptr, _IONBF, 0);
  auto size = std::filesystem::file_size(file, error);
  if (error) throw IoError("Cannot find the size of " + Quoted(file) + ": " + error.message());
  size_ = static_cast<std::int64_t>(size);
}

void DatInput::Seek(std::int64_t offset) {
  // The buffered bytes belong to the old position and must not be served after the move.
  next_ = ready_ = 0;
  if (offset < 0 || offset > size_ || !SeekCFile(file_.get(), offset)) {
    throw IoError("Cannot seek to offset " + std::to_string(offset) + " in " + Quoted(path_) + " of " +
                  std::to_string(size_) + " bytes");
  }
  file_position_ = offset;
}

std::size_t DatInput::ReadFromFile(char* target, std::size_t length) {
  errno = 0;
  std::size_t got = std::fread(target, 1, length, file_.get());
  // A short fread means either the end of the file or an error, and ferror tells them apart.
  if (got < length && std::ferror(file_.get())) throw IoError("Cannot read " + Quoted(path_) + Reason(errno));
  // Counts what has left the FILE, including bytes still waiting in buffer_. After a refill of
  // 262144 bytes of which 100 were taken, position() gives 262144 - 262044 = 100.
  file_position_ += static_cast<std::int64_t>(got);
  return got;
}

std::size_t DatInput::Read(char* target, std::size_t length) {
  std::size_t got = 0;
  while (got < length) {
    if (next_ == ready_) {
      // The buffer is empty here, so reading straight into the target keeps the bytes in order.
      if (length - got >= buffer_.size()) return got + ReadFromFile(target + got, length - got);
      ready_ = ReadFromFile(buffer_.data(), buffer_.size());
      next_ = 0;
      if (ready_ == 0) break;
    }
    std::size_t take = std::min(length - got, ready_ - next_);
    std::memcpy(target + got, buffer_.data() + next_, take);
    next_ += take;
    got += take;
  }
  return got;
}

DatOutput::DatOutput(const std::filesystem::path& file, Mode mode) : path_(file), buffer_(kBufferBytes) {
  // Only regular files are written, and so only they are ever removed again.
  std::error_code error;
  // A symbolic link is looked at itself, not its target, and is refused as not regular.
  auto status = std::filesystem::symlink_status(file, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    throw IoError("Cannot write " + Quoted(file) + ": it is not a regular file");
  }
  errno = 0;
  // The "x" makes the existence check and the creation one step, so no other program can create
  // the file in between.
  file_ = OpenCFile(file, mode == Mode::kCreateNew ? "wbx" : "wb");
  // A constructor that throws runs no destructor, so a file that could not be opened or existed
  // already is not deleted.
  if (file_ == nullptr) {
    if (mode == Mode::kCreateNew && errno == EEXIST) {
      throw IoError("Cannot create " + Quoted(file) + ": a file of that name exists already");
    }
    throw IoError("Cannot create " + Quoted(file) + Reason(errno));
  }
  std::setvbuf(file_, nullptr, _IONBF, 0);
}

DatOutput::~DatOutput() {
  if (file_ == nullptr) return;
  // Closed before it is removed, as Windows does not normally delete a file that is open this way.
  std::fclose(file_);
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

void DatOutput::WriteToFile(const char* bytes, std::size_t length) {
  errno = 0;
  if (std::fwrite(bytes, 1, length, file_) != length) {
    throw IoError("Cannot write to " + Quoted(path_) + Reason(errno));
  }
}

void DatOutput::Flush() {
  if (used_ == 0) return;
  WriteToFile(buffer_.data(), used_);
  used_ = 0;
}

void DatOutput::Write(const char* bytes, std::size_t length) {
  // Flushing first keeps the order, and leaves the buffer empty for a large write that goes past
  // it. With 262000 of 262144 bytes used, 200 more do not fit: the 262000 are written and the 200
  // start the buffer anew.
  if (used_ + length > buffer_.size()) Flush();
  if (length >= buffer_.size()) {
    WriteToFile(bytes, length);
  } else {
    std::memcpy(buffer_.data() + used_, bytes, length);
    used_ += length;
  }
  written_ += static_cast<std::int64_t>(length);
}

void DatOutput::Restart() {
  used_ = 0;
  written_ = 0;
  errno = 0;
  // Back to the start before the file is cut, or the next write would land at the old offset and
  // leave a gap of zeros before it.
  if (std::fflush(file_) != 0 || !SeekCFile(file_, 0)) {
    throw IoError("Cannot write to " + Quoted(path_) + Reason(errno));
  }
  std::error_code error;
  std::filesystem::resize_file(path_, 0, error);
  if (error) throw IoError("Cannot empty " + Quoted(path_) + ": " + error.message());
}

void DatOutput::Commit() {
  Flush();  // on failure the destructor closes and removes the file
  errno = 0;
  bool closed = std::fclose(file_) == 0;
  // Saved at once, because removing the file below may change errno.
  int error = errno;
  // fclose ends the FILE even when it fails, so the destructor must not close it again.
  file_ = nullptr;
  if (!closed) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    throw IoError("Cannot write to " + Quoted(path_) + Reason(error));
  }
}

std::int64_t DatCopyBytes(DatInput& input, DatOutput& output, std::int64_t length) {
  // Blocks as large as the files' buffers pass straight through them; the
  // block is no larger than the copy, and not cleared, as small copies are many.
  constexpr std::int64_t kBlockBytes = 1024 * 1024;
  // A length of 0 or less gives an empty block, and the loop below does not run.
  const auto block_bytes = static_cast<std::size_t>(std::clamp<std::int64_t>(length, 0, kBlockBytes));
  const auto block = std::make_unique_for_overwrite<char[]>(block_bytes);
  std::int64_t copied = 0;
  while (copied < length) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(length - copied, kBlockBytes));
    const std::size_t got = input.Read(block.get(), want);
    output.Write(block.get(), got);
    copied += static_cast<std::int64_t>(got);
    if (got < want) break;
  }
  return copied;
}

int DatWorkerCount(int asked, std::size_t items) {
  // hardware_concurrency may answer 0 when the number of cores is unknown, hence the floor of 1.
  const int wanted = asked > 0 ? asked : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // 8 threads asked for 3 items gives 3; no items at all still gives 1.
  return static_cast<int>(std::clamp<std::size_t>(items, 1, static_cast<std::size_t>(wanted)));
}

DatBackgroundWriter::DatBackgroundWriter(DatOutput& output, std::size_t block_bytes)
    : output_(output), filling_(block_bytes), writing_(block_bytes), thread_([this] { Run(); }) {}

DatBackgroundWriter::~DatBackgroundWriter() {
  {
    std::unique_lock lock(mutex_);
    // Set under the mutex, so the thread cannot miss it between testing its condition and going to
    // sleep.
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DatBackgroundWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stop_; });
    // busy_ is tested before stopping, so a block handed over before the stop is still written.
    if (!busy_) return;
    // The write runs unlocked so the caller can fill the other block meanwhile; writing_ stays
    // untouched because Write waits for busy_ to clear before it swaps.
    lock.unlock();
    std::exception_ptr error;
    try {
      output_.Write(writing_.data(), writing_length_);
    } catch (...) {
      // An exception that left the thread's function would end the program, so it is carried over
      // to the caller.
      error = std::current_exception();
    }
    lock.lock();
    // The first error is kept and never cleared, so every later Write or Finish throws it again.
    if (error && !error_) error_ = error;
    busy_ = false;
    changed_.notify_all();
  }
}

// The caller holds `lock`; the wait releases it while sleeping and has it again on return.
void DatBackgroundWriter::WaitUntilIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !busy_; });
  if (error_) std::rethrow_exception(error_);
}

void DatBackgroundWriter::Write(std::size_t length) {
  {
    std::unique_lock lock(mutex_);
    WaitUntilIdle(lock);
    // Trades the blocks without copying. Pointers the caller took into block() now belong to the
    // thread's block, so they must be fetched again.
    filling_.swap(writing_);
    writing_length_ = length;
    busy_ = true;
  }
  changed_.notify_all();
}

void DatBackgroundWriter::Finish() {
  {
    std::unique_lock lock(mutex_);
    WaitUntilIdle(lock);
    stop_ = true;
  }
  changed_.notify_all();
  // If the wait above throws, this is not reached and the destructor stops and joins the thread
  // instead. After a normal Finish the thread is gone, so no further block may be queued.
  thread_.join();
}

}  // namespace quorrin
