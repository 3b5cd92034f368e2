# Shared by the DOSBox tests: sourced with SOURCE_DIR and WORK set. Skips the
# test (exit 77) where DOSBox, nasm or the 16-bit compiler is missing, builds
# VELMO.COM and the test programs into a fresh drive directory, and runs
# DOSBox headless on an autoexec under a watchdog.

for tool in dosbox nasm timeout; do
  command -v $tool >/dev/null 2>&1 || { echo "skipped: no $tool"; exit 77; }
done
echo 'int x;' | g++ -m16 -x c++ -c -o /dev/null - 2>/dev/null || { echo "skipped: no g++ -m16 (g++-multilib)"; exit 77; }

mkdir -p "$WORK"
make -s -C "$SOURCE_DIR" DOS_BUILD="$WORK/build" "$WORK/build/VELMO.COM" >/dev/null || exit 1
drive=$(mktemp -d "$WORK/drive.XXXXXX") || exit 1
trap 'rm -rf "$drive"' EXIT
cp "$WORK/build/VELMO.COM" "$drive/"
for program in snap keys dump read clock; do
  nasm -f bin -i "$SOURCE_DIR/tests/host/dos/" -o "$drive/$(echo $program | tr a-z A-Z).COM" "$SOURCE_DIR/tests/host/dos/$program.asm" || exit 1
done

# KEYS.BIN for KEYS.COM from key words (scan code x 256 + ASCII, key_words.sh).
. "$SOURCE_DIR/tests/host/dos/key_words.sh"
key_script() {
  for word; do
    word=$((word))
    printf "\\$(printf %03o $((word & 255)))\\$(printf %03o $((word >> 8)))"
  done > "$drive/KEYS.BIN"
}

# run_dosbox LINE...: the autoexec's lines after the drive is mounted. DOSBox
# that hangs (a crashed program waits for ever) is ended, and killed if it
# does not end.
run_dosbox() {
  {
    printf '[sdl]\nfullscreen=false\noutput=surface\n[dosbox]\nmachine=%s\nmemsize=16\n' "${DOSBOX_MACHINE:-svga_s3}"
    printf '[cpu]\ncore=normal\ncycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n'
    printf '[dos]\nxms=true\nems=%s\numb=%s\n' "${DOSBOX_EMS:-true}" "${DOSBOX_UMB:-true}"
    printf '[autoexec]\nmount c "%s"\nc:\n' "$drive"
    for line; do printf '%s\n' "$line"; done
    printf 'exit\n'
  } > "$drive/dosbox.conf"
  seconds=${VELMO_DOSBOX_SECONDS:-60}
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout -k 5 "$seconds" dosbox -conf "$drive/dosbox.conf" -noconsole -exit >"$drive/dosbox.log" 2>&1
  status=$?
  if [ $status -ne 0 ]; then
    echo "DOSBox ended with status $status (124: the ${seconds}s watchdog)"
    tail -20 "$drive/dosbox.log"
    exit 1
  fi
}
