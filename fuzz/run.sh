#!/usr/bin/env bash
# Fuzzes the readers of outside files, one target after the other.
#
#   fuzz/run.sh [--seconds N] [--parallel N] [TARGET...]
#
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (or $QUORRIN_FUZZ_BUILD), makes
# their seed corpora from the tests' fixtures, then runs each TARGET (all of
# them by default) for N seconds (default 600) at the lowest priority, one
# process at a time (or N at a time with --parallel N). Per target, in the
# build folder:
#   corpus/TARGET/   the inputs the target found interesting; kept for the next run
#   crashes/TARGET/  every crash, timeout (60 s per input: the targets run at the lowest
#                    priority, and a busy machine starves them) or out-of-memory input (2 GB)
#   logs/TARGET.log  libFuzzer's output
# The last lines give executions, coverage and crash files per target. The
# exit status is 1 when any target left a crash file.
#
# A crash file runs again on its own with: build-fuzz/fuzz/TARGET FILE
set -euo pipefail

seconds=600
parallel=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --parallel) parallel="$2"; shift 2 ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
all_targets=(fuzz_dlg fuzz_scr fuzz_dat_directory fuzz_dat_extract fuzz_mes fuzz_macro fuzz_character fuzz_lsp)
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORRIN_FUZZ_BUILD:-$root/build-fuzz}"
source "$root/tools/setup.sh"
ensure_packages cmake ninja-build zlib1g-dev libcli11-dev nlohmann-json3-dev clang-14 libclang-rt-14-dev

# Largest input per target. Dialogues, macro scripts, archives and the
# server's streams go up to 1 MB: some faults only show on long inputs (a
# script of 40,000 opening brackets).
max_len() {
  case "$1" in
    fuzz_dlg|fuzz_macro|fuzz_dat_directory|fuzz_dat_extract|fuzz_lsp) echo 1048576 ;;
    fuzz_character) echo 16384 ;;
    *) echo 8192 ;;
  esac
}

build_targets() {
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORRIN_BUILD_GUI=OFF -DQUORRIN_BUILD_TESTS=OFF -DQUORRIN_SANITIZE=ON -DQUORRIN_BUILD_FUZZ=ON >/dev/null
  nice -n 19 cmake --build "$build" --parallel 2 --target quorrin-cli "${targets[@]}"
}

# One message in the server's framing; the length counts bytes.
frame() {
  local LC_ALL=C
  printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"
}

# Seeds from the tests' fixtures and the demo module, remade on every run.
prepare_seeds() {
  local seeds="$build/seeds" walks="$root/tests/engine/walks" demo="$root/demo" scratch
  rm -rf "$seeds"
  mkdir -p "$seeds"/{fuzz_dlg,fuzz_scr,fuzz_dat_directory,fuzz_dat_extract,fuzz_mes,fuzz_macro,fuzz_character,fuzz_lsp}
  scratch="$(mktemp -d)"
  local cli=("$build/bin/quorrin-cli" --program-folder "$scratch/program")
  export ASAN_OPTIONS=detect_leaks=0

  local dialogue
  for dialogue in "$walks"/*/*.dlg; do
    cp "$dialogue" "$seeds/fuzz_dlg/$(basename "$(dirname "$dialogue")")-$(basename "$dialogue")"
  done
  cp "$demo"/game/dlg/*.dlg "$seeds/fuzz_dlg/"
  printf '%s\r\n' '// a comment {1}{x}{x}{}{}{}{}' '{1}{Hello}{Hello}{}{}{}{}' '{2}{Yes.}{}{1}{}{0}{}' \
    '{ 3 }{ Hi }{ Hi }{}{}{}{}' '{3}{Hi}  {Hi}{}{}{}{}' '{4}{and/or}{x}{}{}{}{}' '{}{Text}{Text}{}{}{}{}' \
    '{abc}{T}{T}{}{}{}{}' '{6}{G:}{}{}{}{}{}' '{7}{Y}{Y}{}{}{}{} {Y}' '{8}{opt}{x}{0}{gf 12 1}{abc}{gv 3 1}' \
    '{9}{opt}{1}{-8}{}{-12}{}' '{{10}}{x}{x}{}{}{}{}' >"$seeds/fuzz_dlg/records.dlg"

  local source
  for source in "$walks"/*/script.txt; do
    "${cli[@]}" script compile "$source" "$seeds/fuzz_scr/$(basename "$(dirname "$source")").scr" >/dev/null
  done
  for source in "$demo"/game/scr/*.txt; do
    "${cli[@]}" script compile "$source" "$seeds/fuzz_scr/$(basename "$source" .txt).scr" >/dev/null
  done

  cp "$walks"/semes/*.mes "$demo"/game/mes/*.mes "$demo"/game/semes/*.mes "$seeds/fuzz_mes/"
  printf '%s\r\n' '{0}{Zero}' '// header' '{1}{One}  // note' '{2}{}' '{3}{Three}  ' '{x}{y}' '{$1F}{hex}' \
    '  {5}{a//b}' >"$seeds/fuzz_mes/comments.mes"

  cp "$root"/data/*.scp "$seeds/fuzz_macro/"
  cp "$walks/messages.scp" "$seeds/fuzz_macro/walks-messages.scp"
  cat >"$seeds/fuzz_macro/statements.scp" <<'SCP'
header "statements";
int i, n; char s, t; float f = 2.5; int neg = -5;
defarray names = ("first", "second", third);
n = 2 + 3 * 4; s = "ab" + "cd"; t = s + n; f = 7 / 2;
for (i = 0 to names_cnt) { print(names[i], " ", i); }
if (n = 20 & s not NULL) { printf("%d and %s ", n, s); } ; n = n - 1;
if (n leq 3) { debugprint("small"); } ; sprintf(t, "%s/%d\n", s, n);
fopen(out.txt, rewrite); fprint(s, n); fprintf("%5.2f ", f); fclose;
fopen(out.txt, reset); input(s); fclose;
InitItems(); AddListBoxItem(a, "Row A"); AddListBoxItem(b, "Row B"); ShowListBox(choice, "Pick");
InputBox("Name", "Your name?", s); InputBoxINT("Count", "How many?", n);
AddSectionDesc("Shortcuts"); AddReplaceString(gf, "global flag", NULL); SetRestriction(gf, 3, 1);
EndSection(); Import_Shortcuts(); ReplaceShortcuts(); ImportScriptData(); ShowMessage("n = ", n);
RegisterScript(other, other.scp, "another script"); add_text(a, b, greeting, "Hello"); slong big;
SCP

  cat >"$seeds/fuzz_character/written.chr" <<'CHR'
char charname = "Bryn";
int charrace = 1; // Dwarf
int armor = 2; // Leather
int gender = 1; //Male
int money = 1250;
int level = 7;
int ma = -7;
int ta = 7;
bool metbefore = TRUE;
bool npcisfollower = FALSE;
int stat_intelligence = 13;
int stat_charisma = 8;
int stat_beauty = 8;
int stat_strength = 10;
int stat_perception = 8;
int stat_willpower = 8;
int stat_dexterity = 8;
int stat_constitution = 8;
int skills[0] = 1;
int skills[1] = 2;
int skills[2] = 3;
int skills[3] = 4;
int skills[4] = 5;
int skills[5] = 6;
int skills[6] = 7;
int skills[7] = 8;
int skills[8] = 9;
int skills[9] = 10;
int skills[10] = 11;
int skills[11] = 12;
int skills[12] = 13;
int skills[13] = 14;
int skills[14] = 15;
int skills[15] = 16;
CHR
  sed 's/$/\r/' "$seeds/fuzz_character/written.chr" >"$seeds/fuzz_character/written-crlf.chr"
  cp "$demo"/program/*.chr "$seeds/fuzz_character/"

  # Sessions of an editor with the language server: every request it
  # answers, on a small dialogue, then a few frames that are wrong.
  local uri="file:///fuzz/ferry.dlg" text='{1}{Hello}{Hello}{}{}{}{}\r\n{2}{Yes.}{}{1}{gf 12 1, ch 2 3}{1}{gv 3 1, fl 1}\r\n{3}{G:}{G:}{}{}{}{}'
  local at='"textDocument":{"uri":"'"$uri"'"},"position":{"line":1,"character":22}'
  {
    frame '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{},"initializationOptions":{"programFolder":"/fuzz"}}}'
    frame '{"jsonrpc":"2.0","method":"initialized","params":{}}'
    frame '{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"'"$uri"'","languageId":"quorrin-dialogue","version":1,"text":"'"$text"'"}}}'
    local method
    for method in hover definition references completion prepareRename; do
      frame '{"jsonrpc":"2.0","id":2,"method":"textDocument/'"$method"'","params":{'"$at"',"context":{"includeDeclaration":true}}}'
    done
    frame '{"jsonrpc":"2.0","id":3,"method":"textDocument/rename","params":{'"$at"',"newName":"7"}}'
    frame '{"jsonrpc":"2.0","id":4,"method":"textDocument/documentSymbol","params":{"textDocument":{"uri":"'"$uri"'"}}}'
    frame '{"jsonrpc":"2.0","id":5,"method":"textDocument/foldingRange","params":{"textDocument":{"uri":"'"$uri"'"}}}'
    frame '{"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"'"$uri"'","version":2},"contentChanges":[{"text":"{1}{Hi}{Hi}{}{}{}{}"}]}}'
    frame '{"jsonrpc":"2.0","id":6,"method":"workspace/unknown","params":null}'
    frame '{"jsonrpc":"2.0","id":7,"method":"shutdown"}'
    frame '{"jsonrpc":"2.0","method":"exit"}'
  } >"$seeds/fuzz_lsp/session.bin"
  {
    printf 'Content-Length: 99999999999\r\n\r\n{}'
    printf 'Content-Type: x\r\n\r\n'
    printf 'Content-Length: 2\r\n\r\n[]'
    frame '{"jsonrpc":"2.0","id":{"a":1},"method":7,"params":"x"}'
    frame '{"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"textDocument":{"uri":5},"position":{"line":-1,"character":"x"}}}'
  } >"$seeds/fuzz_lsp/wrong.bin"

  # Long inputs, near the 1 MB limit: faults that only show past a length
  # (deep nesting, long runs of one character) need them to start from.
  local n
  for n in $(seq 3000); do printf '{%d}{Line %d of a long dialogue.}{Line %d.}{}{}{}{}\r\n' "$n" "$n" "$n"; done \
    >"$seeds/fuzz_dlg/long.dlg"
  head -c 200000 /dev/zero | tr '\0' '{' >"$seeds/fuzz_dlg/braces.dlg"
  { printf 'int n = '; head -c 40000 /dev/zero | tr '\0' '['; printf ';\n'; } >"$seeds/fuzz_macro/brackets.scp"
  { printf 'int n = '; head -c 30000 /dev/zero | tr '\0' '('; printf '1'; head -c 30000 /dev/zero | tr '\0' ')'; printf ';\n'; } \
    >"$seeds/fuzz_macro/parentheses.scp"
  for n in $(seq 20000); do printf 'print("line %d");\n' "$n"; done >"$seeds/fuzz_macro/long.scp"
  {
    frame '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'
    local body='{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///fuzz/long.dlg","languageId":"quorrin-dialogue","version":1,"text":"'
    for n in $(seq 5000); do body+="{$n}{Line $n.}{Line $n.}{}{}{}{}\\r\\n"; done
    frame "$body\"}}}"
  } >"$seeds/fuzz_lsp/long.bin"

  # Archives of the fixtures, stored and compressed, with their caches.
  mkdir -p "$scratch/pack/semes" "$scratch/pack/dlg" "$scratch/pack/sound/speech/00042"
  cp "$walks"/semes/value.mes "$walks"/semes/focus.mes "$scratch/pack/semes/"
  cp "$walks"/ferry/*.dlg "$scratch/pack/dlg/"
  printf 'ID3 not really a sample' >"$scratch/pack/sound/speech/00042/v1_m.mp3"
  : >"$scratch/pack/empty.txt"
  head -c 600000 /dev/urandom >"$scratch/pack/sound/large.bin"
  local store
  for store in "" --store; do
    local name="pack${store:+-stored}"
    "${cli[@]}" dat pack "$scratch/pack" "$scratch/$name.dat" $store >/dev/null
    "${cli[@]}" dat cache "$scratch/$name.dat" --to "$scratch/$name.inf" >/dev/null
    cp "$scratch/$name.dat" "$seeds/fuzz_dat_extract/"
    cp "$scratch/$name.dat" "$scratch/$name.inf" "$seeds/fuzz_dat_directory/"
  done
  rm -rf "$scratch"
}

# "#123 DONE cov: 456 ft: 789 corp: 12/3Kb ..." -> the figures of the last status line.
summarise() {
  local target="$1" log="$2" crashes
  crashes=$(find "$build/crashes/$target" -type f | wc -l)
  local runs cov ft corp
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  corp=$(grep -o 'corp: [0-9]*/[0-9A-Za-z]*' "$log" | tail -1 | awk '{print $2}')
  printf '%-20s %12s executions  cov %-6s ft %-7s corpus %-10s crash files %s\n' \
    "$target" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$crashes"
  [ "$crashes" -eq 0 ]
}

build_targets
prepare_seeds
mkdir -p "$build/logs"
summary="$build/logs/summary.txt"
: >"$summary"
status=0
run_target() {
  local target="$1"
  mkdir -p "$build/corpus/$target" "$build/crashes/$target" "$build/runs/$target" "$build/tmp/$target"
  echo "== $target: ${seconds}s from $(date '+%H:%M:%S')" >&2
  # -jobs=1 runs the target in a child process that logs to fuzz-0.log in
  # the current folder; TMPDIR holds the work folders the target makes.
  (
    cd "$build/runs/$target"
    rm -f fuzz-0.log
    TMPDIR="$build/tmp/$target" ASAN_OPTIONS=detect_leaks=0 nice -n 19 "$build/fuzz/$target" \
      -jobs=1 -workers=1 -max_total_time="$seconds" -timeout=60 -report_slow_units=60 -rss_limit_mb=2048 \
      -max_len="$(max_len "$target")" -print_final_stats=1 \
      -artifact_prefix="$build/crashes/$target/" "$build/corpus/$target" "$build/seeds/$target" \
      >/dev/null 2>&1 || true
    cp fuzz-0.log "$build/logs/$target.log"
  )
  rm -rf "$build/tmp/$target"
}

running=0
for target in "${targets[@]}"; do
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
for target in "${targets[@]}"; do
  summarise "$target" "$build/logs/$target.log" | tee -a "$summary" || status=1
done
echo "Summary in $summary" >&2
exit $status
