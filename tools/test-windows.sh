#!/usr/bin/env bash
# ./test --windows [CTEST ARGS...]: the cross build for Windows and its tests
# under Wine. See cmake/mingw-w64-x86_64.cmake for the build and
# tools/wine-run.sh for how each program runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tools/setup.sh"
ensure_packages "${QUORRIN_WINDOWS_PACKAGES[@]}"
build="${QUORRIN_WINDOWS_BUILD:-$root/build-windows}"

launcher=()
# A compiler cache, where there is one, makes a second cross build quick.
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Optimised as shipped, without debug information (it would only slow the
# build and swell the zip).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DQUORRIN_BUILD_GUI=OFF "${launcher[@]}" >/dev/null
wine="$(sed -n 's/^QUORRIN_WINE64:FILEPATH=//p' "$build/CMakeCache.txt")"
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix is made once per build folder; that takes a while. The build
# itself runs programs under Wine (test discovery, the demo module), so the
# prefix comes first, and one Wine server serves the whole run.
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver="$(command -v wineserver)"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX ..." >&2
  # wineboot's status says little (it fails on harmless missing parts of a
  # 64-bit-only Wine); the prefix's registry says whether it was made. The
  # server writes the registry to disk when it ends, so that is waited for.
  "$wine" wineboot -i >/dev/null 2>&1 </dev/null || true
  "$wineserver" -w
  [ -f "$WINEPREFIX/system.reg" ] || { echo "Wine could not make $WINEPREFIX" >&2; exit 1; }
fi
"$wineserver" -p 30
# Wine's own services start with the first program and stay with the
# server; started here, they do not hold the build's output pipes open
# (the build would wait for them to end).
"$wine" wineboot >/dev/null 2>&1 </dev/null || true
trap '"$wineserver" -k 2>/dev/null || true' EXIT

# There is no Windows SDL2_mixer.dll here (Debian builds none for MinGW), so
# the tests that play through the system's mixer skip under Wine even where
# the native run requires them (.ci/run sets QUORRIN_REQUIRE_SOUND=1 for
# that). The binding itself is still tested against the fake mixers.
unset QUORRIN_REQUIRE_SOUND

cmake --build "$build" --parallel "$(nproc 2>/dev/null || echo 2)"
ctest --test-dir "$build" --output-on-failure --timeout 300 \
  --parallel "$(nproc 2>/dev/null || echo 2)" "$@"
