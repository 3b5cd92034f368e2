#!/bin/sh
# DOS 1.x in a headless DOSBox: DOS1.COM makes function 30h answer version 0,
# so velmo reads and writes its files through the file control block calls.
# DOSBox's own function handler is none of DOS 1.x's: velmo warns and still
# installs. F= loads a list, SAVE writes it back, DIR finds it and MARK
# appends two done records, all byte for byte as the handle calls would.
# Then DOS1.COM S, whose handler keeps its caller's stack as DOS 1.x does:
# no warning, and a program whose key read through DOS opened the pop-up
# (which saved and searched, calling DOS inside that call) gets its key back
# on its own stack. DOS1.COM F makes SAVE's create meet a drive that is not
# ready: velmo answers Ignore, as DOS 1.x allows, and its own box asks; Retry
# creates the file and the list is saved. Last DOS1.COM K, which refuses
# function 31h as DOS 1.x does: velmo stays resident through interrupt 27h,
# which keeps less than 64 KiB, and its list pops up. The date is pinned to
# 31 December 1999.
# Usage: dosbox_dos1x.sh SOURCE_DIR WORK_DIR SNAPSHOT_CHECKER
set -u
SOURCE_DIR=$1 WORK=$2 checker=$3
. "$SOURCE_DIR/tests/host/dos/dosbox_run.sh"
for program in dos1 dta; do
  nasm -f bin -o "$drive/$(echo $program | tr a-z A-Z).COM" "$SOURCE_DIR/tests/host/dos/$program.asm" || exit 1
done

top='╔══════════════ ZEF VELMO! ══════════════╗'
side='║                                        ║'
warning="< Warning: Can't find MSDOS, please install before other programs >"

"$checker" --first-list 1999 12 31 > "$drive/FIRST.REF" || exit 1
sed 's/Update Things-To-Do List/Water the plants at noon/' "$drive/FIRST.REF" > "$drive/PLANTS.2DO"
cp "$drive/PLANTS.2DO" "$drive/LOADED.REF"
done_record() { sed 's/A1\*/DUN/' "$1"; }  # T=t: the time field keeps its estimate
{ done_record "$drive/PLANTS.2DO"; done_record "$drive/FIRST.REF"; } > "$drive/EXPECTED.DUN"

key_script $ALT_T $SNAPSHOT $SHIFT_F10 $SHIFT_F3 $SNAPSHOT $SPACE $SHIFT_F5 $D $D $ESC $ESC $N $CTRL_Z
run_dosbox CLOCK.COM KEYS.COM DOS1.COM 'VELMO.COM T=t F=PLANTS.2DO' 'SNAP.COM WARN.BIN' cls READ.COM DUMP.COM
"$checker" "$drive/WARN.BIN" 0 'C:\>VELMO.COM T=t F=PLANTS.2DO' "$top" "$side" "$side" \
  '╚════════ Press ALT-T for Velmo ═════════╝' "$warning" '' 'C:\>SNAP.COM WARN.BIN' || exit 1
"$checker" "$drive/SNAPS.BIN" 0 \
  '║ 12/31 │ A1*  Water the plants at noon                          00:15 │ 12/31 ║' || exit 1
"$checker" "$drive/SNAPS.BIN" 1 \
  '║ 12/31 │ PLANTS.2DO                                                   │ 12/31 ║' || exit 1
cmp "$drive/LOADED.REF" "$drive/PLANTS.2DO" || { echo "SAVE: PLANTS.2DO is not the list it loaded"; od -c "$drive/PLANTS.2DO"; exit 1; }
cmp "$drive/EXPECTED.DUN" "$drive/PLANTS.DUN" || { echo "MARK: PLANTS.DUN is not the two done records"; od -c "$drive/PLANTS.DUN"; exit 1; }
left=$(cd "$drive" && ls | grep -i 'VELMO\$\$\$')
[ -z "$left" ] || { echo "SAVE left $left behind"; exit 1; }

rm -f "$drive/THINGS.2DO" "$drive/SNAPS.BIN"
key_script $ALT_T $SHIFT_F10 $SHIFT_F3 $SPACE $ESC $X
run_dosbox CLOCK.COM KEYS.COM 'DOS1.COM S' VELMO.COM 'SNAP.COM NOWARN.BIN' cls DTA.COM 'SNAP.COM DTA.BIN' DUMP.COM
"$checker" "$drive/NOWARN.BIN" 0 'C:\>VELMO.COM' "$top" "$side" "$side" \
  '╚════════ Press ALT-T for Velmo ═════════╝' '' 'C:\>SNAP.COM NOWARN.BIN' || exit 1
# DOS 1.x has no call that tells a program's transfer address (2Fh came with
# DOS 2.0), so there it stays where the pop-up's file calls put it.
"$checker" "$drive/DTA.BIN" 0 'C:\>DTA.COM' 'DTA moved' '' 'C:\>SNAP.COM DTA.BIN' || exit 1
cmp "$drive/FIRST.REF" "$drive/THINGS.2DO" || { echo "SAVE: THINGS.2DO is not the first list"; exit 1; }

rm -f "$drive/THINGS.2DO" "$drive/SNAPS.BIN"
key_script $ALT_T $SHIFT_F10 $SNAPSHOT $R $SNAPSHOT $ESC $CTRL_Z
run_dosbox CLOCK.COM KEYS.COM 'DOS1.COM F' VELMO.COM cls READ.COM DUMP.COM
"$checker" "$drive/SNAPS.BIN" 0 \
  '║       │                ║ Disk error on C:           ║                │       ║' \
  '║       │                ║  No disk or unformatted    ║                │       ║' || exit 1
"$checker" "$drive/SNAPS.BIN" 1 \
  '║ F1=HELP  ║  THINGS.2DO     1 Tasks      Press F1 for Help.        ║ Esc=QUIT ║' || exit 1
cmp "$drive/FIRST.REF" "$drive/THINGS.2DO" || { echo "Retry: THINGS.2DO is not the first list"; exit 1; }

rm -f "$drive/SNAPS.BIN"
key_script $ALT_T $SNAPSHOT $ESC $CTRL_Z
run_dosbox CLOCK.COM KEYS.COM 'DOS1.COM K' VELMO.COM 'SNAP.COM KEEP.BIN' cls READ.COM DUMP.COM
# Interrupt 27h takes the bytes to keep in DX: less than 64 KiB.
paragraphs=$(sed -n 's/^ *\(0x[0-9a-f]*\) *velmo_resident_paragraphs = .*/\1/p' "$WORK/build/VELMO.map")
[ $((paragraphs)) -lt $((0x1000)) ] ||
  { echo "velmo keeps $((paragraphs)) paragraphs, more than interrupt 27h can keep"; exit 1; }
"$checker" "$drive/KEEP.BIN" 0 '╚════════ Press ALT-T for Velmo ═════════╝' "$warning" '' \
  'C:\>SNAP.COM KEEP.BIN' || exit 1
"$checker" "$drive/SNAPS.BIN" 0 \
  '║ 12/31 │ A1*  Update Things-To-Do List                          00:15 │ 12/31 ║' || exit 1
