#!/bin/sh
# The pop-up over a graphics screen, on DOSBox's colour adapter (machine=cga):
# GRAPHICS.COM draws a picture in BIOS mode 4 and waits for a key; Alt-T
# shows the list in 80x25 text; after Esc the picture, byte for byte, and the
# BIOS video data (mode, columns, cursor, palette) are as before, and the
# program's key read goes on with the next key. A second copy, which uses the
# first copy's graphics save buffer, does the same.
# Usage: dosbox_graphics.sh SOURCE_DIR WORK_DIR SNAPSHOT_CHECKER
set -u
SOURCE_DIR=$1 WORK=$2 checker=$3
. "$SOURCE_DIR/tests/host/dos/dosbox_run.sh"
nasm -f bin -o "$drive/GRAPHICS.COM" "$SOURCE_DIR/tests/host/dos/graphics.asm" || exit 1

# Mode 4, then 40-column text (mode 1), whose pages lie where the pop-up's
# 80-column text goes; then mode 4 under a second copy (Alt-Q), which keeps
# the picture's bytes in the first copy's buffer.
for run in "4 $ALT_T" "1 $ALT_T" "4 $ALT_Q"; do
  mode=${run% *} hotkey=${run#* }
  rm -f "$drive/SNAPS.BIN" "$drive/BEFORE.BIN" "$drive/AFTER.BIN"
  key_script $hotkey $SNAPSHOT $ESC $ENTER
  DOSBOX_MACHINE=cga run_dosbox CLOCK.COM KEYS.COM VELMO.COM 'VELMO.COM I=16' cls "GRAPHICS.COM $mode" DUMP.COM
  "$checker" "$drive/SNAPS.BIN" 0 \
    '╔══════════════════════════════════════════════════════════════════════════════╗' \
    '║ Things To Do VELMO              F R I D A Y                December 31, 1999 ║' || exit 1
  shown=$(od -An -tu1 -N1 "$drive/BEFORE.BIN" | tr -d ' ')
  [ "$shown" = $mode ] || { echo "GRAPHICS.COM $mode ran in mode $shown"; exit 1; }
  state=$((30 + 16384))
  cmp -n $state "$drive/BEFORE.BIN" "$drive/AFTER.BIN" ||
    { echo "mode $mode: the picture or the BIOS video data changed over the pop-up"; exit 1; }
  key=$(od -An -tx2 -j $state -N2 "$drive/AFTER.BIN" | tr -d ' ')
  [ "$key" = 1c0d ] || { echo "mode $mode: the program's key read got $key, not Enter (1c0d)"; exit 1; }
done
