#!/bin/sh
# LOADHIGH in a headless DOSBox with upper memory (umb=true, no EMS page
# frame: a 128 KiB upper memory block). DOSBox gives a .COM program the
# largest free block, so FILL.COM first keeps all but 64 KiB of conventional
# memory: there VELMO.COM, whose file fits but whose start-up does not, says
# "Insufficient memory" and nothing stays; LH VELMO.COM puts velmo into the
# upper memory block, where MEM.COM finds its block, as large as make dos
# counts; its list pops up over READ.COM from there, and READ.COM reads the
# keys after it.
# Usage: dosbox_upper.sh SOURCE_DIR WORK_DIR SNAPSHOT_CHECKER
set -u
SOURCE_DIR=$1 WORK=$2 checker=$3
. "$SOURCE_DIR/tests/host/dos/dosbox_run.sh"
for program in mem fill; do
  nasm -f bin -o "$drive/$(echo $program | tr a-z A-Z).COM" "$SOURCE_DIR/tests/host/dos/$program.asm" || exit 1
done
elf="$WORK/build/VELMO.elf"
symbol() { echo $((0x$(nm "$elf" | sed -n "s/ . $1\$//p"))); }

key_script $ALT_T $SNAPSHOT $ESC $A $B $CTRL_Z
DOSBOX_UMB=true DOSBOX_EMS=false run_dosbox CLOCK.COM KEYS.COM FILL.COM cls VELMO.COM 'SNAP.COM LOW.BIN' \
  cls 'LH VELMO.COM' cls READ.COM 'SNAP.COM READ.BIN' DUMP.COM MEM.COM
"$checker" "$drive/LOW.BIN" 0 'C:\>VELMO.COM' 'Insufficient memory' '' 'C:\>SNAP.COM LOW.BIN' || exit 1
"$checker" "$drive/SNAPS.BIN" 0 \
  '║ F1=HELP  ║  THINGS.2DO     1 Tasks      Press F1 for Help.        ║ Esc=QUIT ║' || exit 1
"$checker" "$drive/READ.BIN" 0 'C:\>READ.COM' 'ab' 'C:\>SNAP.COM READ.BIN' || exit 1

# Each program's block: its name, the segment of its header, its size.
blocks=$(od -An -v -tu1 -w16 "$drive/MCBS.BIN" |
  awk '{ name = ""; for (i = 9; i <= 16 && $i != 0; i++) name = name sprintf("%c", $i)
         print name, $3 * 256 + $2 - 1, $5 * 256 + $4 }')
[ "$(echo "$blocks" | grep -c '^VELMO ')" = 1 ] || { echo "not one block of velmo:"; echo "$blocks"; exit 1; }
set -- $(echo "$blocks" | awk '$1 == "VELMO" { print $2, $3 }')
[ "$1" -ge $((0xA000)) ] || { echo "velmo's block is at $(printf %04Xh "$1"), below upper memory"; exit 1; }
[ "$2" = "$(symbol velmo_resident_paragraphs)" ] ||
  { echo "DOS keeps $2 paragraphs of velmo in upper memory, make dos counts $(symbol velmo_resident_paragraphs)"; exit 1; }
echo "velmo in upper memory at $(printf %04Xh "$1"), $2 paragraphs"
