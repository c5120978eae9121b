/*
 * Reads, writes and replaces whole files as bytes, and turns paths into UTF-8 text and back.
 * Creating and appending share WriteWith, which reports stream failures as IoError; the atomic
 * write adds a temporary file and a rename on top. The two C file helpers report failure by their
 * return value instead of throwing.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/errors.h"

namespace quorrin {

namespace {

// Callers set errno to 0 before opening, so an old error is not reported as the reason; when it is
// still 0, the message simply ends without one.
std::string Reason() { return errno != 0 ? std::string(": ") + std::strerror(errno) : std::string(); }

void WriteWith(const std::filesystem::path& file, std::string_view bytes, std::ios::openmode mode,
               const char* what) {
  errno = 0;
  std::ofstream out(file, mode | std::ios::binary);
  if (!out) throw IoError(std::string("Cannot ") + what + " \"" + PathText(file) + "\"" + Reason());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a full disk may show only now. The stream is
  // therefore checked after this call.
  out.close();
  if (!out) throw IoError("Cannot write to \"" + PathText(file) + "\"" + Reason());
}

}  // namespace

std::string PathText(const std::filesystem::path& path) {
  // u8string() yields char8_t characters, which do not convert to std::string by themselves; the
  // copy keeps every byte as it is.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string GenericPathText(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

std::FILE* OpenCFile(const std::filesystem::path& file, const char* mode) {
#ifdef _WIN32
  std::wstring wide_mode(mode, mode + std::strlen(mode));
  return _wfopen(file.c_str(), wide_mode.c_str());
#else
  return std::fopen(file.c_str(), mode);
#endif
}

bool SeekCFile(std::FILE* file, std::int64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, offset, SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

std::filesystem::path PathFromText(std::string_view text) {
  // Through char8_t: a narrow string would be read in the C library's
  // code page on Windows.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string ReadWholeFile(const std::filesystem::path& file) {
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw IoError("Cannot open \"" + PathText(file) + "\"" + Reason());
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw IoError("Cannot read \"" + PathText(file) + "\"" + Reason());
  return bytes;
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  WriteWith(file, bytes, std::ios::out | std::ios::trunc, "create");
}

void AppendToFile(const std::filesystem::path& file, std::string_view bytes) {
  WriteWith(file, bytes, std::ios::out | std::ios::app, "open");
}

void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  std::random_device seed;
  std::filesystem::path temp = file;
  // Appends to the name itself, so a.ini becomes something like a.ini.tmp-4821 in the same folder,
  // where a rename need not cross file systems. The random number makes it unlikely that two
  // writers pick the same name.
  temp += ".tmp-" + std::to_string(seed() % 1000000);
  try {
    WriteFile(temp, bytes);
  } catch (...) {
    std::error_code ignored;
    // The error_code overload does not throw on a failed removal, so the original exception is the
    // one passed on.
    std::filesystem::remove(temp, ignored);
    throw;
  }
  std::error_code error;
  std::filesystem::rename(temp, file, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw IoError("Cannot replace \"" + PathText(file) + "\": " + error.message());
  }
}

}  // namespace quorrin
