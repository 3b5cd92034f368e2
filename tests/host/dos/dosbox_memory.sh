#!/bin/sh
# What DOS keeps of velmo, read back by MEM.COM from the chain of memory
# blocks: the first copy keeps what make dos counts, a second one installed
# next to it uses the first one's graphics save buffer, and a run of the commands
# that go deepest (help, the error box over SAVE and over PRINT, DIR, SORT,
# GET, MARK) leaves the pop-up stack's margin for the BIOS and the hardware
# interrupts untouched. (The pop-up has no heap: the link refuses any use of
# the start-up's from what stays resident.)
# Usage: dosbox_memory.sh SOURCE_DIR WORK_DIR SNAPSHOT_CHECKER
set -u
SOURCE_DIR=$1 WORK=$2 checker=$3
. "$SOURCE_DIR/tests/host/dos/dosbox_run.sh"
. "$SOURCE_DIR/tests/host/dos/reference.sh"
for program in mem fail24; do
  nasm -f bin -o "$drive/$(echo $program | tr a-z A-Z).COM" "$SOURCE_DIR/tests/host/dos/$program.asm" || exit 1
done
elf="$WORK/build/VELMO.elf"
symbol() { echo $((0x$(nm "$elf" | sed -n "s/ . $1\$//p"))); }
# word FILE OFFSET: the 16-bit word there
word() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }

key_script $ALT_T $F1 $SNAPSHOT $ESC $CTRL_ENTER $A $B $ENTER $F2 $SHIFT_F2 \
  $SHIFT_F10 $SNAPSHOT $R $F3 $ENTER $SNAPSHOT $SPACE $F6 $ENTER \
  $F8 $Y $SNAPSHOT $R $HOME $HOME $F9 $ENTER $CTRL_C $(typed bF) $ESC \
  $F4 $Y $(typed BA21ca) $SNAPSHOT $F5 $ENTER $SNAPSHOT $D $ESC $ESC $N $SNAPSHOT $CTRL_Z
run_dosbox CLOCK.COM KEYS.COM 'PRINTER.COM 100 P' VELMO.COM 'VELMO.COM I=16' 'FAIL24.COM 1' cls \
  READ.COM DUMP.COM MEM.COM

# The keys went where they were meant to: each deep path was taken.
snapshots="$drive/SNAPS.BIN"
"$checker" "$snapshots" 0 '║ F1=HELP  ║  HELP: Press any key to continue                       ║ Esc=QUIT ║' &&
"$checker" "$snapshots" 1 '║       │                ║ Disk error on C:           ║                │       ║' &&
"$checker" "$snapshots" 2 '║ F1=HELP  ║  1 files found - press key to continue...              ║ Esc=QUIT ║' &&
"$checker" "$snapshots" 3 '║       │                ║ Printer error:             ║                │       ║' &&
"$checker" "$snapshots" 4 '║ 12/31 │ A2c  Update Things-To-Do List                          00:15 │ 12/31 ║' &&
"$checker" "$snapshots" 5 '║ F1=HELP  ║  MARK TASK:  [C]=cancel  [D]=done  <ESC>=Quit          ║ Esc=QUIT ║' &&
"$checker" "$snapshots" 6 'C:\>READ.COM' '' || exit 1

# Each program's block: its name, its owner (the program segment prefix)
# and its size in paragraphs, from the header.
blocks=$(od -An -v -tu1 -w16 "$drive/MCBS.BIN" |
  awk '{ name = ""; for (i = 9; i <= 16 && $i != 0; i++) name = name sprintf("%c", $i)
         print name, $3 * 256 + $2, $5 * 256 + $4 }')
velmo() { echo "$blocks" | awk -v n=$1 -v f=$2 '$1 == "VELMO" && ++seen == n { print $f }'; }
paragraphs=$(symbol velmo_resident_paragraphs)
[ "$(velmo 1 3)" = "$paragraphs" ] ||
  { echo "DOS keeps $(velmo 1 3) paragraphs of velmo, make dos counts $paragraphs"; exit 1; }

# The second copy (Alt-Q) asked the first for its graphics save buffer with
# the signature query, uses it, and keeps 2,048 bytes less.
[ "$(velmo 2 3)" = $((paragraphs - 128)) ] ||
  { echo "the second copy keeps $(velmo 2 3) paragraphs, not $((paragraphs - 128))"; exit 1; }
code=$(( $(symbol velmo_resident_code_paragraphs) * 16 ))
area=$(symbol velmo_signature_area)
lent="$(word "$drive/VELMO0.BIN" $((code + area))):$(word "$drive/VELMO0.BIN" $((code + area + 2)))"
used="$(word "$drive/VELMO1.BIN" $((code + area))):$(word "$drive/VELMO1.BIN" $((code + area + 2)))"
own="$(symbol velmo_resident_data_end):$(( $(velmo 1 2) + code / 16 ))"
[ "$lent" = "$own" ] && [ "$used" = "$own" ] ||
  { echo "graphics save buffers: the first copy's at $own, its pointer $lent, the second's $used"; exit 1; }

# The pop-up stack was painted when velmo went resident; what is still paint
# at its bottom was never reached.
MARGIN=256
dump="$drive/VELMO0.BIN"
data=$code
bottom=$(word "$dump" $((data + $(symbol velmo_popup_stack_bottom))))
top=$(word "$dump" $((data + $(symbol velmo_popup_stack_top))))
untouched=$(od -An -v -tx1 -j $((data + bottom)) -N $((top - bottom)) "$dump" |
  tr -s ' ' '\n' | grep -v '^$' | grep -n -v -m1 '^a5$' | cut -d: -f1)
untouched=${untouched:-$((top - bottom + 1))}  # all of it still paint
deepest=$((top - bottom - untouched + 1))
echo "resident: $(velmo 1 3) and $(velmo 2 3) paragraphs; pop-up stack: $((top - bottom)) bytes, the deepest use $deepest"
[ $deepest -le $((top - bottom - MARGIN)) ] ||
  { echo "the pop-up used $deepest of its $((top - bottom)) bytes: less than $MARGIN left for interrupts"; exit 1; }
