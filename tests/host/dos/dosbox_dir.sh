#!/bin/sh
# DIR in a headless DOSBox, screens as the terminal build's core gives them
# for the same keys: F3 offering *.2DO and listing the list files by DOS's
# search in the window over the list; Shift-F3 with the pattern remembered;
# 61 files of a directory over two pages, Esc at " Press any key for
# more..." going on; the last pattern offered again; a pattern that finds
# nothing.
# Usage: dosbox_dir.sh SOURCE_DIR WORK_DIR SNAPSHOT_CHECKER REFERENCE_SESSION
set -u
SOURCE_DIR=$1 WORK=$2 checker=$3 reference=$4
. "$SOURCE_DIR/tests/host/dos/dosbox_run.sh"
. "$SOURCE_DIR/tests/host/dos/reference.sh"

message() {
  "$checker" "$drive/SNAPS.BIN" $1 "║ F1=HELP  ║  $2║ Esc=QUIT ║" || exit 1
}
for name in WORK PLANTS THINGS; do record 12/30 "A1 " "$name" 00:15 12/31 > "$drive/$name.2DO"; done
: > "$drive/THINGS.DUN"
mkdir "$drive/LISTS"
i=0
while [ $i -le 60 ]; do : > "$drive/LISTS/L$(printf %02d $i).2DO"; i=$((i + 1)); done

# At most 8 snapshots (KEYS.COM keeps no more).
key_script $ALT_T $F3 $SNAPSHOT $ENTER $SNAPSHOT $SPACE $SHIFT_F3 $SNAPSHOT $SPACE \
  $F3 $CTRL_BKSP $(typed 'LISTS\*.*') $ENTER $SNAPSHOT $ESC $SNAPSHOT $SPACE \
  $F3 $SNAPSHOT $CTRL_BKSP $(typed '*.XYZ') $ENTER $SNAPSHOT $SPACE $ESC $CTRL_Z
run_scenario ''
message 0 'DIR>*.2DO                                             '
"$checker" "$drive/SNAPS.BIN" 1 \
  '║ 12/31 │ PLANTS.2DO                                                   │ 12/31 ║' \
  '║       │ THINGS.2DO                                                   │       ║' \
  '║       │ WORK.2DO                                                     │       ║' \
  '║       │                                                              │       ║' || exit 1
message 1 '3 files found - press key to continue...              '
message 2 '3 files found - press key to continue...              '
"$checker" "$drive/SNAPS.BIN" 3 \
  '║ 12/31 │ L00.2DO         L15.2DO         L30.2DO         L45.2DO      │ 12/31 ║' \
  '║       │ L01.2DO         L16.2DO         L31.2DO         L46.2DO      │       ║' || exit 1
"$checker" "$drive/SNAPS.BIN" 3 \
  '║       │ L14.2DO         L29.2DO         L44.2DO         L59.2DO      │       ║' \
  '╠═══════╧══╦════════════════════════════════════════════════════════╦══╧═══════╣' \
  '║ F1=HELP  ║   Press any key for more...                            ║ Esc=QUIT ║' || exit 1
"$checker" "$drive/SNAPS.BIN" 4 \
  '║ 12/31 │ L60.2DO                                                      │ 12/31 ║' \
  '║       │                                                              │       ║' || exit 1
message 4 '61 files found - press key to continue...             '
message 5 'DIR>LISTS\*.*                                         '
message 6 'No files found - press key to continue...             '
same_pages 0 1 2 3 4 5 6
