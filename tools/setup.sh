# Shared by ./run and ./test: installs the Debian packages the build needs when
# they are missing, then configures and builds. Meant to be sourced.

QUORRIN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QUORRIN_BUILD="${QUORRIN_BUILD:-$QUORRIN_ROOT/build}"

QUORRIN_BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  zlib1g-dev libdeflate-dev libisal-dev qt6-base-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-mixer-dev
  qt6-svg-dev libgraphviz-dev
  nlohmann-json3-dev
)
# What the tests need besides: an X server without a screen, a window manager
# to place and frame the windows, a way to type into the program's window and
# to read where its windows are, and an editor whose own LSP client talks to
# quorrin-lsp; the validators of desktop entries, AppStream files, man pages
# and MIME types, and what cpack needs to make and check a .deb.
QUORRIN_TEST_PACKAGES=(xvfb openbox xdotool x11-utils qt6-qpa-plugins python3 neovim
  desktop-file-utils appstream groff-base shared-mime-info dpkg-dev)
# Node.js and npm build and package the VS Code extension. A Node.js from
# elsewhere that brings its own npm will do: asking apt for Debian's npm
# beside it would replace it.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  QUORRIN_TEST_PACKAGES+=(nodejs npm)
fi
# What ./test --windows needs besides: the MinGW-w64 cross compiler, zlib
# built for it, GoogleTest's sources, CLI11 and nlohmann-json (header-only,
# shared with the native build), and Wine to run the results.
QUORRIN_WINDOWS_PACKAGES=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest
  libcli11-dev nlohmann-json3-dev
  wine wine64
)

# ensure_packages PACKAGE...: installs the packages that are not installed yet
# (as root, with apt-get); otherwise prints the apt-get line to run and stops.
ensure_packages() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "Not a Debian system: make sure these are installed: $*" >&2
    return 0
  fi
  local missing=() package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${missing[*]} ..." >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Quorrin needs these Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# configure_and_build [CMAKE_OPTION...]
configure_and_build() {
  cmake -S "$QUORRIN_ROOT" -B "$QUORRIN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$QUORRIN_BUILD" --parallel "$(nproc 2>/dev/null || echo 2)"
}
