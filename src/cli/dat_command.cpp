// quorrin-cli dat list ARCHIVE
// quorrin-cli dat extract ARCHIVE NAME... [--to FOLDER]
// quorrin-cli dat unpack ARCHIVE --to FOLDER [--only PATTERN] [--overwrite]
// quorrin-cli dat pack FOLDER ARCHIVE [--store] [--level 0-12] [--jobs N]
// quorrin-cli dat cache ARCHIVE [--to FILE]
//
// The game's DAT archives from a terminal, through the same library the
// program uses. Names inside archives are bytes as the archive stores them,
// folders separated by backslashes; on the command line a slash stands in
// for a backslash when no entry has the name as typed.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "archive/dat_library.h"
#include "archive/dat_unpack.h"
#include "archive/dat_writer.h"
#include "cli/context.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/shutdown_signals.h"

namespace quorrin {

namespace {

// Constructing a session already touches the disk: program_folder() creates the folder when
// missing and can throw IoError before the archive is looked at. The header starts without entries
// from the archive, so each command calls ReadDirectory before using it.
struct DatSession {
  explicit DatSession(CliContext& context) : lib(context.env) { lib.StartLog(context.program_folder()); }
  DatLibrary lib;
  DatArchive header;
};

// The entry a name typed on the command line means.
std::string EntryName(const std::string& typed, const DatArchive& header) {
  // The name as typed is tried first, so an entry that really has a slash in its name stays
  // reachable. Otherwise "semes/condition.mes" becomes "semes\condition.mes". The converted name
  // is not looked up here; a name that matches nothing shows up as an empty result from
  // ExtractEntry.
  if (DatHasEntry(header, typed)) return typed;
  std::string with_backslashes = typed;
  std::replace(with_backslashes.begin(), with_backslashes.end(), '/', '\\');
  return with_backslashes;
}

void ListArchive(CliContext& context, const std::string& archive) {
  DatSession session(context);
  session.lib.ReadDirectory(session.header, archive);
  std::string text;
  // 64 bytes an entry is only a first estimate, and longer lines just make the string grow. The
  // cast widens the count before the multiplication.
  text.reserve(static_cast<std::size_t>(session.header.count()) * 64);
  for (const auto& entry : session.header.entries()) {
    text += entry.name;
    // The order of these fields is the column order that the help text of "list" promises, so the
    // two must change together.
    for (std::int32_t field : {entry.storage, entry.size, entry.packed_size}) {
      text += '\t';
      text += std::to_string(field);
    }
    text += '\n';
  }
  context.out << text;
}

void ExtractEntries(CliContext& context, const std::string& archive, const std::vector<std::string>& names,
                    const std::string& to) {
  DatSession session(context);
  session.lib.ReadDirectory(session.header, archive);
  if (!to.empty()) {
    std::filesystem::path folder = context.env.Resolve(to);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw IoError("Cannot create the folder \"" + PathText(folder) + "\": " + error.message());
    // ExtractEntry is given no target folder, so --to takes effect by moving the working folder of
    // env. A relative --to has to be resolved before this, against the folder the command was
    // started in.
    context.env.set_working_folder(folder);
  }
  for (const auto& typed : names) {
    // The try sits inside the loop so that one bad name does not keep the remaining ones from
    // being extracted. Later successes leave the status at 1. Exceptions other than QuorrinError
    // end the loop and are reported by RunCli.
    try {
      auto written = session.lib.ExtractEntry(session.header, EntryName(typed, session.header));
      if (written) {
        context.out << PathText(*written) << '\n';
      } else {
        context.err << "quorrin-cli: No entry \"" << typed << "\" in " << archive << '\n';
        context.status = 1;
      }
    } catch (const QuorrinError& error) {
      context.err << "quorrin-cli: " << TerminalText(error.what()) << '\n';
      context.status = 1;
    }
  }
}

// "entries 120/20000, 31.5 of 512.0 MB, 210.4 MB/s", rewritten in place.
std::string ProgressLine(const DatUnpackProgress& done, double seconds) {
  // A megabyte is 1024 * 1024 bytes here, so 33030144 bytes show as 31.5 MB.
  const double megabytes = 1024.0 * 1024.0;
  char line[128];
  // The carriage return starts the line over the previous one, and the three trailing spaces cover
  // what is left of a slightly longer one. A zero duration gives a rate of 0.0 instead of a
  // division by zero.
  std::snprintf(line, sizeof line, "\rentries %d/%d, %.1f of %.1f MB, %.1f MB/s   ", done.entries_done,
                done.entries_total, static_cast<double>(done.bytes_done) / megabytes,
                static_cast<double>(done.bytes_total) / megabytes,
                seconds > 0 ? static_cast<double>(done.bytes_done) / megabytes / seconds : 0.0);
  return line;
}

// options is a copy, so the stop hook set below does not end up in the options object the
// subcommand holds.
void UnpackArchive(CliContext& context, const std::string& archive, const std::string& to,
                   DatUnpackOptions options) {
  // Ctrl-C, kill or a closed terminal stop the unpacking between entries:
  // every file is there whole or not at all, the summary says how far it
  // got, and the process then ends as the signal asks.
  ShutdownSignals stop_signals;
  options.stop_requested = [] { return ShutdownSignals::Received() != 0; };
  DatSession session(context);
  session.lib.ReadDirectory(session.header, archive);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last_shown = start;
  std::size_t shown_length = 0;  // of the progress line on the terminal, 0 before the first
  // Stays empty when the error stream is not a terminal, so redirected output gets no progress
  // lines.
  std::function<void(const DatUnpackProgress&)> progress;
  if (context.err_is_terminal) {
    // Only for long runs: the first line after a second, then a few a second.
    progress = [&](const DatUnpackProgress& done) {
      const auto now = Clock::now();
      // Both limits must have passed. With calls at 0.9, 1.0, 1.1 and 1.2 seconds, those at 1.0
      // and 1.2 print: the first is too early, and the third comes only 100 ms after a line.
      if (now - start < std::chrono::seconds(1) || now - last_shown < std::chrono::milliseconds(200)) return;
      last_shown = now;
      const std::string line = ProgressLine(done, std::chrono::duration<double>(now - start).count());
      shown_length = line.size();
      context.err << line << std::flush;
    };
  }
  const DatUnpackResult result = DatUnpack(session.header, context.env.Resolve(session.header.path),
                                           context.env.Resolve(to), options, progress);
  // The finished line goes: the summary below says what was done.
  if (shown_length > 0) context.err << '\r' << std::string(shown_length, ' ') << '\r' << std::flush;
  for (const std::string& refusal : result.refused)
    context.err << "quorrin-cli: " << TerminalText(refusal) << '\n';
  // The total is the sum of the three outcomes: 10 written, 2 refused and 3 not begun give
  // "Unpacked 10 of 15 entries".
  context.out << "Unpacked " << result.written << " of "
              << (result.written + static_cast<int>(result.refused.size()) + result.not_begun) << " entries ("
              << result.bytes << " bytes) into " << to << '\n';
  if (result.not_begun > 0) {
    context.out << "Stopped: " << result.not_begun << (result.not_begun == 1 ? " entry was" : " entries were")
                << " not unpacked.\n";
  }
  // DatUnpack returns normally after refusals or a stop, so a partial result has to be turned into
  // a failing status here.
  if (!result.refused.empty() || result.not_begun > 0) context.status = 1;
}

void WriteCache(CliContext& context, const std::string& archive, const std::string& to) {
  DatSession session(context);
  session.lib.ReadDirectory(session.header, archive);
  // The default drops the archive's folder and changes only the last extension:
  // "mods/patch.v2.dat" gives "patch.v2.inf" in the working folder, not beside the archive.
  std::filesystem::path cache =
      to.empty()
          ? context.env.working_folder() / context.env.Resolve(archive).filename().replace_extension(".inf")
          : context.env.Resolve(to);
  DatWriteCache(session.header, cache);
  context.out << PathText(cache) << '\n';
}

}  // namespace

// Only registers the commands; the work happens in the callbacks during parsing. CLI11 keeps
// references to the bound variables, which therefore must outlive this function: they are held by
// shared_ptr, and each callback captures its pointers by value to keep them alive.
void AddDatCommands(CLI::App& app, CliContext& context) {
  auto* dat = app.add_subcommand("dat", "List, extract and pack the game's DAT archives");
  // A bare "dat" is a usage error, which RunCli reports with status 2.
  dat->require_subcommand(1);

  auto* list =
      dat->add_subcommand("list", "One line per entry: name, storage (1 stored, 2 zlib), size, packed size");
  auto list_archive = std::make_shared<std::string>();
  list->add_option("ARCHIVE", *list_archive, "The archive")->required();
  list->callback([&context, list_archive] { ListArchive(context, *list_archive); });

  auto* extract = dat->add_subcommand(
      "extract", "Copy entries out under their plain file names; an existing file is never replaced");
  auto extract_archive = std::make_shared<std::string>();
  auto extract_names = std::make_shared<std::vector<std::string>>();
  auto extract_to = std::make_shared<std::string>();
  extract->add_option("ARCHIVE", *extract_archive, "The archive")->required();
  // Takes as many names as are typed, which is why ARCHIVE is registered first: positionals are
  // filled in the order they are added.
  extract->add_option("NAME", *extract_names, "Entry names, e.g. \"semes\\\\condition.mes\"")->required();
  extract->add_option("--to", *extract_to, "The folder to write into (default: the current folder)");
  extract->callback([&context, extract_archive, extract_names, extract_to] {
    ExtractEntries(context, *extract_archive, *extract_names, *extract_to);
  });

  auto* unpack = dat->add_subcommand(
      "unpack", "Write every entry under its folder path inside a folder; existing files are kept");
  auto unpack_archive = std::make_shared<std::string>();
  auto unpack_to = std::make_shared<std::string>();
  auto unpack_options = std::make_shared<DatUnpackOptions>();
  unpack->add_option("ARCHIVE", *unpack_archive, "The archive")->required();
  unpack->add_option("--to", *unpack_to, "The folder to unpack into (created when missing)")->required();
  // Bound to a field inside the shared options object, so capturing unpack_options in the callback
  // keeps the target of this option alive as well.
  unpack->add_option("--only", unpack_options->only,
                     "Only entries whose name matches this wildcard (* and ?, any letter case), "
                     "e.g. \"sound\\\\speech\\\\*\"");
  unpack->add_flag("--overwrite", unpack_options->overwrite, "Replace files that exist already");
  unpack->callback([&context, unpack_archive, unpack_to, unpack_options] {
    UnpackArchive(context, *unpack_archive, *unpack_to, *unpack_options);
  });

  auto* pack = dat->add_subcommand("pack", "Pack every file below a folder into an archive (replacing it)");
  auto pack_folder = std::make_shared<std::string>();
  auto pack_archive = std::make_shared<std::string>();
  auto pack_store = std::make_shared<bool>(false);
  auto pack_options = std::make_shared<DatPackOptions>();
  pack->add_option("FOLDER", *pack_folder, "The folder to pack")->required();
  pack->add_option("ARCHIVE", *pack_archive, "The archive to write")->required();
  pack->add_flag("--store", *pack_store, "Store the files uncompressed (default: zlib)");
  // A level outside the range fails during parsing, before the callback runs, so the archive is
  // not touched.
  pack->add_option("--level", pack_options->level,
                   "Compression level, 0 (fastest) to 12 (smallest); default 6")
      ->check(CLI::Range(kMinDeflateLevel, kMaxDeflateLevel));
  // Zero is rejected too; the default is had by leaving the option out.
  pack->add_option("--jobs", pack_options->jobs, "Files compressed at once (default: one per core)")
      ->check(CLI::PositiveNumber);
  pack->callback([&context, pack_folder, pack_archive, pack_store, pack_options] {
    DatPackOptions options = *pack_options;
    // The flag means the opposite of the compress field, so it has its own bool and is applied to
    // a copy of the options.
    options.compress = !*pack_store;
    // Packing opens no DatSession, so it neither starts the library's log nor creates the program
    // folder. An exception from here goes to RunCli, and the "Packed" line is not printed.
    int count = DatPackFolder(context.env.Resolve(*pack_folder), context.env.Resolve(*pack_archive), options);
    context.out << "Packed " << count << " files into " << *pack_archive << '\n';
  });

  auto* cache = dat->add_subcommand("cache", "Write the directory cache (.inf) of an archive");
  auto cache_archive = std::make_shared<std::string>();
  auto cache_to = std::make_shared<std::string>();
  cache->add_option("ARCHIVE", *cache_archive, "The archive")->required();
  cache->add_option("--to", *cache_to,
                    "The cache file (default: the archive's name with .inf, in the current folder)");
  cache->callback([&context, cache_archive, cache_to] { WriteCache(context, *cache_archive, *cache_to); });
}

}  // namespace quorrin
