#!/bin/sh
# The pop-up in a headless DOSBox, on keys that KEYS.COM (resident behind
# velmo) feeds to READ.COM, a program waiting for keys: the first screen over
# the prompt and Esc putting the prompt back, SAVE (Shift-F10) writing the
# list byte for byte as the terminal build does, a second copy on F1, and the
# hotkey pressed in the list handed back to the program (READ shows it as @).
# Then F= loading a list file and C= colouring it. The date is pinned to 31
# December 1999.
# Usage: dosbox_popup.sh SOURCE_DIR WORK_DIR SNAPSHOT_CHECKER
set -u
SOURCE_DIR=$1 WORK=$2 checker=$3
. "$SOURCE_DIR/tests/host/dos/dosbox_run.sh"

key_script $SNAPSHOT $ALT_T $SNAPSHOT $ESC $SNAPSHOT \
  $ALT_T $SHIFT_F10 $ESC \
  $F1 $SNAPSHOT $ESC \
  $ALT_T $ALT_T $SNAPSHOT $CTRL_Z
run_dosbox CLOCK.COM KEYS.COM VELMO.COM 'VELMO.COM I=59' cls READ.COM DUMP.COM

snapshots="$drive/SNAPS.BIN"
page() { dd if="$snapshots" bs=4000 skip=$1 count=1 2>/dev/null; }
list_top() {
  "$checker" "$snapshots" $1 \
    '╔══════════════════════════════════════════════════════════════════════════════╗' \
    '║ Things To Do VELMO              F R I D A Y                December 31, 1999 ║' \
    '╠═══════╤══════════════════════════════════════════════════════════════╤═══════╣' \
    "║ ENT'D │ PRI           T A S K   D E S C R I P T I O N          HH:MM │  DUE  ║" \
    '╟───────┼──────────────────────────────────────────────────────────────┼───────╢' \
    '║ 12/31 │ A1*  Update Things-To-Do List                          00:15 │ 12/31 ║' &&
  "$checker" "$snapshots" $1 \
    '║ F1=HELP  ║  THINGS.2DO     1 Tasks      Press F1 for Help.        ║ Esc=QUIT ║'
}

# 0: the prompt under READ; 1: the list over it; 2: after Esc, the prompt cell
# for cell; 3: the second copy's list; 4: the hotkey handed back to READ.
"$checker" "$snapshots" 0 '' 'C:\>READ.COM' || exit 1
list_top 1 || exit 1
page 0 > "$drive/BEFORE.BIN"
page 2 > "$drive/AFTER.BIN"
cmp "$drive/BEFORE.BIN" "$drive/AFTER.BIN" || { echo "Esc left another screen than the prompt's"; exit 1; }
list_top 3 || exit 1
"$checker" "$snapshots" 4 '' 'C:\>READ.COM' '@' || exit 1

"$checker" --first-list 1999 12 31 > "$drive/EXPECTED.2DO" || exit 1
if ! cmp "$drive/EXPECTED.2DO" "$drive/THINGS.2DO"; then
  echo "THINGS.2DO is not the list as the terminal build writes it:"
  od -c "$drive/THINGS.2DO"
  exit 1
fi

# F= loads a list file at the first pop-up, and C= colours the list.
sed 's/Update Things-To-Do List/Water the plants at noon/' "$drive/EXPECTED.2DO" > "$drive/PLANTS.2DO"
rm -f "$snapshots"
key_script $ALT_T $SNAPSHOT $ESC $CTRL_Z
run_dosbox CLOCK.COM KEYS.COM 'VELMO.COM F=PLANTS.2DO C=23' cls READ.COM DUMP.COM
"$checker" "$snapshots" 0 \
  '║ 12/31 │ A1*  Water the plants at noon                          00:15 │ 12/31 ║' || exit 1
"$checker" "$snapshots" 0 \
  '║ F1=HELP  ║  PLANTS.2DO     1 Tasks      Press F1 for Help.        ║ Esc=QUIT ║' || exit 1
attribute=$(page 0 | od -An -tx1 -j1 -N1 | tr -d ' ')
[ "$attribute" = 17 ] || { echo "C=23: the list's frame has attribute $attribute"; exit 1; }
