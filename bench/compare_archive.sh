#!/usr/bin/env bash
# Measures the archive code against the goals it is held to and prints the
# three figures:
#   1. listing an 80,000-entry archive with `quorrin-cli dat list`, against
#      `unzip -Z1` listing a zip of the same 80,000 names (ratio <= 1.00);
#   2. one DatHasEntry on that directory (well under a millisecond);
#   3. extracting a 50 MB zlib entry against a bare zlib inflate of the same
#      stream in memory (speed ratio >= 0.90).
# Builds with the benchmarks in build-bench/ (or $QUORRIN_BUILD) and installs
# unzip and zip when missing. Usage: bench/compare_archive.sh [RUNS]
set -euo pipefail
export QUORRIN_BUILD="${QUORRIN_BUILD:-$(cd "$(dirname "$0")/.." && pwd)/build-bench}"
source "$(dirname "$0")/../tools/setup.sh"
ensure_packages "${QUORRIN_BUILD_PACKAGES[@]}" unzip zip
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

# The fastest of `runs` runs, in milliseconds.
best_ms() {
  local best="" start end elapsed
  for ((run = 0; run < runs; run++)); do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    elapsed=$(((end - start) / 1000))
    if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
  done
  awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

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

echo
awk -v a="$list_ms" -v b="$unzip_ms" 'BEGIN {
  printf "1. list 80,000 entries: quorrin-cli dat list %.1f ms, unzip -Z1 %.1f ms, time ratio %.2f (goal <= 1.00)\n", a, b, a / b }'
awk -v ns="$exists_ns" 'BEGIN {
  printf "2. DatHasEntry on 80,000 entries: %.0f ns per call (goal: well under 1 ms)\n", ns }'
awk -v bare="$bare_ms" -v ex="$extract_ms" -v r="$ratio" 'BEGIN {
  printf "3. extract a 50 MB zlib entry: %.1f ms, bare inflate in memory %.1f ms, speed ratio %.2f (goal >= 0.90)\n", ex, bare, r }'
