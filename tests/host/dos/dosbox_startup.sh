#!/bin/sh
# VELMO.COM started in a headless DOSBox: the banner, the run that finds the
# copy already resident, a second copy with another hotkey, and words that
# are no switches on DOS (/? and the terminal's --help) refused like X=1.
# Usage: dosbox_startup.sh SOURCE_DIR WORK_DIR SNAPSHOT_CHECKER
set -u
SOURCE_DIR=$1 WORK=$2 checker=$3
. "$SOURCE_DIR/tests/host/dos/dosbox_run.sh"

run_dosbox cls VELMO.COM 'SNAP.COM FIRST.BIN' cls VELMO.COM 'SNAP.COM AGAIN.BIN' \
  cls 'VELMO.COM I=59' 'SNAP.COM OTHER.BIN' cls 'VELMO.COM X=1 /? --help' 'SNAP.COM HELP.BIN'

top='╔══════════════ ZEF VELMO! ══════════════╗'
side='║                                        ║'
"$checker" "$drive/FIRST.BIN" 0 'C:\>VELMO.COM' "$top" "$side" "$side" \
  '╚════════ Press ALT-T for Velmo ═════════╝' '' 'C:\>SNAP.COM FIRST.BIN' || exit 1
"$checker" "$drive/AGAIN.BIN" 0 'C:\>VELMO.COM' "$top" "$side" "$side" \
  '╚═══════ Velmo already installed. ═══════╝' '' 'C:\>SNAP.COM AGAIN.BIN' || exit 1
"$checker" "$drive/OTHER.BIN" 0 'C:\>VELMO.COM I=59' "$top" "$side" "$side" \
  '╚════ Invocation key is user defined ════╝' '' 'C:\>SNAP.COM OTHER.BIN' || exit 1
"$checker" "$drive/HELP.BIN" 0 'C:\>VELMO.COM X=1 /? --help' 'Invalid switch: X=1' \
  'Invalid switch: /?' 'Invalid switch: --help' "$top" "$side" "$side" \
  '╚═══════ Velmo already installed. ═══════╝' '' 'C:\>SNAP.COM HELP.BIN' || exit 1
echo "VELMO.COM: $(wc -c < "$WORK/build/VELMO.COM") bytes"
