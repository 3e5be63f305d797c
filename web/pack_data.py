#!/usr/bin/env python3
"""Packs a page's data folder into one file that the page fetches before its program starts
(web/data_folder_pre.js.in) and reads as its /data folder (web/library_data_folder.js), and writes
the options the page's link takes from what the folder holds.

    pack_data.py FOLDER OUT LINK_OPTIONS ASYNCIFY_REMOVE

LINK_OPTIONS, a response file for the link: the Ogg Vorbis decoder's library is asked for when a
file in the folder starts an Ogg stream (whatever its name), and left out otherwise: a page can
open no file but these (host/platform.h, PlatformVorbisLibrary). It also names the page's list of
functions Asyncify leaves alone, written beside it (LINK_OPTIONS.asyncify_remove) from the list
ASYNCIFY_REMOVE (web/asyncify_remove.txt): its "#" lines dropped, its "ogg:" lines kept only with
the decoder.

The pack: a 4-byte little-endian length, that many bytes of a UTF-8 JSON list of [name, size],
one for each file in the folder and the folders below it (name relative to FOLDER, "/"-separated,
in sorted order), then the files' bytes one after another in the list's order. Every file is
packed, hidden ones too; a folder without files does not appear.
"""

import json
import os
import struct
import sys

# The link option that brings in the Ogg Vorbis decoder (host/vorbis_library.h).
VORBIS_LIBRARY_OPTION = "-Wl,--undefined=hurlbane_vorbis_library"
OGG_PAGE_TAG = b"OggS"
# Marks the lines of the Asyncify list that name the Ogg Vorbis decoder's functions.
OGG_LINE = "ogg:"


def files_below(folder):
    """The regular files below folder, as (name relative to it, path), sorted by name."""
    found = []
    for parent, folders, names in os.walk(folder):
        folders.sort()
        for name in names:
            path = os.path.join(parent, name)
            if os.path.isfile(path):
                found.append((os.path.relpath(path, folder).replace(os.sep, "/"), path))
    return sorted(found)


def pack(folder):
    """The pack of folder's files, as bytes, and the link options they call for, as text."""
    entries, contents = [], []
    for name, path in files_below(folder):
        with open(path, "rb") as data:
            content = data.read()
        entries.append([name, len(content)])
        contents.append(content)
    listing = json.dumps(entries, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
    packed = struct.pack("<I", len(listing)) + listing + b"".join(contents)
    has_ogg = any(content.startswith(OGG_PAGE_TAG) for content in contents)
    return packed, has_ogg


def asyncify_remove_list(base, has_ogg):
    """The page's list of functions Asyncify leaves alone, from the lines of the list base."""
    names = []
    for line in base.splitlines():
        line = line.strip()
        if line.startswith(OGG_LINE):
            line = line[len(OGG_LINE):].strip() if has_ogg else ""
        if line and not line.startswith("#"):
            names.append(line)
    return "".join(name + "\n" for name in names)


def write_whole(path, data, mode):
    """Writes data beside path and renames it, so that no reader sees half of it."""
    partial = path + ".partial"
    with open(partial, mode) as out:
        out.write(data)
    os.replace(partial, path)


def main(argv):
    if len(argv) != 5 or not os.path.isdir(argv[1]):
        sys.stderr.write("usage: pack_data.py FOLDER OUT LINK_OPTIONS ASYNCIFY_REMOVE "
                         "(FOLDER must be a folder)\n")
        return 2
    folder, out, link_options, base_list = argv[1:]
    packed, has_ogg = pack(folder)
    with open(base_list) as base:
        remove = asyncify_remove_list(base.read(), has_ogg)
    page_list = link_options + ".asyncify_remove"
    write_whole(out, packed, "wb")
    write_whole(page_list, remove, "w")
    options = ["-sASYNCIFY_REMOVE=@" + page_list]
    if has_ogg:
        options.append(VORBIS_LIBRARY_OPTION)
    write_whole(link_options, "".join(option + "\n" for option in options), "w")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
