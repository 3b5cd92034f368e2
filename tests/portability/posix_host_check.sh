#!/usr/bin/env bash
# The Unix host is POSIX.1-2008 (with its XSI part: pseudo-terminals, the
# signal stack) outside src/host/unix/platform/. Every other file of the host
# is compiled as a strict POSIX program would be, without _GNU_SOURCE, with
# the platforms' own headers poisoned, so that a Linux-only call anywhere else
# fails here instead of on the first port; the platform files that claim to be
# POSIX (platform_posix.cpp) are compiled the same way. No file of the host
# may name /proc outside the platform files either.
#   posix_host_check.sh SOURCE_DIRECTORY COMPILER VTERM_CFLAGS...
set -uo pipefail
src=$1/src
compiler=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

files=$(cd "$src" && find host/unix -name '*.cpp' | sort |
        grep -v '^host/unix/platform/' ; echo host/unix/platform/platform_posix.cpp)
check() {
  "$compiler" -std=c++20 -fsyntax-only -U_GNU_SOURCE -D_XOPEN_SOURCE=700 \
    -include "$here/prelude.h" -I"$here/poisoned" -I"$src" "$@" 2>&1
}
status=0
for file in $files; do
  out=$(check "$@" "$src/$file") || { echo "== $file"; grep -E 'error' <<<"$out" | head -5; status=1; }
done
named=$(cd "$src" && grep -rln '"/proc' host/unix --include='*.cpp' --include='*.h' | grep -v '^host/unix/platform/')
if [ -n "$named" ]; then
  echo "/proc named outside src/host/unix/platform/: $named"
  status=1
fi
[ "$status" = 0 ] && echo "PASS: the Unix host outside its platform files is POSIX.1-2008"
exit "$status"
