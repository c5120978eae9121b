#!/usr/bin/env bash
# Compiles the MIME type file into a MIME database of its own, as a desktop
# does on installation, and checks that the database gives *.dlg its type.
#
#   mime_type.sh quorrin-dialogue.xml WORK_DIR
set -euo pipefail
work="$2"
database="$work/mime"
rm -rf "$work"
mkdir -p "$database/packages"
cp "$1" "$database/packages/"
# The database's compiler writes nothing when the file is sound (and the
# database is where it looks for one).
messages="$(XDG_DATA_HOME="$work" update-mime-database "$database" 2>&1)"
if [ -n "$messages" ]; then
  echo "$messages" >&2
  exit 1
fi
grep -qx '50:application/x-morvane-dialogue:\*\.dlg' "$database/globs2" || {
  echo "the compiled globs do not map *.dlg to application/x-morvane-dialogue:" >&2
  cat "$database/globs2" >&2
  exit 1
}
