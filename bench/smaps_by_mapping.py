#!/usr/bin/env python3
"""Where a resident program's memory goes, mapping by mapping.

Starts PROGRAM ARGS... on a pseudo-terminal of its own (80x25), waits until
its output has been quiet for a moment, then sums /proc/PID/smaps by the file
(or [heap], [stack], anonymous) behind each mapping and prints Rss, shared
clean, private clean and private dirty in KiB, largest Rss first. For velmo:

    bench/smaps_by_mapping.py build-run/velmo -- sh -c 'exec sleep 600'

It runs with HOME, XDG_RUNTIME_DIR and XDG_STATE_HOME in a scratch directory of its own.
"""
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import tempfile
import termios
import time

FIELDS = ("Rss", "Shared_Clean", "Shared_Dirty", "Private_Clean", "Private_Dirty")


def drain_until_quiet(fd, quiet=0.5, limit=20.0):
    deadline = time.monotonic() + limit
    last = time.monotonic()
    while time.monotonic() < deadline and time.monotonic() - last < quiet:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                if not os.read(fd, 65536):
                    return
            except OSError:
                return
            last = time.monotonic()


def by_mapping(pid):
    totals = {}
    name = None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            head = line.split()
            if not head:
                continue
            if "-" in head[0] and not head[0].endswith(":"):
                name = head[5] if len(head) > 5 else "[anonymous]"
                totals.setdefault(name, dict.fromkeys(FIELDS, 0))
            elif head[0].rstrip(":") in FIELDS and name is not None:
                totals[name][head[0].rstrip(":")] += int(head[1])
    return totals


def main(argv):
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    # A program just built sits in dirty pages of the page cache until they are
    # written back, and those would count as its private dirty memory.
    program = argv[0] if "/" in argv[0] else None
    if program and os.path.exists(program):
        with open(program, "rb") as built:
            os.fsync(built.fileno())
    scratch = tempfile.TemporaryDirectory(prefix="smaps-")
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["HOME"] = os.environ["XDG_RUNTIME_DIR"] = scratch.name
        os.environ["XDG_STATE_HOME"] = os.path.join(scratch.name, "state")
        os.environ.pop("VELMO_KIT", None)
        os.execvp(argv[0], argv)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    try:
        drain_until_quiet(fd)
        totals = by_mapping(pid)
    finally:
        os.kill(pid, signal.SIGTERM)
        drain_until_quiet(fd, quiet=0.2, limit=2)
        os.waitpid(pid, 0)
        scratch.cleanup()
    print(f"{'mapping':<48}" + "".join(f"{f:>15}" for f in FIELDS))
    whole = dict.fromkeys(FIELDS, 0)
    for name, sums in sorted(totals.items(), key=lambda item: -item[1]["Rss"]):
        for f in FIELDS:
            whole[f] += sums[f]
        if sums["Rss"]:
            print(f"{os.path.basename(name) or name:<48}" + "".join(f"{sums[f]:>15}" for f in FIELDS))
    print(f"{'total':<48}" + "".join(f"{whole[f]:>15}" for f in FIELDS))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
