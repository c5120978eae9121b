#!/usr/bin/env bash
# Makes the Windows zip with cpack, unpacks it, and checks a dialogue with
# the quorrin-cli.exe it holds, run through the emulator (Wine), with the
# texts of the zip's own share/quorrin.
#
#   windows_zip.sh BUILD_DIR WORK_DIR VERSION DIALOGUE EMULATOR...
set -euo pipefail
build="$1"
work="$2"
version="$3"
dialogue="$4"
shift 4
fail() {
  echo "$*" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work/program"
cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
zip="$work/out/quorrin-cli-$version-win64.zip"
[ -f "$zip" ] || fail "cpack made no $zip: $(ls "$work/out")"
(cd "$work" && cmake -E tar xf "$zip")
top="$work/quorrin-cli-$version-win64"
for file in bin/quorrin-cli.exe bin/quorrin-lsp.exe share/quorrin/messages.scp; do
  [ -f "$top/$file" ] || fail "the zip lacks $file"
done
# Nothing beside the programs: the MinGW runtime is linked in.
extra="$(cd "$top/bin" && ls | grep -v -x -e quorrin-cli.exe -e quorrin-lsp.exe || true)"
[ -z "$extra" ] || fail "the zip's bin/ holds more than the programs: $extra"

# Windows programs reach the build machine's files through drive Z:.
unset QUORRIN_DATA_DIR
printed="$("$@" "$top/bin/quorrin-cli.exe" --version | tr -d '\r')"
[ "$printed" = "quorrin-cli $version" ] || fail "quorrin-cli.exe --version printed '$printed'"
out="$("$@" "$top/bin/quorrin-cli.exe" --program-folder "Z:$work/program" check "Z:$dialogue" | tr -d '\r')" ||
  fail "quorrin-cli.exe could not check $dialogue: $out"
[ "$out" = "Z:$dialogue: No errors." ] || fail "quorrin-cli.exe check printed: $out"
echo "$out"
