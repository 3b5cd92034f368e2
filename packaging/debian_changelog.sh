#!/usr/bin/env bash
# Writes CHANGELOG.md as a Debian changelog, newest version first, one entry
# a version and one item a bullet, signed by the maintainer and dated with the
# date of the changelog's last commit (the time of the run outside a checkout),
# so that the package is the same wherever it is built from one commit.
#   debian_changelog.sh CHANGELOG.md "NAME <ADDRESS>"
set -euo pipefail
changelog=$1
maintainer=$2
date=$(git -C "$(dirname "$changelog")" log -1 --format=%aD -- "$(basename "$changelog")" 2>/dev/null || true)
[ -n "$date" ] || date=$(date -R)

awk -v maintainer="$maintainer" -v date="$date" '
  # Debian wants lines of at most 80 characters: wrapped at 78, continued under the text.
  function wrap(text, first, rest,    line, n, i, words) {
    n = split(text, words, " "); line = first
    for (i = 1; i <= n; i++) {
      if (line != first && line != rest && length(line) + 1 + length(words[i]) > 78) {
        print line; line = rest
      }
      line = line ((line == first || line == rest) ? "" : " ") words[i]
    }
    print line
  }
  function item_end() { if (item != "") { wrap(item, "  * ", "    "); item = "" } }
  function entry_end() {
    if (version == "") return
    item_end()
    if (!items) wrap(summary, "  * ", "    ")
    print ""
    print " -- " maintainer "  " date
  }
  /^## / { entry_end(); if (version != "") print ""; version = $2; items = 0; summary = ""
           print "velmo (" version ") unstable; urgency=medium"; print ""; next }
  version == "" { next }
  /^- / { item_end(); items++; item = substr($0, 3); next }
  /^  +[^ ]/ && item != "" { sub(/^ +/, ""); item = item " " $0; next }
  /^[^ -]/ && summary == "" { summary = $0; next }
  END { entry_end() }
' "$changelog"
