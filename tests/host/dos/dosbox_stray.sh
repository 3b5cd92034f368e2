#!/bin/sh
# A SAVE that fails after its new list is written, in a headless DOSBox: the
# old THINGS.2DO cannot be deleted (here it is a directory, which DOS refuses
# to delete as it refuses a read-only file), so the new list cannot take its
# place. The message, THINGS.2DO as it was, and no VELMO$$$.TMP left behind.
# Usage: dosbox_stray.sh SOURCE_DIR WORK_DIR SNAPSHOT_CHECKER
set -u
SOURCE_DIR=$1 WORK=$2 checker=$3
. "$SOURCE_DIR/tests/host/dos/dosbox_run.sh"

mkdir "$drive/THINGS.2DO"
key_script $ALT_T $SHIFT_F10 $SNAPSHOT $ESC $ESC $CTRL_Z
run_dosbox CLOCK.COM KEYS.COM VELMO.COM cls READ.COM DUMP.COM
"$checker" "$drive/SNAPS.BIN" 0 \
  "║ F1=HELP  ║  Can't write to file - Press key to continue...        ║ Esc=QUIT ║" || exit 1
[ -d "$drive/THINGS.2DO" ] || { echo "THINGS.2DO is no longer the directory it was"; exit 1; }
left=$(cd "$drive" && ls | grep -v -e '\.COM$' -e '\.BIN$' -e '^dosbox\.' -e '^THINGS\.2DO$')
[ -z "$left" ] || { echo "the failed SAVE left files behind: $left"; exit 1; }
