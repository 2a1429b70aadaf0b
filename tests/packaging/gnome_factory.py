#!/usr/bin/python3
"""Draws a file's picture with GNOME's own thumbnail factory, as its file
manager does: the thumbnailer entry found in the data folders, run under
bubblewrap with the factory's system-call filter.

usage: gnome_factory.py INPUT normal|large MIME
Prints "WIDTHxHEIGHT" and the share of dark pixels in the upper and the lower
half; exits 1 with the factory's error when there is no picture.
"""
import os
import sys

import gi
gi.require_version("GnomeDesktop", "3.0")
from gi.repository import Gio, GLib, GnomeDesktop  # noqa: E402


def dark_share(pixbuf, top, bottom):
    pixels = pixbuf.get_pixels()
    stride = pixbuf.get_rowstride()
    channels = pixbuf.get_n_channels()
    dark = total = 0
    for y in range(top, bottom):
        for x in range(pixbuf.get_width()):
            at = y * stride + x * channels
            if sum(pixels[at:at + 3]) < 3 * 64:
                dark += 1
            total += 1
    return dark / max(total, 1)


def main(argv):
    if len(argv) != 4 or argv[2] not in ("normal", "large"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path, size_name, mime = argv[1:]
    size = {"normal": GnomeDesktop.DesktopThumbnailSize.NORMAL,
            "large": GnomeDesktop.DesktopThumbnailSize.LARGE}[size_name]
    factory = GnomeDesktop.DesktopThumbnailFactory.new(size)
    uri = Gio.File.new_for_path(os.path.abspath(path)).get_uri()
    try:
        pixbuf = factory.generate_thumbnail(uri, mime, None)
    except GLib.Error as error:
        print("no picture: %s" % error.message)
        return 1
    height = pixbuf.get_height()
    print("%dx%d upper %.2f lower %.2f" % (
        pixbuf.get_width(), height, dark_share(pixbuf, 0, height // 2),
        dark_share(pixbuf, height // 2, height)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
