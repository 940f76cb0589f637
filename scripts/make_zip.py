#!/usr/bin/env python3
"""Zips a folder so that the zip's bytes depend only on the names and contents of its files.

    make_zip.py FOLDER PREFIX EPOCH ZIP   writes ZIP, every entry under PREFIX/
    make_zip.py --list ZIP                prints one line per entry: what two zips are compared by

Whatever the folder's file system, umask or clock left behind, the zip holds: the entries sorted
by their names' bytes, each folder before what it holds; one time for all of them, EPOCH (seconds
since 1970, UTC; a zip can't go before 1980); 0755 for a file its owner may run and for folders,
0644 for the rest; every file deflated at level 9. Nothing else of the machine goes in: no owner,
no extra time fields, no comment.
"""
import os
import stat
import sys
import time
import zipfile

ZIP_EARLIEST = 315532800  # 1980-01-01 00:00:00 UTC
MADE_ON_UNIX = 3
MSDOS_FOLDER = 0x10


def entries(folder):
    """(name in the zip, path, is a folder) for everything under folder, sorted by name."""
    found = []
    for here, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(here, name)
            relative = os.path.relpath(path, folder).replace(os.sep, "/")
            if os.path.islink(path):
                sys.exit(f"make_zip.py: {path} is a symbolic link, which a release holds none of")
            found.append((relative, path, os.path.isdir(path)))
    return sorted(found, key=lambda entry: entry[0].encode("utf-8"))


def entry_info(name, is_folder, executable, date_time):
    info = zipfile.ZipInfo(name + ("/" if is_folder else ""), date_time)
    info.create_system = MADE_ON_UNIX
    if is_folder:
        info.external_attr = ((stat.S_IFDIR | 0o755) << 16) | MSDOS_FOLDER
    else:
        mode = 0o755 if executable else 0o644
        info.external_attr = (stat.S_IFREG | mode) << 16
        info.compress_type = zipfile.ZIP_DEFLATED
    return info


def write_zip(folder, prefix, epoch, target):
    if not os.path.isdir(folder):
        sys.exit(f"make_zip.py: {folder} is no folder")
    date_time = time.gmtime(max(epoch, ZIP_EARLIEST))[:6]
    partial = f"{target}.{os.getpid()}.partial"
    try:
        with zipfile.ZipFile(partial, "w") as archive:
            archive.writestr(entry_info(prefix, True, False, date_time), b"")
            for relative, path, is_folder in entries(folder):
                name = f"{prefix}/{relative}"
                if is_folder:
                    archive.writestr(entry_info(name, True, False, date_time), b"")
                    continue
                executable = os.stat(path).st_mode & stat.S_IXUSR != 0
                with open(path, "rb") as source:
                    data = source.read()
                archive.writestr(entry_info(name, False, executable, date_time), data,
                                 compresslevel=9)
        os.replace(partial, target)
    finally:
        if os.path.exists(partial):
            os.remove(partial)


def list_zip(target):
    with zipfile.ZipFile(target) as archive:
        for info in archive.infolist():
            stamp = "%04d-%02d-%02d %02d:%02d:%02d" % info.date_time
            print(f"{info.filename}  {stamp}  mode {info.external_attr >> 16:o}"
                  f"  attributes {info.external_attr & 0xffff:#x}  system {info.create_system}"
                  f"  method {info.compress_type}  crc {info.CRC:08x}"
                  f"  {info.file_size} bytes, {info.compress_size} stored"
                  f"  extra {info.extra.hex() or '-'}")
        if archive.comment:
            print(f"comment {archive.comment!r}")


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "--list":
        list_zip(arguments[1])
        return 0
    if len(arguments) != 4 or not arguments[2].isdigit():
        sys.exit(__doc__.split("\n\n")[1])
    folder, prefix, epoch, target = arguments
    write_zip(folder, prefix.strip("/"), int(epoch), target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
