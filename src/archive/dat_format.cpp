/*
 * Reads an archive's directory from a stream and encodes entry lists back into bytes.
 * DatReadDirectory starts at the end of the file, where the last word gives the distance back to
 * the entry count, and ReadEntries goes on from there up to the footer. DatReadCacheEntries runs
 * the same entry reader on a stream that begins with the count. Reading goes through RegionReader,
 * which never passes the end of its region; damaged data ends in IoError, and counts or names over
 * the limits in LimitError.
 */
#include "archive/dat_format.h"

#include <cstring>

#include "platform/errors.h"

namespace quorrin {

namespace {

std::int32_t DecodeWord(const char* bytes) {
  // The step through unsigned char matters: a byte of 0xFF in a signed char would otherwise widen
  // to -1 and set all the higher bits.
  auto b = [bytes](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
  // Lowest byte first, whatever the machine's own order: 01 02 00 00 gives 1 + 2 * 256 = 513.
  return static_cast<std::int32_t>(b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24));
}

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

[[noreturn]] void Damaged(std::string_view display_name, const std::string& what) {
  throw IoError("Cannot read the directory of " + Quoted(display_name) + ": " + what);
}

// Reads a region [begin, end) of a stream in large chunks, so that a
// directory of tens of thousands of entries costs a handful of reads rather
// than seven stream calls per entry. Every read is checked against `end`.
class RegionReader {
 public:
  // Keeps `display_name` as a view and `in` by reference, so both must outlive the reader.
  RegionReader(std::istream& in, std::int64_t begin, std::int64_t end, std::string_view display_name)
      : in_(in), position_(begin), end_(end), display_name_(display_name) {
    // An earlier read may have left the stream in a failed state, in which seekg would do nothing.
    in_.clear();
    in_.seekg(begin);
    if (!in_) Fail("cannot seek to offset " + std::to_string(begin));
  }

  std::int64_t position() const { return position_; }
  std::int64_t left() const { return end_ - position_; }

  std::int32_t Word(const char* what) {
    char bytes[4];
    Bytes(bytes, 4, what);
    return DecodeWord(bytes);
  }

  void Bytes(char* target, std::int64_t length, const char* what) {
    // Checked before anything is copied, so a field that does not fit is refused whole. A negative
    // length would pass and copy nothing, which is why ReadEntries refuses one before it gets
    // here.
    if (length > left()) {
      Fail(std::string(what) + " at offset " + std::to_string(position_) +
           " runs past the end of its data (" + std::to_string(end_) + ")");
    }
    while (length > 0) {
      // A request may span several chunks. Refill runs only once the buffer is used up, so
      // position_ is then also where the stream stands.
      if (next_ == buffer_.size()) Refill();
      std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(length), buffer_.size() - next_);
      std::memcpy(target, buffer_.data() + next_, take);
      next_ += take;
      target += take;
      position_ += static_cast<std::int64_t>(take);
      length -= static_cast<std::int64_t>(take);
    }
  }

  [[noreturn]] void Fail(const std::string& what) const { Damaged(display_name_, what); }
  [[noreturn]] void Limit(const std::string& what) const {
    throw LimitError("Cannot read the directory of " + Quoted(display_name_) + ": " + what);
  }

 private:
  void Refill() {
    std::int64_t unread = end_ - position_;
    // The last chunk is cut to the region: 600000 bytes are read as 262144, 262144 and 75712.
    buffer_.resize(static_cast<std::size_t>(std::min<std::int64_t>(unread, kChunk)));
    in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    // The region was worked out from the file size the caller gave; a stream that holds less is
    // reported here.
    if (in_.gcount() != static_cast<std::streamsize>(buffer_.size())) {
      Fail("the file ends early at offset " + std::to_string(position_ + in_.gcount()));
    }
    next_ = 0;
  }

  static constexpr std::int64_t kChunk = 256 * 1024;
  std::istream& in_;
  std::int64_t position_;
  std::int64_t end_;
  std::string_view display_name_;
  std::vector<char> buffer_;
  std::size_t next_ = 0;
};

struct EntryReading {
  Ui* ui = nullptr;
  const DatProgress* progress = nullptr;
};

void Report(const EntryReading& reading, int read, int total) {
  // Progress is optional in two ways: the cache reader passes no pointer, and a caller of
  // DatReadDirectory may pass an empty function.
  if (reading.progress != nullptr && *reading.progress) (*reading.progress)(read, total);
}

// Reads the count word and the entries that follow it, up to the region's end.
std::vector<DatEntry> ReadEntries(RegionReader& reader, const EntryReading& reading) {
  std::int64_t count_at = reader.position();
  std::int32_t count = reader.Word("the entry count");
  if (count < 0) {
    reader.Fail("the entry count " + std::to_string(count) + " at offset " + std::to_string(count_at) +
                " is negative");
  }
  if (count > kDatMaxEntries) {
    reader.Limit("it claims " + std::to_string(count) + " entries; a directory holds at most " +
                 std::to_string(kDatMaxEntries));
  }
  // Done before the table is allocated, so a damaged count cannot ask for memory the directory has
  // no bytes for. The product is taken in 64 bits so that it cannot overflow.
  if (static_cast<std::int64_t>(count) * kDatMinEntryBytes > reader.left()) {
    reader.Fail("it claims " + std::to_string(count) + " entries, more than its " +
                std::to_string(reader.left()) + " bytes of directory can hold");
  }
  std::vector<DatEntry> entries(static_cast<std::size_t>(count));
  char name[kDatMaxNameLength];
  Report(reading, 0, count);
  for (int i = 0; i < count; ++i) {
    if (reading.ui != nullptr) reading.ui->ProcessEvents();
    DatEntry& entry = entries[static_cast<std::size_t>(i)];
    std::int64_t entry_at = reader.position();
    entry.name_length = reader.Word("a name length");
    // This check keeps Bytes inside `name`: a length of 256 fills the buffer exactly, and 257 is
    // refused.
    if (entry.name_length < 0 || entry.name_length > kDatMaxNameLength) {
      std::string where = "entry " + std::to_string(i) + " at offset " + std::to_string(entry_at);
      if (entry.name_length < 0) reader.Fail(where + " has a negative name length");
      reader.Limit(where + " has a name of " + std::to_string(entry.name_length) + " bytes; at most " +
                   std::to_string(kDatMaxNameLength) + " are allowed");
    }
    reader.Bytes(name, entry.name_length, "a name");
    // Stops at the first NUL, or at the stored length when there is none. The name can therefore
    // be shorter than name_length - 1, and a length of 0 gives an empty name.
    entry.name.assign(name, strnlen(name, static_cast<std::size_t>(entry.name_length)));
    entry.extra = reader.Word("the extra word");
    entry.storage = reader.Word("the storage word");
    entry.size = reader.Word("the size");
    entry.packed_size = reader.Word("the packed size");
    entry.offset = reader.Word("the offset");
    // Reports every 1024 entries to keep the calls few. The call after the loop makes sure the
    // total is reported, so 2048 entries give 0, 1024, 2048 and 2048 again.
    if ((i + 1) % 1024 == 0) Report(reading, i + 1, count);
  }
  Report(reading, count, count);
  return entries;
}

}  // namespace

void DatAppendWord(std::string& bytes, std::int32_t word) {
  // Unsigned, so that negative words shift cleanly; the bytes come out in the order DecodeWord
  // expects, 513 as 01 02 00 00.
  auto value = static_cast<std::uint32_t>(word);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

DatDirectory DatReadDirectory(std::istream& in, std::int64_t file_size, std::string_view display_name, Ui* ui,
                              const DatProgress& progress) {
  DatDirectory directory;
  directory.file_size = file_size;
  // The least a file can hold is the footer and the 4-byte entry count.
  if (file_size < kDatFooterBytes + 4) {
    Damaged(display_name,
            "the file holds " + std::to_string(file_size) + " bytes, too few for a DAT archive");
  }
  RegionReader tail(in, file_size - kDatFooterBytes, file_size, display_name);
  // The words are read in file order, so the footer words have to be taken before the distance
  // that follows them.
  for (auto& word : directory.footer) word = tail.Word("a footer word");
  std::int64_t distance = tail.Word("the directory distance");
  // The count word must lie inside the file and before the footer.
  if (distance < kDatFooterBytes + 4 || distance > file_size) {
    tail.Fail("the directory distance " + std::to_string(distance) + " at offset " +
              std::to_string(file_size - 4) + " points outside the file of " + std::to_string(file_size) +
              " bytes");
  }
  // The distance counts back from the end of the file: 200 in a file of 1000 bytes puts the count
  // at offset 800. This reader moves the same stream, so `tail` must not read any more.
  RegionReader reader(in, file_size - distance, file_size - kDatFooterBytes, display_name);
  directory.entries = ReadEntries(reader, EntryReading{ui, &progress});
  return directory;
}

std::vector<DatEntry> DatReadCacheEntries(std::istream& in, std::int64_t file_size,
                                          std::string_view display_name) {
  // There is no footer here, so the region is the whole stream.
  RegionReader reader(in, 0, file_size, display_name);
  return ReadEntries(reader, EntryReading{});
}

std::string DatEncodeDirectory(const std::vector<DatEntry>& entries) {
  std::string bytes;
  // An estimate that saves most regrowing: 24 bytes for the six words, one for the NUL and 23 for
  // the name. Longer names only make the string grow.
  bytes.reserve(4 + entries.size() * 48);
  DatAppendWord(bytes, static_cast<std::int32_t>(entries.size()));
  for (const auto& entry : entries) {
    // The length comes from the name and not from entry.name_length, so bytes that followed the
    // first NUL in the archive are not written again: "a.mes" is stored with length 6.
    DatAppendWord(bytes, static_cast<std::int32_t>(entry.name.size() + 1));
    bytes += entry.name;
    bytes.push_back('\0');
    DatAppendWord(bytes, entry.extra);
    DatAppendWord(bytes, entry.storage);
    DatAppendWord(bytes, entry.size);
    DatAppendWord(bytes, entry.packed_size);
    DatAppendWord(bytes, entry.offset);
  }
  return bytes;
}

}  // namespace quorrin
