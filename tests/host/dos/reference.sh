# Shared by the DOSBox scenarios that compare VELMO.COM with the terminal
# build's core: sourced after dosbox_run.sh with $checker and $reference set.
# A scenario runs its keys through both, VELMO.COM in DOSBox on the drive and
# the core (dos_reference_session) on a copy of the drive as it was, and then
# asks for the same files, the same pop-up screens and the same printout.

nasm -f bin -o "$drive/PRINTER.COM" "$SOURCE_DIR/tests/host/dos/printer.asm" || exit 1
expected=$(mktemp -d "$WORK/expected.XXXXXX") || exit 1
trap 'rm -rf "$drive" "$expected"' EXIT

# record ENTERED PRIORITY DESCRIPTION TIME DUE: a list file's 73-byte record.
record() {
  printf '\r\n%s\0%s\0%-48s\0%s\0%s\0' "$1" "$2" "$3" "$4" "$5"
}

# typed TEXT: the key words (scan code x 256 + ASCII) that type TEXT. A key
# with an ASCII code needs its scan code too: with none it is a key of its own.
typed() {
  printf '%s\n' "$1" | awk 'BEGIN {
      first["qwertyuiop"] = 16; first["asdfghjkl"] = 30; first["zxcvbnm"] = 44
      first["1234567890"] = 2; first["!@#$%^&*()"] = 2; first["-"] = 12; first["_"] = 12
      first["\\"] = 43; first["."] = 52; first[">"] = 52; first[":"] = 39; first["?"] = 53; first[" "] = 57
      for (i = 32; i < 127; i++) code[sprintf("%c", i)] = i
    }
    { for (i = 1; i <= length($0); i++) {
        c = substr($0, i, 1); scan = 0
        for (row in first) if (index(row, tolower(c))) scan = first[row] + index(row, tolower(c)) - 1
        if (scan == 0) printf "no-key-for-%s ", c  # which key_script refuses
        else printf "0x%02X%02X ", scan, code[c]
      } }'
}

# run_scenario TAIL [N P|O]: VELMO.COM started with the command tail TAIL over
# READ.COM on the key script, PRINTER.COM the printer (refusing byte N once
# when given); then the core on the same keys.
run_scenario() {
  tail=$1
  shift
  rm -rf "$expected/drive" "$drive/SNAPS.BIN" "$drive/PRINTED.BIN"
  mkdir "$expected/drive" && cp -R "$drive/." "$expected/drive/" || exit 1
  run_dosbox CLOCK.COM KEYS.COM "PRINTER.COM $*" "VELMO.COM $tail" cls READ.COM DUMP.COM 'PRINTER.COM D'
  "$reference" "$expected/drive" "$drive/KEYS.BIN" "$expected" "$tail" "$@" || exit 1
}

# The data files of the drive, byte for byte those the core left.
same_files() {
  if ! diff -r -x '*.COM' -x '*.BIN' -x 'dosbox.*' "$expected/drive" "$drive"; then
    echo "the files are not those the core writes for the same keys"
    exit 1
  fi
}

# same_pages INDEX...: the snapshots, cell for cell those the core shows.
same_pages() {
  "$checker" --same "$drive/SNAPS.BIN" "$expected/SNAPS.BIN" "$@" || exit 1
}

same_printout() {
  if ! cmp "$drive/PRINTED.BIN" "$expected/PRINTED.BIN"; then
    echo "PRINTER.COM printed (then the core's printout):"
    od -c "$drive/PRINTED.BIN" | head -40
    od -c "$expected/PRINTED.BIN" | head -40
    exit 1
  fi
}
