"""Screenshots of an X display as PNG files, from `xwd -root` (x11-apps),
without ImageMagick: xwd's 24/32-bit ZPixmap is turned into RGB rows."""
import struct
import subprocess
import zlib


def png(width, height, rows):
    """A PNG file of 8-bit RGB rows."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def xwd_rows(data):
    """The RGB rows of an xwd picture."""
    h = struct.unpack(">25I", data[:100])
    header_size, width, height = h[0], h[4], h[5]
    byte_order, bpp, bytes_per_line, ncolors = h[7], h[11], h[12], h[19]
    # Xvfb reports 24 bits per pixel with rows of four bytes a pixel.
    step = bytes_per_line // width if width else 0
    if bpp not in (24, 32) or step not in (3, 4):
        raise ValueError("only 24 or 32 bit pixels are read, not %d" % bpp)
    start = header_size + ncolors * 12
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
        if byte_order == 0:  # least significant byte first: B G R (X)
            b, g, r = line[0::step], line[1::step], line[2::step]
        else:                # (X) R G B
            o = step - 3
            r, g, b = line[o::step], line[o + 1::step], line[o + 2::step]
        row = bytearray(width * 3)
        row[0::3], row[1::3], row[2::3] = r, g, b
        rows.append(bytes(row))
    return rows


def xwd_to_png(data):
    rows = xwd_rows(data)
    return png(len(rows[0]) // 3 if rows else 0, len(rows), rows)


def screenshot(display, path):
    """Writes the whole screen of the display to path; False when it cannot."""
    try:
        data = subprocess.run(["xwd", "-root", "-silent", "-display", display],
                              check=True, capture_output=True, timeout=20).stdout
        with open(path, "wb") as f:
            f.write(xwd_to_png(data))
        return True
    except (OSError, subprocess.SubprocessError, ValueError, struct.error):
        return False


if __name__ == "__main__":
    import sys
    sys.exit(0 if screenshot(sys.argv[1], sys.argv[2]) else 1)
