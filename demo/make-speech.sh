#!/usr/bin/env bash
# Speaks the voiced lines of a demo dialogue into MP3 samples.
#
#   demo/make-speech.sh demo/game/dlg/01207Maud_the_Lockkeeper.dlg
#
# Every NPC line with a speech number (field 5) gets v<number>_m.mp3 from its
# male text and, when the female text differs, v<number>_f.mp3 from that,
# in demo/speech/sound/speech/<script number>/. The build packs demo/speech
# into the speech archive modules/morvane.dat.
#
# Needed only to remake the samples, never to build or test:
#   apt-get install espeak-ng lame
# Mono, 16 kHz, 16 kbit/s keeps each sample to a few kilobytes.
set -euo pipefail

dialogue=$1
voice=${VOICE:-en-gb+f3}
here=$(cd "$(dirname "$0")" && pwd)
script_number=$(basename "$dialogue" | cut -c1-5)
out="$here/speech/sound/speech/$script_number"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

speak() {  # TEXT FILE
  espeak-ng -v "$voice" -s 160 -w "$work/line.wav" "$1"
  lame --quiet -m m -b 16 --resample 16 "$work/line.wav" "$2"
}

# One record per line: {number}{male}{female}{iq}{speech}{link}{actions}.
# Comment lines and player options (a minimum intelligence) are skipped.
grep -v '^//' "$dialogue" | awk -F'[{}]' 'NF >= 14 && $8 == "" && $10 != "" { print $10 "\t" $4 "\t" $6 }' |
  while IFS=$'\t' read -r speech male female; do
    speak "$male" "$out/v${speech}_m.mp3"
    if [ "$female" != "$male" ]; then speak "$female" "$out/v${speech}_f.mp3"; fi
  done
ls -l "$out"
