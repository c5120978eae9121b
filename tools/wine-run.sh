#!/bin/sh
# wine-run.sh PREFIX WINE PROGRAM [ARGUMENT...]: runs a Windows program under
# Wine in the prefix PREFIX, quietly and without any window: Wine's own
# debugging output is off, and the .NET and HTML runtimes it would offer to
# install are left out. The cross build's CTest runs every test through it.
prefix="$1"
wine="$2"
shift 2
WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" exec "$wine" "$@"
