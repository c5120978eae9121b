/*
 * Extracts the entries of an archive into a folder on several threads, treating entry names as
 * paths that must stay below that folder. DatUnpack picks entries by wildcard, marks repeated
 * names, and starts workers that draw indexes from one shared counter. A worker takes an entry
 * through the storage check, the name rules, the folders, the target check, a temporary file and
 * the rename; a failure on this path becomes that entry's refusal text instead of ending the run.
 * The calling thread meanwhile waits and reports progress, and it reads the refusals only after
 * joining the workers.
 */
#include "archive/dat_unpack.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <unordered_set>

#include "archive/dat_file_io.h"
#include "archive/zlib_codec.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/letter_case.h"

namespace quorrin {

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Makes the folders of `relative` below `folder`, refusing a link on the way.
void MakeFolders(const std::filesystem::path& folder, const std::filesystem::path& relative,
                 std::string_view name) {
  // The walk goes from the top down, one component at a time, so a link is found before anything
  // is made below it. symlink_status looks at the link itself, not at what it points to. `folder`
  // is not tested, so the target folder may itself be a link.
  std::filesystem::path at = folder;
  for (const auto& part : relative.parent_path()) {
    at /= part;
    std::error_code error;
    const auto status = std::filesystem::symlink_status(at, error);
    if (std::filesystem::is_symlink(status)) {
      throw IoError("The archive entry " + Quoted(name) + " cannot be unpacked: " + Quoted(PathText(at)) +
                    " is a symbolic link, which could lead out of the folder");
    }
    if (std::filesystem::is_directory(status)) continue;
    if (std::filesystem::exists(status)) {
      throw IoError("The archive entry " + Quoted(name) + " cannot be unpacked: " + Quoted(PathText(at)) +
                    " is a file, not a folder");
    }
    // Another worker may have made the same folder since the check above; create_directory reports
    // no error for a folder that is already there, so both go on.
    std::filesystem::create_directory(at, error);
    if (error) throw IoError("Cannot create the folder " + Quoted(PathText(at)) + ": " + error.message());
  }
}

// The entry's inflated bytes, checked against its stated size.
void WriteEntry(DatInput& archive, const DatEntry& entry, DatOutput& output) {
  // Offset and length are tested before the seek. The sum is taken in 64 bits: an offset of
  // 2147483647 with a length of 10 gives 2147483657, which compares properly instead of wrapping
  // below 0.
  std::int64_t length = entry.StoredLength();
  if (entry.offset < 0 || length < 0 || entry.offset + length > archive.size()) {
    throw IoError("The archive entry " + Quoted(entry.name) + " cannot be unpacked: its data (" +
                  std::to_string(length) + " bytes at offset " + std::to_string(entry.offset) +
                  ") lies outside the archive of " + std::to_string(archive.size()) + " bytes");
  }
  if (entry.size < 0) {
    throw IoError("The archive entry " + Quoted(entry.name) + " cannot be unpacked: its size " +
                  std::to_string(entry.size) + " is below 0");
  }
  archive.Seek(entry.offset);
  const auto size = static_cast<std::size_t>(entry.size);
  // Both the packed and the inflated size must fit the limit, because this path holds the two in
  // memory at once. A small stream that states a large size therefore goes through InflateStream.
  if (entry.storage == kDatZlib && static_cast<std::size_t>(length) <= kWholeInflateLimit &&
      size <= kWholeInflateLimit) {
    std::string packed(static_cast<std::size_t>(length), '\0');
    if (archive.Read(packed.data(), packed.size()) != packed.size()) {
      throw IoError("Cannot read " + Quoted(entry.name) + ": the archive ends early");
    }
    const std::string bytes = InflateWhole(packed, size, entry.name);
    output.Write(bytes.data(), bytes.size());
    return;
  }
  if (entry.storage == kDatZlib) {
    const std::int64_t inflated = InflateStream(archive, output, entry.size);
    if (inflated != entry.size) {
      throw IoError("Cannot inflate " + Quoted(entry.name) + ": it inflates to " + std::to_string(inflated) +
                    " bytes, not the " + std::to_string(entry.size) + " its directory entry states");
    }
    return;
  }
  if (DatCopyBytes(archive, output, length) != length)
    throw IoError("Cannot read " + Quoted(entry.name) + ": the archive ends early");
}

}  // namespace

std::string DatReservedNameReason(std::string_view component) {
  if (!component.empty() && (component.back() == '.' || component.back() == ' ')) {
    return "\"" + std::string(component) + "\" ends in " + (component.back() == '.' ? "a dot" : "a blank") +
           ", which Windows drops from a name";
  }
  // The part before the first dot is what Windows compares with its devices.
  const std::string stem = AsciiLower(std::string(component.substr(0, component.find('.'))));
  // The length test guards stem[3] and keeps longer names out: "com1.txt" has the stem "com1" and
  // is refused, while "com10" and "com0" pass.
  const bool device = stem == "con" || stem == "prn" || stem == "aux" || stem == "nul" ||
                      (stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
                       stem[3] >= '1' && stem[3] <= '9');
  if (device) return "\"" + std::string(component) + "\" is the name of a device on Windows";
  return {};
}

std::filesystem::path DatUnpackPath(std::string_view entry_name) {
  auto refuse = [entry_name](const std::string& why) {
    throw IoError("The archive entry " + Quoted(entry_name) + " cannot be unpacked: " + why);
  };
  if (entry_name.empty()) refuse("its name is empty");
  if (entry_name.find(':') != std::string_view::npos)
    refuse("its name holds a colon (a drive or a data stream)");
  if (entry_name.front() == '\\' || entry_name.front() == '/') refuse("its name begins at a root folder");
  std::filesystem::path relative;
  std::size_t start = 0;
  for (;;) {
    // A separator at the end, or two in a row, leaves an empty part, so such names are refused.
    // The loop ends after the part that has no separator behind it.
    const std::size_t cut = entry_name.find_first_of("\\/", start);
    const std::string_view part =
        entry_name.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
    if (part.empty()) refuse("its name has an empty folder name");
    if (part == "." || part == "..") refuse("its name has a \"" + std::string(part) + "\" component");
    if (const std::string reserved = DatReservedNameReason(part); !reserved.empty()) refuse(reserved);
    relative /= PathFromText(part);
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  return relative;
}

bool DatWildcardMatch(std::string_view pattern, std::string_view name) {
  // The usual two-pointer match, going back to the last star on a mismatch.
  std::size_t p = 0, n = 0, star = std::string_view::npos, from = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      from = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // Lets the last star take one more character and tries the rest again. With "*.frm" and
      // "a.b.frm" the star first takes "a", the dot matches, then b fails against f; the star
      // grows to "a." and to "a.b", after which ".frm" matches to the end. Earlier stars need no
      // second try, as the last one can take up whatever they would.
      p = star + 1;
      n = ++from;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so nothing but stars may be left of the pattern: "a?" fails against
  // "a". An empty pattern matches only an empty name, which is why DatUnpack tests for an empty
  // `only` itself.
  return p == pattern.size();
}

namespace {

// One entry into place: checked name and folders, a temporary file, then
// the rename. Throws what stops it.
void UnpackEntry(DatInput& input, const DatEntry& entry, const std::filesystem::path& folder,
                 const DatUnpackOptions& options, const std::string& temporary_suffix) {
  if (entry.storage != kDatStored && entry.storage != kDatZlib) {
    throw IoError("The archive entry " + Quoted(entry.name) + " cannot be unpacked: its storage value " +
                  std::to_string(entry.storage) + " is neither 1 (stored) nor 2 (zlib)");
  }
  const std::filesystem::path relative = DatUnpackPath(entry.name);
  MakeFolders(folder, relative, entry.name);
  const std::filesystem::path target = folder / relative;
  std::error_code error;
  const auto status = std::filesystem::symlink_status(target, error);
  const bool taken = std::filesystem::exists(status);  // a dangling link included
  if (std::filesystem::is_symlink(status) || (taken && !std::filesystem::is_regular_file(status))) {
    throw IoError("The archive entry " + Quoted(entry.name) + " cannot be unpacked: " +
                  Quoted(PathText(target)) + " is not a regular file; it was left as it is");
  }
  if (taken && !options.overwrite) {
    throw IoError("The archive entry " + Quoted(entry.name) + " was not unpacked: " +
                  Quoted(PathText(target)) + " exists already (--overwrite replaces it)");
  }
  std::filesystem::path temporary = target;
  temporary += temporary_suffix;
  {
    // The block ends before the rename so that `output` is gone by then. If WriteEntry throws,
    // Commit is not reached and the target has not been touched.
    DatOutput output(temporary, DatOutput::Mode::kCreateNew);
    WriteEntry(input, entry, output);
    output.Commit();
  }
  std::filesystem::rename(temporary, target, error);
  if (error) {
    // A separate error code, so that removing the temporary file does not overwrite the cause of
    // the failed rename reported below.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw IoError("Cannot write " + Quoted(PathText(target)) + ": " + error.message());
  }
}

}  // namespace

DatUnpackResult DatUnpack(const DatArchive& header, const std::filesystem::path& archive,
                          const std::filesystem::path& folder, const DatUnpackOptions& options,
                          const std::function<void(const DatUnpackProgress&)>& progress) {
  // A clear error for an archive that cannot be opened, before anything is made.
  static_cast<void>(DatInput(archive).size());
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error)) {
    throw IoError("Cannot create the folder " + Quoted(PathText(folder)) +
                  (error ? ": " + error.message() : std::string()));
  }
  std::vector<const DatEntry*> chosen;
  std::int64_t bytes_total = 0;
  for (const DatEntry& entry : header.entries()) {
    if (!options.only.empty() && !DatWildcardMatch(options.only, entry.name)) continue;
    chosen.push_back(&entry);
    bytes_total += std::max<std::int32_t>(entry.size, 0);
  }
  std::random_device seed;
  const std::string temporary_suffix = ".unpacking-" + std::to_string(seed() % 1000000);

  // Entries are independent: each worker takes the next one, with its own
  // handle on the archive, and files them under their index so the report
  // comes out in directory order.
  std::vector<std::string> refusals(chosen.size());
  // A name the archive holds twice (in any letter case: it may be unpacked
  // on a system that ignores case) is written once, from its first entry,
  // so no two workers race for one file.
  std::unordered_set<std::string> seen;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    // "Art/A.frm" and "art\a.frm" give the same key, as DatUnpackPath leads both to the same file
    // where letter case is ignored.
    std::string key = AsciiLower(chosen[i]->name);
    std::replace(key.begin(), key.end(), '/', '\\');
    if (!seen.insert(key).second) {
      refusals[i] = "The archive entry " + Quoted(chosen[i]->name) +
                    " was not unpacked: an earlier entry has the same name";
    }
  }
  std::atomic<std::size_t> next{0};
  std::atomic<int> entries_done{0};
  std::atomic<std::int64_t> bytes_done{0};
  std::atomic<int> written{0};
  std::atomic<std::int64_t> bytes_written{0};
  std::atomic<int> not_begun{0};
  std::mutex mutex;
  std::condition_variable finished;
  auto work = [&] {
    std::optional<DatInput> input;
    try {
      // A worker that cannot open the archive goes on without a handle: the entries it draws are
      // refused one by one, so entries_done still reaches the total and the wait below ends.
      input.emplace(archive);
    } catch (const QuorrinError&) {
    }
    // next++ hands each index to exactly one worker, so refusals[i] has one writer at a time and
    // needs no lock.
    for (std::size_t i = next++; i < chosen.size(); i = next++) {
      const DatEntry& entry = *chosen[i];
      // Called on the worker threads and outside the try, so stop_requested must bear calls from
      // several threads at once and must not throw.
      if (options.stop_requested && options.stop_requested()) {
        // The rest is only counted, so that the wait below ends.
        refusals[i].clear();
        ++not_begun;
      } else if (refusals[i].empty()) {  // a repeated name was refused before the start
        try {
          if (!input) throw IoError("Cannot open " + Quoted(PathText(archive)));
          UnpackEntry(*input, entry, folder, options, temporary_suffix);
          ++written;
          bytes_written += entry.size;
        } catch (const QuorrinError& failure) {
          refusals[i] = failure.what();
        } catch (const std::exception& failure) {
          refusals[i] = "The archive entry " + Quoted(entry.name) + " was not unpacked: " + failure.what();
        }
      }
      bytes_done += std::max<std::int32_t>(entry.size, 0);
      ++entries_done;
      // The count is raised before the lock is taken. The waiting thread tests it under this
      // mutex, so the notice cannot fall between its test and its wait.
      std::lock_guard lock(mutex);
      finished.notify_all();
    }
  };
  const int jobs = DatWorkerCount(options.jobs, chosen.size());
  std::vector<std::thread> workers;
  for (int i = 0; i < jobs; ++i) workers.emplace_back(work);
  auto report = [&] {
    if (!progress) return;
    DatUnpackProgress done;
    done.entries_done = entries_done;
    done.entries_total = static_cast<int>(chosen.size());
    done.bytes_done = bytes_done;
    done.bytes_total = bytes_total;
    progress(done);
  };
  {
    std::unique_lock lock(mutex);
    while (static_cast<std::size_t>(entries_done.load()) < chosen.size()) {
      // Wakes at a finished entry or after 100 ms, so progress goes on being called during a long
      // entry. The lock is dropped around the callback so that a slow one does not hold up workers
      // at the end of their entries.
      finished.wait_for(lock, std::chrono::milliseconds(100));
      lock.unlock();
      report();
      lock.lock();
    }
  }
  for (auto& worker : workers) worker.join();

  DatUnpackResult result;
  result.written = written;
  result.bytes = bytes_written;
  result.not_begun = not_begun;
  for (std::string& refusal : refusals) {
    if (!refusal.empty()) result.refused.push_back(std::move(refusal));
  }
  return result;
}

}  // namespace quorrin
