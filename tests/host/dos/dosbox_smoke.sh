#!/bin/sh
# VELMO.COM started in a headless DOSBox: the banner, the run that finds the
# copy already resident, and a second copy with another hotkey. Exits 77 (the
# test is skipped) where DOSBox, nasm or the 16-bit compiler is missing.
# Usage: dosbox_smoke.sh SOURCE_DIR WORK_DIR SNAPSHOT_CHECKER
set -u
source_dir=$1 work=$2 checker=$3
seconds=${VELMO_DOSBOX_SECONDS:-60}

for tool in dosbox nasm timeout; do
  command -v $tool >/dev/null 2>&1 || { echo "skipped: no $tool"; exit 77; }
done
echo 'int x;' | g++ -m16 -x c++ -c -o /dev/null - 2>/dev/null || { echo "skipped: no g++ -m16 (g++-multilib)"; exit 77; }

mkdir -p "$work"
make -s -C "$source_dir" DOS_BUILD="$work/build" "$work/build/VELMO.COM" >/dev/null || exit 1
drive=$(mktemp -d "$work/drive.XXXXXX") || exit 1
trap 'rm -rf "$drive"' EXIT
cp "$work/build/VELMO.COM" "$drive/"
nasm -f bin -o "$drive/SNAP.COM" "$source_dir/tests/host/dos/snap.asm" || exit 1

cat > "$drive/dosbox.conf" <<CONF
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "$drive"
c:
cls
VELMO.COM
SNAP.COM FIRST.BIN
cls
VELMO.COM
SNAP.COM AGAIN.BIN
cls
VELMO.COM I=59
SNAP.COM OTHER.BIN
exit
CONF

# The watchdog: DOSBox that hangs (a crashed program waits for ever) is ended,
# and killed if it does not end.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout -k 5 "$seconds" dosbox -conf "$drive/dosbox.conf" -noconsole -exit >"$drive/dosbox.log" 2>&1
status=$?
if [ $status -ne 0 ]; then
  echo "DOSBox ended with status $status (124: the ${seconds}s watchdog)"
  tail -20 "$drive/dosbox.log"
  exit 1
fi

top='╔══════════════ ZEF VELMO! ══════════════╗'
side='║                                        ║'
"$checker" "$drive/FIRST.BIN" 'C:\>VELMO.COM' "$top" "$side" "$side" \
  '╚════════ Press ALT-T for Velmo ═════════╝' 'C:\>SNAP.COM FIRST.BIN' || exit 1
"$checker" "$drive/AGAIN.BIN" 'C:\>VELMO.COM' "$top" "$side" "$side" \
  '╚═══════ Velmo already installed. ═══════╝' 'C:\>SNAP.COM AGAIN.BIN' || exit 1
"$checker" "$drive/OTHER.BIN" 'C:\>VELMO.COM I=59' "$top" "$side" "$side" \
  '╚════ Invocation key is user defined ════╝' 'C:\>SNAP.COM OTHER.BIN' || exit 1
echo "VELMO.COM: $(wc -c < "$work/build/VELMO.COM") bytes"
