#!/usr/bin/env bash
# Measures the archive code against the goals it is held to and prints the
# five figures:
#   1. listing an 80,000-entry archive with `quorrin-cli dat list`, against
#      `unzip -Z1` listing a zip of the same 80,000 names (ratio <= 1.00);
#   2. one DatHasEntry on that directory (well under a millisecond);
#   3. extracting a 50 MB zlib entry against a bare zlib inflate of the same
#      stream in memory (speed ratio >= 1.50);
#   4. `dat unpack` of a generated module (about 500 MB in 20,000 files, text
#      and speech samples) against `unzip -q` of a zip of it (speed >= 2);
#   5. `dat pack` of that module against `zip -q -r` at zip's default level
#      (speed >= 2, and an archive no larger than the zip).
# QUORRIN_BENCH_MODULE_MB and QUORRIN_BENCH_MODULE_FILES change the module's
# size; QUORRIN_BENCH_BIG_RUNS (3) how often 4 and 5 are timed.
# Builds with the benchmarks in build-bench/ (or $QUORRIN_BUILD) and installs
# unzip and zip when missing. Usage: bench/compare_archive.sh [RUNS]
set -euo pipefail
export QUORRIN_BUILD="${QUORRIN_BUILD:-$(cd "$(dirname "$0")/.." && pwd)/build-bench}"
source "$(dirname "$0")/../tools/setup.sh"
ensure_packages "${QUORRIN_BUILD_PACKAGES[@]}" unzip zip python3
configure_and_build -DQUORRIN_BUILD_BENCH=ON -DQUORRIN_BUILD_GUI=OFF -DQUORRIN_BUILD_TESTS=OFF

runs="${1:-15}"
cli="$QUORRIN_BUILD/bin/quorrin-cli"
work="$(mktemp -d "${TMPDIR:-/tmp}/quorrin-compare.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# 80,000 speech sample names, 20 to a folder, as the game's speech archive has them.
echo "Making 80,000 files ..." >&2
tree="$work/tree"
for ((folder = 0; folder < 4000; folder++)); do
  dir="$(printf '%s/sound/speech/%05d' "$tree" "$folder")"
  mkdir -p "$dir"
  for ((sample = 0; sample < 20; sample++)); do printf 'ID3' >"$dir/v${sample}_m.mp3"; done
done
"$cli" --program-folder "$work/program" dat pack "$tree" "$work/names.dat" --store >/dev/null
(cd "$tree" && zip -q -r -D -0 "$work/names.zip" .)

# best_us RUNS PREPARE COMMAND...: the fastest of RUNS runs of COMMAND, in
# microseconds; PREPARE is evaluated untimed before each run.
best_us() {
  local count="$1" prepare="$2" best="" start end elapsed
  shift 2
  for ((run = 0; run < count; run++)); do
    eval "$prepare"
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    elapsed=$(((end - start) / 1000))
    if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
  done
  echo "$best"
}
best_ms() { awk -v us="$(best_us "$runs" : "$@")" 'BEGIN { printf "%.1f", us / 1000 }'; }
best_s() { awk -v us="$(best_us "$big_runs" "$@")" 'BEGIN { printf "%.3f", us / 1e6 }'; }

lines_dat=$("$cli" --program-folder "$work/program" dat list "$work/names.dat" | wc -l)
lines_zip=$(unzip -Z1 "$work/names.zip" | wc -l)
echo "Listing $lines_dat archive entries and $lines_zip zip entries, best of $runs ..." >&2
list_ms=$(best_ms "$cli" --program-folder "$work/program" dat list "$work/names.dat")
unzip_ms=$(best_ms unzip -Z1 "$work/names.zip")

echo "Running the benchmarks ..." >&2
# One benchmark per run: the CSV header names only the first one's counters.
bench_csv() { "$QUORRIN_BUILD/bench/bench_archive" --benchmark_format=csv --benchmark_filter="$1" 2>/dev/null; }
# csv_field COLUMN: that column of the benchmark line of the CSV on stdin.
csv_field() {
  awk -F, -v want="$1" '/^name,/ { for (i = 1; i <= NF; i++) if ($i == want) c = i; next }
                        /^"/ && c { print $c; exit }'
}
exists_csv="$(bench_csv BM_DatHasEntry80000)"
extract_csv="$(bench_csv BM_ExtractAgainstBareInflate50MB)"
exists_ns=$(csv_field real_time <<<"$exists_csv")
bare_ms=$(csv_field '"bare_ms"' <<<"$extract_csv")
extract_ms=$(csv_field '"extract_ms"' <<<"$extract_csv")
ratio=$(csv_field '"speed_ratio"' <<<"$extract_csv")

# The module: a quarter of the files are speech samples (bytes that do not
# compress, as MP3s) holding three quarters of the bytes; the rest are texts
# of dialogue-like words.
module_mb="${QUORRIN_BENCH_MODULE_MB:-500}"
module_files="${QUORRIN_BENCH_MODULE_FILES:-20000}"
big_runs="${QUORRIN_BENCH_BIG_RUNS:-3}"
module="$work/module"
echo "Making a module of $module_mb MB in $module_files files ..." >&2
python3 - "$module" "$module_mb" "$module_files" <<'PY'
import os, random, sys
root, megabytes, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(29)
words = [b"the ", b"guard ", b"asks ", b"for ", b"gold ", b"and ", b"a ", b"name ", b"\r\n", b"Morvane ",
         b"tavern ", b"7 ", b"quest ", b"of ", b"{100}{", b"}{}", b"{", b"} ", b"Ida: ", b"marsh "]
pool = b"".join(rng.choice(words) for _ in range(400000))
total = megabytes << 20
samples = max(1, files // 4)
texts = max(1, files - samples)
sample_size = total * 3 // 4 // samples
text_size = total // 4 // texts
for i in range(files):
    if i % 4 == 0:
        path = os.path.join(root, "sound", "speech", "%05d" % (i // 80), "v%d_m.mp3" % (i % 80))
        size = rng.randint(sample_size // 2, sample_size * 3 // 2)
        data = rng.randbytes(size)
    else:
        path = os.path.join(root, "dlg", "%03d" % (i // 400), "%05dNpc.dlg" % i)
        size = rng.randint(text_size // 2, text_size * 3 // 2)
        start = rng.randrange(0, len(pool) - size)
        data = pool[start:start + size]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)
PY

echo "Packing it with zip and dat pack, best of $big_runs ..." >&2
zip_s=$(best_s 'rm -f "$work/module.zip"' bash -c "cd '$module' && zip -q -r '$work/module.zip' .")
pack_s=$(best_s 'rm -f "$work/module.dat"' "$cli" --program-folder "$work/program" dat pack "$module" "$work/module.dat")
zip_bytes=$(stat -c %s "$work/module.zip")
dat_bytes=$(stat -c %s "$work/module.dat")
echo "Unpacking it with unzip and dat unpack, best of $big_runs ..." >&2
unzip_s=$(best_s 'rm -rf "$work/out-zip"' unzip -q "$work/module.zip" -d "$work/out-zip")
unpack_s=$(best_s 'rm -rf "$work/out-dat"' "$cli" --program-folder "$work/program" dat unpack "$work/module.dat" --to "$work/out-dat")
diff -rq "$module" "$work/out-dat" >/dev/null || { echo "dat unpack did not give the module back" >&2; exit 1; }

echo
awk -v a="$list_ms" -v b="$unzip_ms" 'BEGIN {
  printf "1. list 80,000 entries: quorrin-cli dat list %.1f ms, unzip -Z1 %.1f ms, time ratio %.2f (goal <= 1.00)\n", a, b, a / b }'
awk -v ns="$exists_ns" 'BEGIN {
  printf "2. DatHasEntry on 80,000 entries: %.0f ns per call (goal: well under 1 ms)\n", ns }'
awk -v bare="$bare_ms" -v ex="$extract_ms" -v r="$ratio" 'BEGIN {
  printf "3. extract a 50 MB zlib entry: %.1f ms, bare inflate in memory %.1f ms, speed ratio %.2f (goal >= 1.50)\n", ex, bare, r }'
awk -v a="$unpack_s" -v b="$unzip_s" -v mb="$module_mb" -v n="$module_files" 'BEGIN {
  printf "4. unpack %d MB in %d files: dat unpack %.2f s, unzip -q %.2f s, speed ratio %.2f (goal >= 2.00)\n", mb, n, a, b, b / a }'
awk -v a="$pack_s" -v b="$zip_s" -v d="$dat_bytes" -v z="$zip_bytes" 'BEGIN {
  printf "5. pack it: dat pack %.2f s, zip -q -r %.2f s, speed ratio %.2f (goal >= 2.00); archive %.1f MB, zip %.1f MB, size ratio %.3f (goal <= 1.000)\n", a, b, b / a, d / 1048576, z / 1048576, d / z }'
echo "   (on $(nproc) cores)"
