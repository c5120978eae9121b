#pragma once
// Binary files for the archive code: large buffers under block-sized reads
// and writes (requests as large as the buffer pass straight through, without
// a copy), errors that name the file, and output that disappears unless it
// was completed.

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorrin {

class DatInput {
 public:
  // Throws IoError naming the file when it cannot be opened.
  explicit DatInput(const std::filesystem::path& file);
  DatInput(const DatInput&) = delete;
  DatInput& operator=(const DatInput&) = delete;

  std::int64_t size() const { return size_; }
  const std::filesystem::path& path() const { return path_; }
  void Seek(std::int64_t offset);
  // The offset the next Read starts at.
  std::int64_t position() const { return file_position_ - static_cast<std::int64_t>(ready_ - next_); }
  // Reads up to `length` bytes; fewer only at the end of the file. Throws
  // IoError on a read error.
  std::size_t Read(char* target, std::size_t length);

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::size_t ReadFromFile(char* target, std::size_t length);

  std::filesystem::path path_;
  std::vector<char> buffer_;
  std::size_t next_ = 0;   // first unread byte of buffer_
  std::size_t ready_ = 0;  // bytes of buffer_ holding data
  std::unique_ptr<std::FILE, Closer> file_;
  std::int64_t file_position_ = 0;  // of the FILE, past what buffer_ holds
  std::int64_t size_ = 0;
};

// A file being written. Unless Commit() completes it, the destructor closes
// and deletes it, so a failure never leaves half a file behind.
class DatOutput {
 public:
  enum class Mode { kReplace, kCreateNew };
  // kCreateNew refuses (IoError) when the file exists already.
  DatOutput(const std::filesystem::path& file, Mode mode);
  ~DatOutput();
  DatOutput(const DatOutput&) = delete;
  DatOutput& operator=(const DatOutput&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::int64_t written() const { return written_; }
  void Write(const char* bytes, std::size_t length);
  // Drops everything written so far (the file becomes empty), for output
  // that is to be made again another way.
  void Restart();
  // Flushes and closes the file; throws IoError when that fails.
  void Commit();

 private:
  void Flush();
  void WriteToFile(const char* bytes, std::size_t length);

  std::filesystem::path path_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::FILE* file_ = nullptr;
  std::int64_t written_ = 0;
};

// Copies `length` bytes from the input's current position to `output` in
// large blocks. Answers the bytes copied: fewer only when the input ended.
std::int64_t DatCopyBytes(DatInput& input, DatOutput& output, std::int64_t length);

// The number of threads to work on `items` things: `asked` when above 0,
// else one per core; never more than the items, never fewer than one.
int DatWorkerCount(int asked, std::size_t items);

// Writes blocks to a DatOutput on a second thread while the caller produces
// the next one, so that inflating a large entry and writing it overlap when
// the machine has a core to spare. The caller fills block(), hands it over
// with Write() (which gives back the spare block to fill next) and ends with
// Finish(). A write error comes out of the next Write() or Finish(). The
// thread never outlives the object, and the output must outlive both.
class DatBackgroundWriter {
 public:
  DatBackgroundWriter(DatOutput& output, std::size_t block_bytes);
  ~DatBackgroundWriter();
  DatBackgroundWriter(const DatBackgroundWriter&) = delete;
  DatBackgroundWriter& operator=(const DatBackgroundWriter&) = delete;

  std::vector<char>& block() { return filling_; }
  // Queues the first `length` bytes of block(); waits while the previous
  // block is still being written.
  void Write(std::size_t length);
  // Waits for the last block and stops the thread.
  void Finish();

 private:
  void Run();
  void WaitUntilIdle(std::unique_lock<std::mutex>& lock);

  DatOutput& output_;
  std::vector<char> filling_;
  std::vector<char> writing_;  // the thread's alone while busy_ is set
  std::size_t writing_length_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;
  bool stop_ = false;
  std::exception_ptr error_;
  std::thread thread_;  // declared last: it starts once everything above exists
};

}  // namespace quorrin
