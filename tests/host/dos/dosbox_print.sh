#!/bin/sh
# PRINT (F8) in a headless DOSBox, the printout captured by PRINTER.COM in the
# printer interrupt behind DOS's printer output: byte for byte the printout
# the terminal build's core makes of the same list, also when Esc stops it;
# a printer out of paper at one byte, answered Retry, loses and doubles
# nothing; one off line, answered Abort, ends the printout at that byte.
# Usage: dosbox_print.sh SOURCE_DIR WORK_DIR SNAPSHOT_CHECKER REFERENCE_SESSION
set -u
SOURCE_DIR=$1 WORK=$2 checker=$3 reference=$4
. "$SOURCE_DIR/tests/host/dos/dosbox_run.sh"
. "$SOURCE_DIR/tests/host/dos/reference.sh"

{
  record 12/29 "A1 " "Water the plants" 00:15 12/31
  record 12/30 "B2*" "Call the printer repair shop" 01:30 01/04
  record 12/30 "CAN" "Buy more paper" 00:05 12/30
} > "$drive/THINGS.2DO"
message() {
  "$checker" "$drive/SNAPS.BIN" $1 "║ F1=HELP  ║  $2║ Esc=QUIT ║" || exit 1
}
printer_box() {
  "$checker" "$drive/SNAPS.BIN" $1 \
    '║       │                ╔════════════════════════════╗                │       ║' \
    '║       │                ║ Printer error:             ║                │       ║' \
    "║       │                ║  $2   ║                │       ║" \
    '║       │                ║                            ║                │       ║' \
    '║       │                ║     Retry or Abort ?       ║                │       ║' \
    '║       │                ╚════════════════════════════╝                │       ║' || exit 1
}

# The whole list; keys typed while it prints (Home) are taken, one before each
# task line. Then a printout that Esc stops before its first task line.
key_script $ALT_T $F8 $SNAPSHOT $Y $SNAPSHOT $HOME $HOME $HOME $SNAPSHOT \
  $F8 $Y $ESC $SNAPSHOT $ESC $CTRL_Z
run_scenario F=THINGS.2DO
message 0 'Printer ready? [Y/N]                                  '
message 1 'Press <ESC> to cancel...                              '
message 2 'THINGS.2DO     3 Tasks      Press F1 for Help.        '
same_pages 0 1 2 3
same_printout
grep -q -a 'T H I N G S   T O   D O   V E L M O' "$drive/PRINTED.BIN" &&
  grep -q -a '12/30  CANCELED  Buy more paper  *00:05  12/30' "$drive/PRINTED.BIN" &&
  [ "$(grep -c -a 'terminated by user' "$drive/PRINTED.BIN")" = 1 ] ||
  { echo "the printout lacks its title, a task line or the Esc's end"; exit 1; }
cp "$drive/PRINTED.BIN" "$expected/WHOLE.BIN"

# Out of paper at the 200th byte (in the header): Retry prints it and the rest.
key_script $ALT_T $F8 $Y $SNAPSHOT $R $HOME $HOME $HOME $SNAPSHOT $ESC $CTRL_Z
run_scenario F=THINGS.2DO 200 P
printer_box 0 'Printer out of paper   '
same_pages 0 1
same_printout
head -c "$(wc -c < "$drive/PRINTED.BIN")" "$expected/WHOLE.BIN" | cmp -s - "$drive/PRINTED.BIN" ||
  { echo "after Retry the printout is not the one printed without a failure"; exit 1; }

# Off line at the 200th byte: Abort ends the printout with the 199 before it.
key_script $ALT_T $F8 $Y $SNAPSHOT $A $SNAPSHOT $ESC $CTRL_Z
run_scenario F=THINGS.2DO 200 O
printer_box 0 'Printer offline        '
same_pages 0 1
same_printout
head -c 199 "$expected/WHOLE.BIN" | cmp - "$drive/PRINTED.BIN" ||
  { echo "Abort: not the 199 bytes before the refused one"; exit 1; }
