#!/usr/bin/env python3
# Writes the binary twin (.bplist) of each XML property list fixture, with Python's own writer, so
# the reader is tested on binary lists it did not produce itself. Run from anywhere.
import pathlib
import plistlib

here = pathlib.Path(__file__).resolve().parent
for source in ["platform/plist/every-kind.xml", "coverage/snapshots/container-inventory.xml",
               "coverage/snapshots/snapshot-listing.xml"]:
    path = here / source
    value = plistlib.loads(path.read_bytes())
    path.with_suffix(".bplist").write_bytes(plistlib.dumps(value, fmt=plistlib.FMT_BINARY, sort_keys=True))
