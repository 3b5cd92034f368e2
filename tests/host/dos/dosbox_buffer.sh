#!/bin/sh
# Keys through the BIOS keyboard buffer: STUFF.COM puts each key of its
# script into the BIOS buffer (function 05h) as a program asks for one, so
# that the keys reach velmo's hook the way typed keys do. First, with STUFF.COM
# behind velmo, at DOSBox's own prompt (a nested COMMAND) and into TYPE CON:
# two commands, the second half typed before a pop-up and half after it, two
# pop-ups one after the other, one pop-up in the middle of TYPE CON's line.
# The screen is the one the same keys give without velmo and its pop-ups, and
# TYPE CON read every key once, in order. Then, with STUFF.COM in front of
# velmo, POLL.COM, which polls with function 01h before each read: the
# hotkey opens the list from there too, and the hotkey pressed in the list
# reaches POLL.COM once.
# Usage: dosbox_buffer.sh SOURCE_DIR WORK_DIR SNAPSHOT_CHECKER
set -u
SOURCE_DIR=$1 WORK=$2 checker=$3
. "$SOURCE_DIR/tests/host/dos/dosbox_run.sh"
. "$SOURCE_DIR/tests/host/dos/reference.sh"
for program in stuff poll; do
  nasm -f bin -i "$SOURCE_DIR/tests/host/dos/" -o "$drive/$(echo $program | tr a-z A-Z).COM" "$SOURCE_DIR/tests/host/dos/$program.asm" || exit 1
done

stuff_script() { key_script "$@" && mv "$drive/KEYS.BIN" "$drive/STUFF.BIN"; }
list_shown() {
  "$checker" "$drive/SNAPS.BIN" $1 \
    '║ F1=HELP  ║  THINGS.2DO     1 Tasks      Press F1 for Help.        ║ Esc=QUIT ║' || exit 1
}

# keys_at_prompt POPUP: the prompt's keys, POPUP where a pop-up goes.
keys_at_prompt() {
  stuff_script $(typed 'echo one') $ENTER $(typed ec) $1 $(typed 'ho two') $ENTER $1 $1 \
    $(typed 'type con > typed.txt') $ENTER $(typed ab) $1 $(typed cd) $ENTER $(typed e) $CTRL_Z $ENTER \
    $(typed exit) $ENTER
}
keys_at_prompt ''
run_dosbox CLOCK.COM STUFF.COM cls command 'SNAP.COM PROMPT.BIN'
mv "$drive/PROMPT.BIN" "$drive/ALONE.BIN" && mv "$drive/TYPED.TXT" "$drive/ALONE.TXT" || exit 1
keys_at_prompt "$ALT_T $SNAPSHOT $ESC"
run_dosbox CLOCK.COM STUFF.COM VELMO.COM cls command 'SNAP.COM PROMPT.BIN' DUMP.COM
list_shown 0
list_shown 1
list_shown 2
list_shown 3
"$checker" "$drive/PROMPT.BIN" 0 'C:\>echo one' 'one' '' 'C:\>echo two' 'two' '' \
  'C:\>type con > typed.txt' '' 'C:\>' '' 'C:\>exit' || exit 1
"$checker" --same "$drive/PROMPT.BIN" "$drive/ALONE.BIN" 0 || exit 1
printf 'abcd\re' | cmp - "$drive/TYPED.TXT" || { echo "TYPE CON read:"; od -c "$drive/TYPED.TXT"; exit 1; }
cmp "$drive/ALONE.TXT" "$drive/TYPED.TXT" || exit 1

# POLL.COM echoes each key it reads, ! first when its poll saw another key
# waiting: the hotkey, which the read opened the list with.
rm -f "$drive/SNAPS.BIN"
stuff_script $(typed poll) $ENTER $(typed a) $ALT_T $SNAPSHOT $ESC $(typed b) $ALT_T $SNAPSHOT $ALT_T \
  $(typed c) $CTRL_Z $(typed exit) $ENTER
run_dosbox CLOCK.COM VELMO.COM STUFF.COM cls command 'SNAP.COM POLL.BIN' DUMP.COM
list_shown 0
list_shown 1
"$checker" "$drive/POLL.BIN" 0 'C:\>poll' 'a!b@c' 'C:\>exit' || exit 1
