#!/usr/bin/env bash
# make install, make uninstall and make deb, run on the optimised program that
# make test builds beside the test build (VELMO_PROGRAM_BUILD names it).
#   packaging_test.sh SOURCE_DIRECTORY
set -euo pipefail
src=$1
build=${VELMO_PROGRAM_BUILD:-}
if [ -z "$build" ] || [ ! -x "$build/velmo" ]; then
  echo "skipped: VELMO_PROGRAM_BUILD names no built program (make test sets it)"
  exit 77
fi
# Not the outer make's jobserver: these makes run on their own.
unset MAKEFLAGS MFLAGS MAKELEVEL
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
run_make() {
  make -C "$src" --no-print-directory PROGRAM_BUILD="$build" "$@" >"$tmp/make.log" 2>&1 ||
    { cat "$tmp/make.log"; fail "make $*"; }
}
files_under() { (cd "$1" && find . -type f | sort); }

# ---- the version: one number, printed by the program, first in the changelog
version=$("$build/velmo" --version | sed -n 's/^velmo \([0-9][0-9.]*\)$/\1/p')
[ -n "$version" ] || fail "velmo --version printed '$("$build/velmo" --version)'"
first=$(grep -m1 '^## ' "$src/CHANGELOG.md")
[ "$first" = "## $version" ] || fail "CHANGELOG.md starts with '$first', not '## $version'"

# ---- make install with DESTDIR and PREFIX
root=$tmp/root
run_make install DESTDIR="$root" PREFIX=/usr
expected="./usr/bin/velmo
./usr/share/doc/velmo/CHANGELOG.md
./usr/share/doc/velmo/README.md
./usr/share/man/man1/velmo.1"
[ "$(files_under "$root")" = "$expected" ] || fail "installed: $(files_under "$root")"
[ -x "$root/usr/bin/velmo" ] || fail "velmo not executable"
! ldd "$root/usr/bin/velmo" | grep -Eq 'libasan|libubsan' || fail "the installed velmo links a sanitizer"
[ "$("$root/usr/bin/velmo" --version)" = "velmo $version" ] || fail "installed --version"
cmp -s "$root/usr/share/doc/velmo/README.md" "$src/README.md" || fail "README differs"

page=$root/usr/share/man/man1/velmo.1
grep -q "^\.TH VELMO 1 \"\" \"velmo $version\"" "$page" || fail "man page without its version"
for section in NAME SYNOPSIS DESCRIPTION SWITCHES "KEYS IN THE LIST" ENVIRONMENT FILES \
               "EXIT STATUS" EXAMPLES; do
  grep -qx "\.SH $section" "$page" || fail "man page lacks $section"
done
for word in VELMO_PRINTER VELMO_DRIVE_X XDG_RUNTIME_DIR XDG_STATE_HOME VELMO_KIT COLORTERM \
            '\\-\\-add' '\\-\\-list' 'bashrc'; do
  grep -q -- "$word" "$page" || fail "man page does not mention $word"
done
if command -v man >/dev/null; then
  rendered=$(MANWIDTH=80 man -l "$page" 2>"$tmp/man.err")
  [ ! -s "$tmp/man.err" ] || fail "man -l: $(cat "$tmp/man.err")"
  grep -q '^EXIT STATUS' <<<"$rendered" || fail "man -l renders no EXIT STATUS"
fi

# ---- make uninstall takes exactly that away; the default PREFIX is /usr/local
run_make uninstall DESTDIR="$root" PREFIX=/usr
[ -z "$(files_under "$root")" ] || fail "left after uninstall: $(files_under "$root")"
run_make install DESTDIR="$tmp/local"
[ -x "$tmp/local/usr/local/bin/velmo" ] || fail "the default PREFIX is not /usr/local"

# ---- make deb
run_make deb DEB_DIR="$tmp/deb"
deb=$tmp/deb/velmo_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb: $(ls "$tmp/deb")"
[ "$(dpkg-deb -f "$deb" Package)" = velmo ] || fail "Package"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version"
contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
[ "$contents" = "./usr/bin/velmo
./usr/share/doc/velmo/CHANGELOG.md
./usr/share/doc/velmo/README.md
./usr/share/doc/velmo/changelog.gz
./usr/share/doc/velmo/copyright
./usr/share/man/man1/velmo.1.gz" ] || fail "package holds: $contents"
# Debian's own checks find nothing to say of it, not even a warning.
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 || { cat "$tmp/lintian.log"; fail "lintian"; }
  ! grep -Eq '^[EW]: ' "$tmp/lintian.log" || { cat "$tmp/lintian.log"; fail "lintian"; }
else
  echo "lintian is not installed: the package's Debian checks are skipped"
fi
changes=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/velmo/changelog.gz | zcat)
[ "$(head -1 <<<"$changes")" = "velmo ($version) unstable; urgency=medium" ] ||
  fail "the Debian changelog starts with '$(head -1 <<<"$changes")'"
! grep -q localhost <<<"$(dpkg-deb -f "$deb" Maintainer)" || fail "Maintainer at localhost"

# Depends names the package of every library the program loads, each at a
# version this machine has, and nothing of the sanitizers.
depends=$(dpkg-deb -f "$deb" Depends)
! grep -Eq 'asan|ubsan' <<<"$depends" || fail "Depends names a sanitizer: $depends"
owner_of() {
  local path=$1 found
  for candidate in "$path" "$(realpath "$path")" "/usr$path" "${path#/usr}"; do
    found=$(dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1) && [ -n "$found" ] &&
      { echo "$found"; return; }
  done
}
named=" $(sed 's/ *([^)]*)//g; s/,//g' <<<"$depends") "
for library in $(ldd "$tmp/local/usr/local/bin/velmo" | awk '$2 == "=>" {print $3}'); do
  package=$(owner_of "$library")
  [ -n "$package" ] || fail "no package owns $library"
  [[ $named == *" $package "* ]] || fail "Depends ($depends) lacks $package for $library"
done
[[ $named == *" libc6 "* ]] || fail "Depends lacks libc6: $depends"
# The C++ runtime and libvterm are linked in, so that the resident maps only
# what it runs: neither is loaded, and the package does not ask for them.
for library in libstdc++ libgcc_s libvterm; do
  ! ldd "$tmp/local/usr/local/bin/velmo" | grep -q "$library" || fail "velmo loads $library"
done
for package in libstdc++6 libgcc-s1 libvterm0; do
  [[ $named != *" $package "* ]] || fail "Depends names $package: $depends"
done
IFS=',' read -ra clauses <<<"$depends"
for clause in "${clauses[@]}"; do
  read -r package relation minimum <<<"$(tr -d '()' <<<"$clause")"
  have=$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null) || fail "$package is not installed here"
  [ -z "$relation" ] || dpkg --compare-versions "$have" "$relation" "$minimum" ||
    fail "$package $have does not satisfy $relation $minimum"
done

# dpkg takes it: installed into and removed from a scratch root of its own
# (the machine's own database is left alone; its dependencies were checked above).
scratch=$tmp/dpkg-root
mkdir -p "$scratch/var/lib/dpkg/info" "$scratch/var/lib/dpkg/updates"
touch "$scratch/var/lib/dpkg/status"
dpkg --root="$scratch" --force-depends --force-not-root -i "$deb" >"$tmp/dpkg.log" 2>&1 ||
  { cat "$tmp/dpkg.log"; fail "dpkg -i"; }
[ "$("$scratch/usr/bin/velmo" --version)" = "velmo $version" ] || fail "packaged --version"
zcat "$scratch/usr/share/man/man1/velmo.1.gz" | grep -qx '\.SH EXIT STATUS' || fail "packaged man page"
dpkg --root="$scratch" --force-not-root -r velmo >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg -r"; }
[ ! -e "$scratch/usr/bin/velmo" ] || fail "dpkg -r left velmo"
echo "PASS: velmo $version installs, uninstalls and packages"
