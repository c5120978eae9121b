#!/usr/bin/env bash
# Makes the .deb from the build with cpack, unpacks it and checks what it
# holds: the dependencies dpkg-shlibdeps computed, the files a desktop needs,
# and a quorrin-cli that runs from the package with the package's own data.
#
#   deb_package.sh BUILD_DIR WORK_DIR VERSION DIALOGUE
set -euo pipefail
build="$1"
work="$2"
version="$3"
dialogue="$4"
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "$*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/quorrin_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one quorrin_*.deb in $work/out: ${debs[*]}"
deb="${debs[0]}"

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
grep -Eq '(^|, )libc6( |,|$)' <<<"$depends" || fail "Depends lacks libc6"
grep -Eq '(^|, )libqt6widgets6' <<<"$depends" || fail "Depends lacks Qt 6's widgets library"
grep -Eq '(^|, )zlib1g' <<<"$depends" || fail "Depends lacks zlib"
[ "$(dpkg-deb -f "$deb" Package)" = quorrin ] || fail "the package is not named quorrin"
grep -q libsdl2-mixer <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "SDL2_mixer is not recommended"

dpkg-deb -x "$deb" "$work/root"
root="$work/root/usr"
for file in bin/quorrin bin/quorrin-cli bin/quorrin-lsp share/quorrin/messages.scp \
  share/applications/quorrin.desktop share/mime/packages/quorrin-dialogue.xml \
  share/metainfo/io.quorrin.Quorrin.metainfo.xml share/icons/hicolor/scalable/apps/quorrin.svg \
  share/man/man1/quorrin-cli.1.gz; do
  [ -f "$root/$file" ] || fail "the package lacks /usr/$file"
done

gzip -dc "$root/share/man/man1/quorrin-cli.1.gz" >"$work/quorrin-cli.1"
grep -q '^\.TH QUORRIN-CLI 1' "$work/quorrin-cli.1" ||
  fail "the packaged man page does not read back as the page of quorrin-cli"

printed="$("$root/bin/quorrin-cli" --version)"
[ "$printed" = "quorrin-cli $version" ] || fail "quorrin-cli --version printed '$printed'"
# A check reads the texts from the package's share/quorrin, not the build's.
unset QUORRIN_DATA_DIR
"$root/bin/quorrin-cli" --program-folder "$work/program" --game-folder "$work/no-game" check "$dialogue" ||
  fail "the packaged quorrin-cli could not check $dialogue"
