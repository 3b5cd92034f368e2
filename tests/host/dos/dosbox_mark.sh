#!/bin/sh
# MARK in a headless DOSBox, screens and files as the terminal build's core
# gives them for the same keys: tasks marked done (d) and cancelled (C) are
# appended to an existing done file, stamped with the time and date of
# marking; a second MARK offers that done file, and another one named in
# lower case takes its record after its own (DOS finds it whatever the case:
# no second file). The standing task marked is held and saved ahead of the
# list. Then Shift-F5 creating the done file of a list in a directory.
# Usage: dosbox_mark.sh SOURCE_DIR WORK_DIR SNAPSHOT_CHECKER REFERENCE_SESSION
set -u
SOURCE_DIR=$1 WORK=$2 checker=$3 reference=$4
. "$SOURCE_DIR/tests/host/dos/dosbox_run.sh"
. "$SOURCE_DIR/tests/host/dos/reference.sh"

message() {
  "$checker" "$drive/SNAPS.BIN" $1 "║ F1=HELP  ║  $2║ Esc=QUIT ║" || exit 1
}
# same_bytes FILE: the drive's FILE is the bytes on standard input.
same_bytes() {
  cmp - "$drive/$1" || { echo "$1 is not the records expected:"; od -c "$drive/$1"; exit 1; }
}
# Records kept apart, in files: a shell variable holds no zero byte.
piece() { name=$1; shift; record "$@" > "$expected/$name"; }
piece plants 12/28 "A1 " "Water the plants" 00:15 12/31
piece fern 12/29 "B1*" "Repot the fern" 00:40 01/02
piece compost 12/30 "C3 " "Buy compost" 00:10 01/05
piece seeds 12/30 "C4 " "Order seeds" 00:05 01/15
piece earlier 11/02 "DUN" "Rake the leaves" 10:30 11/20
(cd "$expected" && cat plants fern compost seeds) > "$drive/THINGS.2DO"
cp "$expected/earlier" "$drive/THINGS.DUN"
cp "$expected/earlier" "$drive/OLD.DUN"

key_script $ALT_T $F5 $SNAPSHOT $ENTER $SNAPSHOT $(typed d) $DOWN $(typed C) $ESC $SNAPSHOT \
  $F5 $SNAPSHOT $CTRL_BKSP $(typed old.dun) $ENTER $UP $(typed D) $SNAPSHOT $ESC $SHIFT_F10 $ESC $CTRL_Z
run_scenario F=THINGS.2DO
message 0 'MARK TO>THINGS.DUN                                    '
message 1 'MARK TASK:  [C]=cancel  [D]=done  <ESC>=Quit          '
message 2 'THINGS.2DO     2 Tasks      Press F1 for Help.        '
"$checker" "$drive/SNAPS.BIN" 2 \
  '║ 12/29 │ B1*  Repot the fern                                    00:40 │ 01/02 ║' \
  '║ 12/30 │ C4   Order seeds                                       00:05 │ 01/15 ║' || exit 1
message 3 'MARK TO>THINGS.DUN                                    '
"$checker" "$drive/SNAPS.BIN" 4 \
  '║ 12/30 │ C4   Order seeds                                       00:05 │ 01/15 ║' \
  '║       │                                                              │       ║' || exit 1
same_pages 0 1 2 3 4
same_files
{
  cat "$expected/earlier"
  record 12/28 DUN "Water the plants" 23:58 12/31
  record 12/30 CAN "Buy compost" 23:58 12/31
} | same_bytes THINGS.DUN
{ cat "$expected/earlier"; record 12/29 DUN "Repot the fern" 23:58 12/31; } | same_bytes OLD.DUN
(cd "$expected" && cat fern seeds) | same_bytes THINGS.2DO

# Shift-F5: C:\LISTS\WORK.DUN made, without a prompt, for the list C:\LISTS\WORK.2DO.
mkdir "$drive/LISTS"
record 12/01 "A1 " "Finish the year-end report" 04:00 12/31 > "$drive/LISTS/WORK.2DO"
key_script $ALT_T $SHIFT_F5 $SNAPSHOT $(typed D) $SNAPSHOT $ESC $ESC $(typed n) $CTRL_Z
run_scenario 'F=C:\LISTS\WORK.2DO'
message 0 'MARK TASK:  [C]=cancel  [D]=done  <ESC>=Quit          '
same_pages 0 1
same_files
record 12/01 DUN "Finish the year-end report" 23:58 12/31 | same_bytes LISTS/WORK.DUN
