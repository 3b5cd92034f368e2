#!/bin/sh
# The interrupted program's disk transfer address in a headless DOSBox: DTA.COM
# sets its own and waits for a key through DOS; the pop-up opens over it, DIR
# searches (which moves the address into velmo), Esc closes it, and DTA.COM,
# handed the next key, finds its address where it left it.
# Usage: dosbox_dta.sh SOURCE_DIR WORK_DIR SNAPSHOT_CHECKER
set -u
SOURCE_DIR=$1 WORK=$2 checker=$3
. "$SOURCE_DIR/tests/host/dos/dosbox_run.sh"
nasm -f bin -o "$drive/DTA.COM" "$SOURCE_DIR/tests/host/dos/dta.asm" || exit 1

: > "$drive/LIST.2DO"
key_script $ALT_T $SHIFT_F3 $SNAPSHOT $SPACE $ESC $X
run_dosbox CLOCK.COM KEYS.COM VELMO.COM cls DTA.COM 'SNAP.COM DTA.BIN' DUMP.COM
"$checker" "$drive/SNAPS.BIN" 0 \
  '║ 12/31 │ LIST.2DO                                                     │ 12/31 ║' || exit 1
"$checker" "$drive/DTA.BIN" 0 'C:\>DTA.COM' 'DTA kept' || exit 1
