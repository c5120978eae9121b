// The archive library at the sizes of the game's own archives: a directory of
// 80,000 entries and a compressed entry of 50 MB. bench/compare_archive.sh
// runs these beside unzip and prints the ratios.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "archive/dat_library.h"
#include "archive/dat_writer.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/scripted_ui.h"

namespace quorrin {
namespace {

constexpr int kEntries = 80000;
constexpr std::size_t kLargeBytes = 50u * 1024 * 1024;

std::string SpeechName(int i) {
  char name[64];
  std::snprintf(name, sizeof name, "sound\\speech\\%05d\\v%d_m.mp3", i / 20, i % 20);
  return name;
}

// Dialogue-like text: words of a few hundred kinds, numbers, line ends. It
// compresses about as well as the game's text files do.
std::string DialogueText(std::size_t size) {
  std::mt19937 random(2026);
  std::vector<std::string> words;
  for (int i = 0; i < 400; ++i) {
    std::string word;
    int length = 2 + static_cast<int>(random() % 9);
    for (int c = 0; c < length; ++c) word += static_cast<char>('a' + random() % 26);
    words.push_back(word);
  }
  std::string text;
  text.reserve(size + 64);
  while (text.size() < size) {
    auto pick = static_cast<unsigned>(random());
    if (pick % 29 == 0) {
      text += "{" + std::to_string(pick % 100000) + "}{";
    } else if (pick % 31 == 0) {
      text += "}\r\n";
    } else {
      text += words[(pick >> 8) % words.size()];
      text += ' ';
    }
  }
  text.resize(size);
  return text;
}

// Built once per run, removed at exit.
struct Fixture {
  Fixture() : clock({}), env(ui, clock, MakeFolder()), lib(env) {
    DatWriter names(folder / "names.dat");
    for (int i = 0; i < kEntries; ++i) names.Add(SpeechName(i), "ID3", false);
    names.Finish();

    text = DialogueText(kLargeBytes);
    DatWriter large(folder / "large.dat");
    large.Add("dlg\\large.dlg", text, true);
    large.Finish();
    lib.ReadDirectory(large_header, PathText(folder / "large.dat"));
    const DatEntry& entry = large_header.entry(0);
    stream.resize(static_cast<std::size_t>(entry.packed_size));
    std::FILE* file = std::fopen((folder / "large.dat").c_str(), "rb");
    std::fseek(file, entry.offset, SEEK_SET);
    if (std::fread(stream.data(), 1, stream.size(), file) != stream.size()) std::abort();
    std::fclose(file);
  }
  ~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path MakeFolder() {
    folder =
        std::filesystem::temp_directory_path() / ("quorrin-bench-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder);
    return folder;
  }

  std::filesystem::path folder;
  ScriptedUi ui;
  FixedClock clock;
  Env env;
  DatLibrary lib;
  DatArchive large_header;
  std::string text;
  std::string stream;
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void BM_DatOpenArchive80000(benchmark::State& state) {
  Fixture& data = Data();
  std::string archive = PathText(data.folder / "names.dat");
  for (auto _ : state) {
    DatArchive header;
    data.lib.ReadDirectory(header, archive);
    benchmark::DoNotOptimize(header.count());
  }
}
BENCHMARK(BM_DatOpenArchive80000)->Unit(benchmark::kMillisecond);

void BM_DatHasEntry80000(benchmark::State& state) {
  Fixture& data = Data();
  DatArchive header;
  data.lib.ReadDirectory(header, PathText(data.folder / "names.dat"));
  DatHasEntry(header, "");  // builds the index outside the measurement
  std::vector<std::string> asked;
  for (int i = 0; i < 1000; ++i) {
    std::string name = SpeechName((i * 7919) % kEntries);
    if (i % 2 == 1) name[name.size() - 5] = 'f';  // every other one is missing
    asked.push_back(name);
  }
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DatHasEntry(header, asked[next]));
    next = (next + 1) % asked.size();
  }
}
BENCHMARK(BM_DatHasEntry80000)->Unit(benchmark::kNanosecond);

// zlib alone: the stream inflated from memory into memory.
void BareInflate(const std::string& stream, std::vector<unsigned char>& out, benchmark::State& state) {
  z_stream z{};
  inflateInit(&z);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int status = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  if (status != Z_STREAM_END || z.total_out != out.size()) state.SkipWithError("inflate failed");
  benchmark::DoNotOptimize(out.data());
}

// ExtractEntry of a 50 MB zlib entry against a bare inflate of the same
// stream, taken in turns so that both meet the same machine load. The
// fastest run of each counts: slower runs measure the neighbours.
void BM_ExtractAgainstBareInflate50MB(benchmark::State& state) {
  using Seconds = std::chrono::duration<double>;
  Fixture& data = Data();
  std::vector<unsigned char> out(kLargeBytes);
  double best_bare = 1e9;
  double best_extract = 1e9;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    BareInflate(data.stream, out, state);
    auto middle = std::chrono::steady_clock::now();
    auto written = data.lib.ExtractEntry(data.large_header, "dlg\\large.dlg");
    auto end = std::chrono::steady_clock::now();
    if (!written || std::filesystem::file_size(*written) != kLargeBytes) state.SkipWithError("wrong size");
    data.lib.DeleteExtractedCopies(data.large_header, PathText(data.folder));
    best_bare = std::min(best_bare, Seconds(middle - start).count());
    best_extract = std::min(best_extract, Seconds(end - middle).count());
    state.SetIterationTime(Seconds(end - middle).count());
  }
  state.counters["bare_ms"] = best_bare * 1e3;
  state.counters["extract_ms"] = best_extract * 1e3;
  state.counters["speed_ratio"] = best_bare / best_extract;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLargeBytes));
}
BENCHMARK(BM_ExtractAgainstBareInflate50MB)->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorrin

BENCHMARK_MAIN();
