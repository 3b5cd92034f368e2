#!/usr/bin/env bash
# Builds velmo_VERSION_ARCH.deb from a tree that `make install DESTDIR=ROOT
# PREFIX=/usr` laid out. Depends comes from the shared libraries the binary
# really links (dpkg-shlibdeps), so it follows the build, never a guess.
#   make_deb.sh ROOT OUTPUT_DIRECTORY "MAINTAINER NAME <ADDRESS>"
set -euo pipefail
root=$(realpath "$1")
out=$(realpath "$2")
maintainer=$3
here=$(dirname "$(realpath "$0")")
binary="$root/usr/bin/velmo"

version=$("$binary" --version | awk '{print $2}')
arch=$(dpkg --print-architecture)

# dpkg-shlibdeps wants a source package around the tree: ROOT is debian/velmo of it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debian"
printf 'Source: velmo\n\nPackage: velmo\nArchitecture: any\n' >"$work/debian/control"
mkdir -p "$work/debian/velmo"
cp -a "$root/." "$work/debian/velmo/"
tree="$work/debian/velmo"

# Debian keeps manual pages and changelogs compressed, reproducibly, and wants
# the copyright beside the changelog.
gzip -9nf "$tree/usr/share/man/man1/velmo.1"
"$here/debian_changelog.sh" "$here/../CHANGELOG.md" "$maintainer" |
  gzip -9n >"$tree/usr/share/doc/velmo/changelog.gz"
install -m 644 "$here/copyright" "$tree/usr/share/doc/velmo/copyright"
depends=$(cd "$work" && dpkg-shlibdeps -O -e"debian/velmo/usr/bin/velmo" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make_deb.sh: no Depends found for $binary" >&2; exit 1; }

mkdir -p "$tree/DEBIAN"
cat >"$tree/DEBIAN/control" <<CONTROL
Package: velmo
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$tree" | cut -f1)
Depends: $depends
Section: utils
Priority: optional
Description: resident pop-up to-do list for the terminal
 velmo wraps your shell in a pseudo-terminal; Alt-T pops up a list of up
 to 100 tasks over whatever runs, and Esc puts that program's screen back
 exactly as it was. Tasks are edited in place, prioritized, sorted, marked
 done, printed and saved to list files of fixed 73-byte records.
CONTROL

mkdir -p "$out"
deb="$out/velmo_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$tree" "$deb" >/dev/null
echo "$deb"
