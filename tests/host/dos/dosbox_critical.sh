#!/bin/sh
# A critical error in a headless DOSBox: FAIL24.COM makes SAVE's file creation
# meet a drive that is not ready, through interrupt 24h as DOS does. Retry
# (R) repeats the call, which then goes through, and the list is saved; Abort
# (A) ends SAVE with its message and leaves no file behind. Both under DOSBox's
# DOS 5, where velmo answers DOS Fail, and under DOS 2.10 (FAIL24.COM's 2),
# which knows no Fail: there velmo answers Ignore, or the driver stops. The
# driver goes first, so that velmo asks it for the version.
# Usage: dosbox_critical.sh SOURCE_DIR WORK_DIR SNAPSHOT_CHECKER
set -u
SOURCE_DIR=$1 WORK=$2 checker=$3
. "$SOURCE_DIR/tests/host/dos/dosbox_run.sh"
nasm -f bin -o "$drive/FAIL24.COM" "$SOURCE_DIR/tests/host/dos/fail24.asm" || exit 1

snapshots="$drive/SNAPS.BIN"
box() {
  "$checker" "$snapshots" $1 \
    '║       │                ╔════════════════════════════╗                │       ║' \
    '║       │                ║ Disk error on C:           ║                │       ║' \
    '║       │                ║  No disk or unformatted    ║                │       ║' \
    '║       │                ║                            ║                │       ║' \
    '║       │                ║     Retry or Abort ?       ║                │       ║' \
    '║       │                ╚════════════════════════════╝                │       ║'
}
status() {
  "$checker" "$snapshots" $1 "║ F1=HELP  ║  $2║ Esc=QUIT ║"
}

for driver in 'FAIL24.COM 1' 'FAIL24.COM 1 2'; do
  echo "$driver"
  rm -f "$drive/THINGS.2DO" "$snapshots"
  key_script $ALT_T $SHIFT_F10 $SNAPSHOT $R $SNAPSHOT $ESC $CTRL_Z
  run_dosbox CLOCK.COM KEYS.COM "$driver" VELMO.COM cls READ.COM DUMP.COM
  box 0 || exit 1
  status 0 'Saving to THINGS.2DO...                               ' || exit 1
  status 1 'THINGS.2DO     1 Tasks      Press F1 for Help.        ' || exit 1
  "$checker" --first-list 1999 12 31 > "$drive/EXPECTED.2DO" || exit 1
  cmp "$drive/EXPECTED.2DO" "$drive/THINGS.2DO" || { echo "Retry: THINGS.2DO is not the list"; exit 1; }

  rm -f "$drive/THINGS.2DO" "$snapshots"
  key_script $ALT_T $SHIFT_F10 $SNAPSHOT $A $SNAPSHOT $ESC $ESC $CTRL_Z
  run_dosbox CLOCK.COM KEYS.COM "$driver" VELMO.COM cls READ.COM DUMP.COM
  box 0 || exit 1
  status 1 "Can't write to file - Press key to continue...        " || exit 1
  left=$(cd "$drive" && ls | grep -v -e '\.COM$' -e '\.BIN$' -e '^dosbox\.' -e '^EXPECTED\.2DO$')
  [ -z "$left" ] || { echo "Abort left files behind: $left"; exit 1; }
done
