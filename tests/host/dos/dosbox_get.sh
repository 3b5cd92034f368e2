#!/bin/sh
# GET in a headless DOSBox, screens and files as the terminal build's core
# gives them for the same keys: from the prompt line (F9) a name typed in
# lower case without its extension, which DOS finds once .2DO is added; a
# missing file's message and the prompt again with the name that failed; the
# list loaded saving back byte for byte. Then the load of the first pop-up,
# from F= and D= (the extension added), sorted by description with the
# letter case ignored, and of a missing F= file.
# Usage: dosbox_get.sh SOURCE_DIR WORK_DIR SNAPSHOT_CHECKER REFERENCE_SESSION
set -u
SOURCE_DIR=$1 WORK=$2 checker=$3 reference=$4
. "$SOURCE_DIR/tests/host/dos/dosbox_run.sh"
. "$SOURCE_DIR/tests/host/dos/reference.sh"

message() {
  "$checker" "$drive/SNAPS.BIN" $1 "║ F1=HELP  ║  $2║ Esc=QUIT ║" || exit 1
}
{
  record 12/28 "A1 " "Water the plants" 00:15 12/31
  record 12/29 "B1*" "Repot the fern" 00:40 01/02
  record 12/30 "C3 " "Buy compost" 00:10 01/05
} > "$drive/PLANTS.2DO"
cp "$drive/PLANTS.2DO" "$expected/PLANTS.OLD"

key_script $ALT_T $F9 $SNAPSHOT $CTRL_BKSP $(typed plants) $ENTER $SNAPSHOT $ENTER $SNAPSHOT \
  $F9 $CTRL_BKSP $(typed MISSING.2DO) $ENTER $SNAPSHOT $(typed x) $SNAPSHOT $ESC $SHIFT_F10 $ESC $CTRL_Z
run_scenario ''
message 0 'GET>THINGS.2DO                        <ENTER> to get  '
message 1 'GET>plants.2DO                        <ENTER> to get  '
message 2 'plants.2DO     3 Tasks      Press F1 for Help.        '
"$checker" "$drive/SNAPS.BIN" 2 \
  '║ 12/28 │ A1   Water the plants                                  00:15 │ 12/31 ║' \
  '║ 12/29 │ B1*  Repot the fern                                    00:40 │ 01/02 ║' \
  '║ 12/30 │ C3   Buy compost                                       00:10 │ 01/05 ║' || exit 1
message 3 "Can't open file - Press key to continue...            "
message 4 'GET>MISSING.2DO                       <ENTER> to get  '
same_pages 0 1 2 3 4
same_files
cmp "$expected/PLANTS.OLD" "$drive/PLANTS.2DO" || { echo "GET and SAVE changed PLANTS.2DO"; exit 1; }

# F= without an extension and D= with a drive: C:\LISTS\WORK.2DO.
mkdir "$drive/LISTS"
{
  record 12/01 "A1 " "Finish the year-end report" 04:00 12/31
  record 12/02 "A2 " "book the train home" 00:20 12/23
} > "$drive/LISTS/WORK.2DO"
key_script $ALT_T $SNAPSHOT $F6 $TAB $ENTER $SNAPSHOT $ESC $CTRL_Z
run_scenario 'F=WORK D=C:\LISTS'
message 0 'WORK.2DO       2 Tasks      Press F1 for Help.        '
"$checker" "$drive/SNAPS.BIN" 1 \
  '║ 12/02 │ A2   book the train home                               00:20 │ 12/23 ║' \
  '║ 12/01 │ A1   Finish the year-end report                        04:00 │ 12/31 ║' || exit 1
same_pages 0 1
same_files

# A missing F= file: its message over the first list; Esc goes to that list,
# under the name F= gave.
key_script $ALT_T $SNAPSHOT $ESC $SNAPSHOT $ESC $CTRL_Z
run_scenario F=NOPE.2DO
message 0 "Can't open file - Press key to continue...            "
message 1 'NOPE.2DO       1 Tasks      Press F1 for Help.        '
same_pages 0 1
same_files
