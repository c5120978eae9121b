// quorrin-cli dat list ARCHIVE
// quorrin-cli dat extract ARCHIVE NAME... [--to FOLDER]
// quorrin-cli dat pack FOLDER ARCHIVE [--store]
// quorrin-cli dat cache ARCHIVE [--to FILE]
//
// The game's DAT archives from a terminal, through the same library the
// program uses. Names inside archives are bytes as the archive stores them,
// folders separated by backslashes; on the command line a slash stands in
// for a backslash when no entry has the name as typed.

#include <CLI/CLI.hpp>
#include <algorithm>

#include "archive/dat_library.h"
#include "archive/dat_writer.h"
#include "cli/context.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace quorrin {

namespace {

struct DatSession {
  explicit DatSession(CliContext& context) : lib(context.env) { lib.StartLog(context.program_folder()); }
  DatLibrary lib;
  DatArchive header;
};

// The entry a name typed on the command line means.
std::string EntryName(const std::string& typed, const DatArchive& header) {
  if (DatHasEntry(header, typed)) return typed;
  std::string with_backslashes = typed;
  std::replace(with_backslashes.begin(), with_backslashes.end(), '/', '\\');
  return with_backslashes;
}

void ListArchive(CliContext& context, const std::string& archive) {
  DatSession session(context);
  session.lib.ReadDirectory(session.header, archive);
  std::string text;
  text.reserve(static_cast<std::size_t>(session.header.count()) * 64);
  for (const auto& entry : session.header.entries()) {
    text += entry.name;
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
    context.env.set_working_folder(folder);
  }
  for (const auto& typed : names) {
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

void WriteCache(CliContext& context, const std::string& archive, const std::string& to) {
  DatSession session(context);
  session.lib.ReadDirectory(session.header, archive);
  std::filesystem::path cache =
      to.empty()
          ? context.env.working_folder() / context.env.Resolve(archive).filename().replace_extension(".inf")
          : context.env.Resolve(to);
  DatWriteCache(session.header, cache);
  context.out << PathText(cache) << '\n';
}

}  // namespace

void AddDatCommands(CLI::App& app, CliContext& context) {
  auto* dat = app.add_subcommand("dat", "List, extract and pack the game's DAT archives");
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
  extract->add_option("NAME", *extract_names, "Entry names, e.g. \"semes\\\\condition.mes\"")->required();
  extract->add_option("--to", *extract_to, "The folder to write into (default: the current folder)");
  extract->callback([&context, extract_archive, extract_names, extract_to] {
    ExtractEntries(context, *extract_archive, *extract_names, *extract_to);
  });

  auto* pack = dat->add_subcommand("pack", "Pack every file below a folder into an archive (replacing it)");
  auto pack_folder = std::make_shared<std::string>();
  auto pack_archive = std::make_shared<std::string>();
  auto pack_store = std::make_shared<bool>(false);
  pack->add_option("FOLDER", *pack_folder, "The folder to pack")->required();
  pack->add_option("ARCHIVE", *pack_archive, "The archive to write")->required();
  pack->add_flag("--store", *pack_store, "Store the files uncompressed (default: zlib)");
  pack->callback([&context, pack_folder, pack_archive, pack_store] {
    int count =
        DatPackFolder(context.env.Resolve(*pack_folder), context.env.Resolve(*pack_archive), !*pack_store);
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
