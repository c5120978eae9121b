#!/usr/bin/env bash
# Builds the VS Code extension in editors/vscode and packages it as
# OUT_DIR/quorrin-dlg-VERSION.vsix (OUT_DIR: the first argument, by default
# build/editors). Installs its npm packages from the lock file, compiles the
# TypeScript, runs the extension's tests and packages. Needs Node.js and npm
# and, for the first install, npm's registry.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
extension="$root/editors/vscode"
out_dir="${1:-$root/build/editors}"

missing=()
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Building the VS Code extension needs Node.js and npm. On Debian:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

mkdir -p "$out_dir"
out_dir="$(cd "$out_dir" && pwd)"
cd "$extension"
version="$(node -p 'require("./package.json").version')"
vsix="$out_dir/quorrin-dlg-$version.vsix"

# No install scripts are needed, and the optional packages only serve
# publishing to a marketplace, which this build does not do. Packages in
# npm's cache are taken from there without asking the registry again.
npm_options=(--no-audit --no-fund --ignore-scripts --omit=optional --prefer-offline --loglevel=error)
if [ -f package-lock.json ]; then
  npm ci "${npm_options[@]}"
else
  npm install "${npm_options[@]}"
fi
npm run --silent compile
npm test --silent
# vsce compiles once more through vscode:prepublish; that is cheap and keeps
# a manual `npx vsce package` right too.
npx --no-install vsce package --out "$vsix"
echo "Packaged $vsix"
